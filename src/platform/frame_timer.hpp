#pragma once

#include <cstdint>

namespace Sarn {

// Timers alive in the program. The first one to be built would raise the clock resolution to
// 1 ms on a system that needs asking; the monotonic clock used here already has it.
extern std::int32_t frame_timer_count;

// Caps a loop at a frame rate: limit(rate) waits in 1 ms pauses until 1/rate less 1 ms has
// passed since the previous mark, keeps the frame durations (newest first) and marks again.
class FrameTimer {
public:
    // Reads the time in milliseconds, wrapping modulo 2^32.
    using ClockFunction = std::uint32_t (*)();
    // Lets about one millisecond pass.
    using PauseFunction = void (*)();

    // Throws std::invalid_argument when history_length is below 1, after the check "Must have
    // a positive history length": there would be no room for the durations limit records.
    // The clock and the pause are the real ones unless a test brings its own.
    explicit FrameTimer(std::int32_t history_length, ClockFunction clock = &FrameTimer::clock_ms,
                        PauseFunction pause = &FrameTimer::pause_one_ms);
    ~FrameTimer();
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;

    // Waits until at least 1/rate - 0.001 seconds have passed since the last mark, records the
    // whole frame's duration in history[0] and marks again. A late frame is not delayed.
    void limit(double rate);
    // Seconds since the last mark, in whole milliseconds.
    double elapsed() const;
    // Takes the current clock value as the new mark.
    void mark();

    // Milliseconds of a monotonic clock, wrapping modulo 2^32.
    static std::uint32_t clock_ms();
    // About 1 ms of real time.
    static void pause_one_ms();
    // Seconds from mark_ms to now_ms, correct across one wrap of the clock.
    static double elapsed_between(std::uint32_t mark_ms, std::uint32_t now_ms);

    ClockFunction read_clock = nullptr;
    PauseFunction pause = nullptr;
    std::uint32_t mark_ms = 0;
    double* history = nullptr;  // owned, history_length entries, -1.0 until measured
    std::int32_t history_length = 0;
};

}  // namespace Sarn
