#include "app/demo_lifecycle.hpp"

#include <GL/glew.h>

#include "app/app_state.hpp"
#include "app/heap_tuning.hpp"
#include "app/my_frame.hpp"
#include "app/scene.hpp"
#include "graphics/orvel.hpp"
#include "platform/context.hpp"
#include "platform/frame_base.hpp"
#include "platform/frame_timer.hpp"

namespace App {

namespace {

constexpr int GL_MAJOR = 4;
constexpr int GL_MINOR = 0;
constexpr double FRAME_RATE = 60.0;

}  // namespace

MyFrame* start_demo(const DemoOptions& options) {
#ifndef __EMSCRIPTEN__
    // Before any thread or driver exists.
    if (options.tune_heap) keep_freed_heap_memory();
#endif

    build_scene();
    Sarn::init();
    context = new Sarn::Context(GL_MAJOR, GL_MINOR, options.debug_context);
    Orvel::init();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
#ifndef __EMSCRIPTEN__
    // Vertex shaders set the point sizes (in WebGL 2 they always do).
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
#endif

    MyFrame* frame = options.make_frame ? options.make_frame() : new MyFrame();
    context->make_current(frame);
    context->set_vsync(false);
    return frame;
}

void run_demo(MyFrame& frame, Sarn::FrameTimer& clk) {
    while (running) {
        Sarn::process_messages();
        step_solver();
        frame.update(true);
        clk.limit(FRAME_RATE);
    }
}

void stop_graphics(MyFrame* frame) {
    delete frame;
    Orvel::deinit();
    delete context;
    context = nullptr;
}

void stop_platform() {
    Sarn::deinit();
    destroy_scene();
}

}  // namespace App
