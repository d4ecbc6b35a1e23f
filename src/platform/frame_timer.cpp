#include "platform/frame_timer.hpp"

#include <sys/select.h>

#include <ctime>
#include <stdexcept>

#include "base/check.hpp"

namespace Sarn {

std::int32_t frame_timer_count = 0;

FrameTimer::FrameTimer(std::int32_t length, ClockFunction clock, PauseFunction pause_function)
    : read_clock(clock), pause(pause_function) {
    ++frame_timer_count;
    history_length = length;
    check(length > 0, "Must have a positive history length");
    if (length <= 0) {
        --frame_timer_count;
        throw std::invalid_argument("Must have a positive history length");
    }
    history = new double[static_cast<std::size_t>(length)];
    for (std::int32_t i = 0; i < length; ++i) history[i] = -1.0;
    mark();
}

FrameTimer::~FrameTimer() {
    delete[] history;
    --frame_timer_count;
}

std::uint32_t FrameTimer::clock_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                             static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);  // keeps the low 32 bits: wraps like a 32-bit clock
}

void FrameTimer::pause_one_ms() {
    // Select with no descriptors is a plain timed wait.
    timeval tv{0, 1000};
    select(0, nullptr, nullptr, nullptr, &tv);
}

double FrameTimer::elapsed_between(std::uint32_t mark, std::uint32_t now) {
    // Unsigned subtraction gives the right difference even when the clock wrapped in between.
    return static_cast<double>(static_cast<std::uint32_t>(now - mark)) / 1000.0;
}

double FrameTimer::elapsed() const { return elapsed_between(mark_ms, read_clock()); }

void FrameTimer::mark() { mark_ms = read_clock(); }

void FrameTimer::limit(double rate) {
    double t = elapsed();
    while (1.0 / rate > t + 0.001) {
        pause();
        t = elapsed();
    }
    for (std::int32_t i = history_length - 1; i >= 1; --i) history[i] = history[i - 1];
    history[0] = t;
    mark();
}

}  // namespace Sarn
