// The browser build's entry point: the demo's start-up, then one frame per animation frame
// of the page (requestAnimationFrame): messages, the lab's solving, draw. The page's script
// drives the lab through web_api.cpp.
#include <emscripten/emscripten.h>


#include "app/demo_lifecycle.hpp"
#include "app/web/web_frame.hpp"
#include "platform/frame_base.hpp"

namespace App::Web {

namespace {

WebFrame* the_frame = nullptr;
std::vector<double> times;
double last_start = -1.0;
long drawn = 0;
double first_frame_done = -1.0;

void frame_callback() {
    const double now = emscripten_get_now();
    if (last_start >= 0.0) {
        if (times.size() >= FRAME_TIMES) times.erase(times.begin());
        times.push_back(now - last_start);
    }
    last_start = now;
    Sarn::process_messages();
    the_frame->lab().frame_step();
    the_frame->update(true);
    if (++drawn == 1) first_frame_done = emscripten_get_now();
}

}  // namespace

const std::vector<double>& frame_times() { return times; }
long frames_drawn() { return drawn; }
double first_frame_ms() { return first_frame_done; }
WebFrame* web_frame() { return the_frame; }

}  // namespace App::Web

int main() {
    App::DemoOptions demo;
    demo.tune_heap = false;
    demo.make_frame = []() -> App::MyFrame* { return new App::Web::WebFrame(); };
    App::Web::the_frame = static_cast<App::Web::WebFrame*>(App::start_demo(demo));
    // Rate 0: the browser's animation frames; the program stays alive after main returns.
    emscripten_set_main_loop(App::Web::frame_callback, 0, false);
    return 0;
}
