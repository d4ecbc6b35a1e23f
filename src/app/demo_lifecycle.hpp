#pragma once

#include <functional>

namespace Sarn {
class FrameTimer;
}

namespace App {

class MyFrame;

// How the demonstration is started. The program itself uses the defaults; the tests ask for a
// debug context (a severe driver message then ends the process) and a benchmark can leave the
// heap at glibc's defaults to show what that costs.
struct DemoOptions {
    bool debug_context = false;
    bool tune_heap = true;
    // Builds the window once the context and the graphics library exist; empty: a MyFrame.
    std::function<MyFrame*()> make_frame;
};

// Everything the program builds before its loop, in this order: the scene, the platform, the
// OpenGL 4.0 core context, the graphics library, the GL state the frame relies on (black clear
// colour, point sizes from the vertex shader) and the window, made current with swap
// synchronisation off. Returns the window.
MyFrame* start_demo(const DemoOptions& options = DemoOptions());

// The program's loop: window messages, one solver step, draw and present, at most 60 frames
// a second; until `running` is cleared.
void run_demo(MyFrame& frame, Sarn::FrameTimer& clk);

// Teardown, first half: the window, the graphics library and the context.
void stop_graphics(MyFrame* frame);

// Teardown, second half, once the frame timer is gone too: the platform and the scene.
void stop_platform();

}  // namespace App
