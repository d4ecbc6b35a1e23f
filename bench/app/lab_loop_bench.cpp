// Frame rate of the lab window at its heaviest: the panel shown and compare mode on with all
// five methods on the demo's chain, while the goal is dragged round a circle on the ground
// without pause (the left button held, the pointer moving every frame), so every method
// solves every frame and the picking pass runs.
//
// Measures, on the display in DISPLAY:
//   1. the capped loop as the program runs it (limit(60)) for --seconds seconds: frames in
//      every whole wall-clock second, their median and the worst second;
//   2. uncapped iterations split into the message pump, the lab's solving (all five methods),
//      draw (scene, ghosts and panel) and present, and the process's CPU time per iteration
//      (the renderer's threads included), which a loaded machine distorts less.
//
// Run on the software renderer with a fresh shader cache to include the cold-start case:
//   MESA_SHADER_CACHE_DIR=$(mktemp -d) LIBGL_ALWAYS_SOFTWARE=1 build/bench/app/lab_loop_bench
#include <GL/glew.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/app_state.hpp"
#include "app/demo_lifecycle.hpp"
#include "app/lab/lab_frame.hpp"
#include "frame_loop.hpp"
#include "platform/message.hpp"
#include "support/sample_statistics.hpp"

namespace {

using FrameLoop::Clock;
using FrameLoop::ms_between;
using FrameLoop::send;

constexpr double TWO_PI = 6.283185307179586;
// The drag circles this point of the window (over the ground, clear of the panel) once every
// 120 frames, 2 s at the capped rate.
constexpr int DRAG_CENTRE_X = 640;
constexpr int DRAG_CENTRE_Y = 560;
constexpr int DRAG_RADIUS = 120;
constexpr int DRAG_PERIOD = 120;

// CPU time of the whole process, the renderer's threads included, in milliseconds: the work a
// frame costs, which a loaded machine stretches less than the wall-clock time.
double process_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return 1e3 * static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_nsec);
}

// The pointer's next place on the drag circle.
void drag_step(App::Lab::LabFrame& frame, int i) {
    const double angle = TWO_PI * (i % DRAG_PERIOD) / DRAG_PERIOD;
    send(frame, Sarn::MessageKind::MouseMove, DRAG_CENTRE_X + static_cast<int>(DRAG_RADIUS * std::cos(angle)),
         DRAG_CENTRE_Y + static_cast<int>(0.5 * DRAG_RADIUS * std::sin(angle)));
}

void measure_capped(App::Lab::LabFrame& frame, int seconds) {
    int i = 0;
    int solving_frames = 0;
    const FrameLoop::CappedRun run = FrameLoop::run_capped(seconds, [&] {
        drag_step(frame, i++);
        Sarn::process_messages();
        frame.lab().frame_step();
        if (frame.lab().primary().iterations > 0) ++solving_frames;
        frame.draw();
        frame.swap_buffers();
    });
    const double worst = *std::min_element(run.per_second.begin(), run.per_second.end());
    std::printf("capped loop, %d s, panel %s, %zu ghosts, goal dragged: median %.1f fps, worst second %.0f fps\n",
                seconds, frame.panel_shown() ? "shown" : "hidden", frame.lab().ghosts().size(),
                median(run.per_second), worst);
    std::printf("  first frame %.0f ms; the shown method solved in %d of %d frames; frames per second:",
                run.first_frame_ms, solving_frames, run.iterations);
    for (double f : run.per_second) std::printf(" %.0f", f);
    std::printf("\n");
}

void measure_split(App::Lab::LabFrame& frame, int iterations) {
    std::vector<double> messages, solve, draw, present, total, cpu;
    for (int i = 0; i < iterations; ++i) {
        drag_step(frame, i);
        const double c0 = process_cpu_ms();
        const Clock::time_point t0 = Clock::now();
        Sarn::process_messages();
        const Clock::time_point t1 = Clock::now();
        frame.lab().frame_step();
        const Clock::time_point t2 = Clock::now();
        frame.draw();
        const Clock::time_point t3 = Clock::now();
        frame.swap_buffers();
        const Clock::time_point t4 = Clock::now();
        cpu.push_back(process_cpu_ms() - c0);
        messages.push_back(ms_between(t0, t1));
        solve.push_back(ms_between(t1, t2));
        draw.push_back(ms_between(t2, t3));
        present.push_back(ms_between(t3, t4));
        total.push_back(ms_between(t0, t4));
    }
    std::printf("\nuncapped iteration while dragging, %d iterations, milliseconds (medians)\n", iterations);
    std::printf("%8s %8s %8s %8s %8s %8s %8s\n", "messages", "solve", "draw", "present", "total", "fps", "cpu");
    std::printf("%8.3f %8.3f %8.3f %8.3f %8.3f %8.1f %8.3f\n", median(messages), median(solve), median(draw),
                median(present), median(total), 1000.0 / median(total), median(cpu));
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 60;
    int iterations = 300;
    App::Lab::LabOptions lab;
    lab.panel = true;
    lab.compare = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--iterations") == 0 && i + 1 < argc) iterations = std::atoi(argv[++i]);
        // Either half alone, to see what each costs.
        else if (std::strcmp(argv[i], "--no-panel") == 0) lab.panel = false;
        else if (std::strcmp(argv[i], "--no-compare") == 0) lab.compare = false;
        else {
            std::fprintf(stderr, "usage: %s [--seconds N] [--iterations N] [--no-panel] [--no-compare]\n", argv[0]);
            return 2;
        }
    }
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "lab_loop_bench: needs an X display (DISPLAY is not set)\n");
        return 1;
    }
    App::DemoOptions options;
    options.make_frame = [&lab]() -> App::MyFrame* { return new App::Lab::LabFrame(std::move(lab)); };
    auto* frame = static_cast<App::Lab::LabFrame*>(App::start_demo(options));
    std::printf("renderer: %s; window %dx%d; methods: %s", glGetString(GL_RENDERER), App::window_width,
                App::window_height, frame->lab().method().c_str());
    for (const App::Lab::Run& ghost : frame->lab().ghosts()) std::printf(", %s", ghost.method.c_str());
    std::printf("\n");

    // The left button goes down over the ground and stays down for the whole run.
    drag_step(*frame, 0);
    Sarn::process_messages();
    frame->lab().frame_step();
    frame->draw();
    frame->swap_buffers();
    send(*frame, Sarn::MessageKind::LeftDown);
    if (seconds > 0) measure_capped(*frame, seconds);
    if (iterations > 0) measure_split(*frame, iterations);
    send(*frame, Sarn::MessageKind::LeftUp);

    App::stop_graphics(frame);
    App::stop_platform();
    return 0;
}
