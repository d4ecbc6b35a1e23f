// The browser build's native window: the page's one canvas. Its size is the page's to set, so
// requests to move or resize it only change what the frame records; the canvas reports its
// real size as a Size message instead.
#include <emscripten/html5.h>

#include <map>

#include "platform/browser/browser_page.hpp"
#include "platform/native_window.hpp"

namespace Sarn {

namespace {

std::map<unsigned long, NativeWindow*> live_windows;

}  // namespace

int NativeWindow::counter = 0;

NativeWindow::NativeWindow(const Flags::Style&, const Flags::Button&, Frame::FrameBase*, Point position, Extent size)
    : class_name("window" + std::to_string(counter)), reported_position(position), reported_size(size) {
    ++counter;
    handle = static_cast<unsigned long>(counter);
    device_context = handle;
    live_windows[handle] = this;
    Browser::attach_window(handle);
}

NativeWindow::~NativeWindow() {
    Browser::detach_window(handle);
    live_windows.erase(handle);
}

void NativeWindow::set_client_rect(Point position, Extent) { reported_position = position; }

void NativeWindow::show(int, int) {}

void NativeWindow::set_title(const std::string& text) { emscripten_set_window_title(text.c_str()); }

// The browser shows the canvas when the frame callback returns; nothing to wait for here.
void NativeWindow::swap_buffers() {}

NativeWindow* NativeWindow::find(unsigned long handle) {
    const auto found = live_windows.find(handle);
    return found != live_windows.end() ? found->second : nullptr;
}

void NativeWindow::update_size_hints(Extent) {}
void NativeWindow::set_maximized(bool) {}
void NativeWindow::fade(bool, int) {}

}  // namespace Sarn
