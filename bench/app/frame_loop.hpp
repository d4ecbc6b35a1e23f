#pragma once
// What the frame-loop benchmarks share: wall-clock milliseconds, a message handed straight to a
// frame's window procedure, and the capped loop counted in whole wall-clock seconds.
#include <chrono>
#include <vector>

#include "platform/frame_base.hpp"
#include "platform/frame_timer.hpp"
#include "platform/message.hpp"
#include "platform/native_window.hpp"
#include "platform/window_procedure.hpp"

namespace FrameLoop {

using Clock = std::chrono::steady_clock;

inline double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

inline void send(Sarn::Frame::FrameBase& frame, Sarn::MessageKind kind, int x = 0, int y = 0) {
    Sarn::Message message;
    message.window = frame.native_window->handle;
    message.kind = kind;
    message.x = x;
    message.y = y;
    Sarn::window_procedure(message);
}

struct CappedRun {
    std::vector<double> per_second;  // frames in each whole second
    double first_frame_ms = -1.0;    // from the start to the end of the first iteration
    int iterations = 0;
};

// Runs `iteration` (one pass of the program's loop, up to its swap) capped at 60 frames per
// second, as the program's own loop is, for `seconds` whole seconds.
template <typename Iteration>
CappedRun run_capped(int seconds, Iteration&& iteration) {
    Sarn::FrameTimer clk(10);
    CappedRun run;
    const Clock::time_point start = Clock::now();
    int frames = 0;
    for (int second = 1; second <= seconds;) {
        iteration();
        clk.limit(60.0);
        if (run.first_frame_ms < 0.0) run.first_frame_ms = ms_between(start, Clock::now());
        ++frames;
        ++run.iterations;
        if (ms_between(start, Clock::now()) >= 1000.0 * second) {
            run.per_second.push_back(frames);
            frames = 0;
            ++second;
        }
    }
    return run;
}

}  // namespace FrameLoop
