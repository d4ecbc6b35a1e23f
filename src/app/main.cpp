// The demonstration's entry point: the scene first (it needs neither window nor context), then
// the platform, the OpenGL context, the graphics library and the window; the loop; and the
// teardown in reverse.
#include <GL/glew.h>

#include <cstdio>

#include "app/app_state.hpp"
#include "app/heap_tuning.hpp"
#include "app/my_frame.hpp"
#include "app/scene.hpp"
#include "graphics/orvel.hpp"
#include "platform/context.hpp"
#include "platform/frame_base.hpp"
#include "platform/frame_timer.hpp"

namespace {

constexpr int GL_MAJOR = 4;
constexpr int GL_MINOR = 0;
constexpr int TIMER_HISTORY = 10;
constexpr double FRAME_RATE = 60.0;

// Runs the loop until the window is closed or Escape is pressed.
void run(App::MyFrame& frame, Sarn::FrameTimer& clk) {
    while (App::running) {
        Sarn::process_messages();
        App::step_solver();
        frame.update(true);
        clk.limit(FRAME_RATE);
    }
}

}  // namespace

int main(int, char**) {
    keep_freed_heap_memory();
    // The shader logs are the only output; line buffering shows them when they happen, also
    // when standard output is a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    App::build_scene();
    Sarn::init();
    App::context = new Sarn::Context(GL_MAJOR, GL_MINOR, false);
    Orvel::init();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Vertex shaders set the point sizes.
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);

    auto* frame = new App::MyFrame();
    App::context->make_current(frame);
    App::context->set_vsync(false);
    {
        Sarn::FrameTimer clk(TIMER_HISTORY);
        run(*frame, clk);

        delete frame;
        Orvel::deinit();
        delete App::context;
        App::context = nullptr;
    }
    Sarn::deinit();
    App::destroy_scene();
    return 0;
}
