// The demonstration's entry point: the scene first (it needs neither window nor context), then
// the platform, the OpenGL context, the graphics library and the window; the loop; and the
// teardown in reverse.
#include <cstdio>

#include "app/demo_lifecycle.hpp"
#include "app/standard_streams.hpp"
#include "platform/frame_timer.hpp"

namespace {

constexpr int TIMER_HISTORY = 10;

}  // namespace

int main(int, char**) {
    reopen_closed_standard_streams();
    // The shader logs are the only output; line buffering shows them when they happen, also
    // when standard output is a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    App::MyFrame* frame = App::start_demo();
    {
        Sarn::FrameTimer clk(TIMER_HISTORY);
        App::run_demo(*frame, clk);
        App::stop_graphics(frame);
    }
    App::stop_platform();
    return 0;
}
