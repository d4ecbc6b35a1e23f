// Frame rate of the demonstration's main loop and where one iteration's time goes.
//
// Builds the demo exactly as main does (same window, context, programs and framebuffer) and
// then measures, on the display in DISPLAY:
//   1. the capped loop as main runs it (limit(60)) for --seconds seconds: frames in every whole
//      wall-clock second, their median and the worst second;
//   2. uncapped iterations split into the message pump, the solver step, draw (command
//      submission) and present (glFinish and swap), in three situations: at rest, with the goal
//      moving every frame (the solver runs), and while dragging (picking pass plus solver).
// --no-heap-tuning leaves glibc's heap trimming at its defaults, to show what it costs.
//
// Run on the software renderer with a fresh shader cache to include the cold-start case:
//   MESA_SHADER_CACHE_DIR=$(mktemp -d) LIBGL_ALWAYS_SOFTWARE=1 build/bench/app/main_loop_bench
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "app/app_state.hpp"
#include "app/demo_lifecycle.hpp"
#include "app/my_frame.hpp"
#include "app/scene.hpp"
#include "frame_loop.hpp"
#include "kinematics/effector.hpp"
#include "platform/message.hpp"
#include "support/sample_statistics.hpp"

namespace {

using FrameLoop::Clock;
using FrameLoop::ms_between;
using FrameLoop::send;

// The loop of main, capped at 60 frames per second, counting frames per wall-clock second.
void measure_capped(App::MyFrame& frame, int seconds) {
    const FrameLoop::CappedRun run = FrameLoop::run_capped(seconds, [&] {
        Sarn::process_messages();
        App::step_solver();
        frame.update(true);
    });
    const double worst = *std::min_element(run.per_second.begin(), run.per_second.end());
    std::printf("capped loop, %d s: median %.1f fps, worst second %.0f fps, mean %.1f fps\n", seconds,
                median(run.per_second), worst, mean(run.per_second));
    // The driver compiles its shader variants during the first frame, which the first second
    // pays for.
    std::printf("  first frame %.0f ms; frames per second:", run.first_frame_ms);
    for (double f : run.per_second) std::printf(" %.0f", f);
    std::printf("\n");
}

// Uncapped iterations, timed stage by stage; `before` runs ahead of each iteration untimed.
void measure_split(App::MyFrame& frame, const char* situation, int iterations,
                   const std::function<void(int)>& before) {
    std::vector<double> messages, solver, draw, present, total;
    for (int i = 0; i < iterations; ++i) {
        before(i);
        const Clock::time_point t0 = Clock::now();
        Sarn::process_messages();
        const Clock::time_point t1 = Clock::now();
        App::step_solver();
        const Clock::time_point t2 = Clock::now();
        frame.draw();
        const Clock::time_point t3 = Clock::now();
        frame.swap_buffers();
        const Clock::time_point t4 = Clock::now();
        messages.push_back(ms_between(t0, t1));
        solver.push_back(ms_between(t1, t2));
        draw.push_back(ms_between(t2, t3));
        present.push_back(ms_between(t3, t4));
        total.push_back(ms_between(t0, t4));
    }
    std::printf("%-12s %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %8.1f\n", situation, median(messages), median(solver),
                median(draw), median(present), median(total), mean(total), 1000.0 / median(total));
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 60;
    int iterations = 300;
    bool tune_heap = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--iterations") == 0 && i + 1 < argc) iterations = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--no-heap-tuning") == 0) tune_heap = false;
        else {
            std::fprintf(stderr, "usage: %s [--seconds N] [--iterations N] [--no-heap-tuning]\n", argv[0]);
            return 2;
        }
    }
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "main_loop_bench: needs an X display (DISPLAY is not set)\n");
        return 1;
    }
    App::DemoOptions options;
    options.tune_heap = tune_heap;
    App::MyFrame* frame = App::start_demo(options);

    std::printf("renderer: %s; window %dx%d; heap tuning %s\n", glGetString(GL_RENDERER), App::window_width,
                App::window_height, tune_heap ? "on" : "off");
    if (seconds > 0) measure_capped(*frame, seconds);

    std::printf("\nuncapped iteration, %d per situation, milliseconds (medians; mean of the total)\n", iterations);
    std::printf("%-12s %8s %8s %8s %8s %8s %8s %8s\n", "situation", "messages", "solver", "draw", "present", "total",
                "mean", "fps");
    measure_split(*frame, "rest", iterations, [](int) {});
    // The goal circles the chain, so every step runs the solver's 10 iterations.
    measure_split(*frame, "moving goal", iterations, [](int i) {
        const float angle = 0.05f * static_cast<float>(i);
        App::effector->goal = Vec3f(1.6f * std::cos(angle), 0.5f, 1.6f * std::sin(angle));
    });
    // The left button held over the ground: the picking pass runs and moves the goal.
    send(*frame, Sarn::MessageKind::MouseMove, 600, 500);
    send(*frame, Sarn::MessageKind::LeftDown);
    measure_split(*frame, "dragging", iterations, [&](int i) {
        send(*frame, Sarn::MessageKind::MouseMove, 600 + (i % 100), 500 - (i % 50));
    });
    send(*frame, Sarn::MessageKind::LeftUp);

    App::stop_graphics(frame);
    App::stop_platform();
    return 0;
}
