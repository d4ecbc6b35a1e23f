// The browser build's message pump: the page's listeners (browser_events.js) call the
// functions below, which queue messages; process_messages hands them to the window procedure
// at the start of the next frame, as the X11 pump does with pending X events.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <vector>

#include "platform/browser/browser_page.hpp"
#include "platform/touch_gestures.hpp"
#include "platform/frame_base.hpp"
#include "platform/window_procedure.hpp"

extern "C" {
// Installs the canvas listeners (browser_events.js).
void sarn_browser_listen(const char* canvas_selector);
}

namespace Sarn {

namespace {

unsigned long page_window = 0;
bool listening = false;
std::vector<Message> pending;
TouchGestures gestures;

}  // namespace

namespace Browser {

void post(Message message) {
    if (page_window == 0) return;
    message.window = page_window;
    pending.push_back(message);
}

void attach_window(unsigned long handle) {
    page_window = handle;
    if (!listening) sarn_browser_listen(CANVAS);
    listening = true;
}

void detach_window(unsigned long handle) {
    if (page_window == handle) page_window = 0;
}

}  // namespace Browser

void process_messages() {
    // Handlers may post more (none do today); those wait for the next frame.
    std::vector<Message> now;
    now.swap(pending);
    for (const Message& message : now) window_procedure(message);
}

}  // namespace Sarn

using Sarn::Message;
using Sarn::MessageKind;

extern "C" {

// The canvas's drawing-buffer size in device pixels.
EMSCRIPTEN_KEEPALIVE void sarn_browser_size(std::int32_t width, std::int32_t height) {
    Message m;
    m.kind = MessageKind::Size;
    m.width = width;
    m.height = height;
    Sarn::Browser::post(m);
}

void post_move(std::int32_t x, std::int32_t y) {
    Message move;
    move.kind = MessageKind::MouseMove;
    move.x = x;
    move.y = y;
    Sarn::Browser::post(move);
}

// A mouse or pen moving to (x, y), in canvas pixels.
EMSCRIPTEN_KEEPALIVE void sarn_browser_move(std::int32_t x, std::int32_t y) { post_move(x, y); }

// A mouse or pen button (the DOM's numbering: 0 left or a pen's tip, 1 middle, 2 right) going
// down or up at (x, y); other buttons are ignored.
EMSCRIPTEN_KEEPALIVE void sarn_browser_button(std::int32_t button, std::int32_t down, std::int32_t x, std::int32_t y) {
    static constexpr MessageKind DOWN[] = {MessageKind::LeftDown, MessageKind::MiddleDown, MessageKind::RightDown};
    static constexpr MessageKind UP[] = {MessageKind::LeftUp, MessageKind::MiddleUp, MessageKind::RightUp};
    if (button < 0 || button > 2) return;
    post_move(x, y);
    Message m;
    m.kind = down != 0 ? DOWN[button] : UP[button];
    Sarn::Browser::post(m);
}

// One touch event: phase 0 down, 1 move, 2 up (or cancelled).
EMSCRIPTEN_KEEPALIVE void sarn_browser_touch(std::int32_t phase, std::int32_t id, std::int32_t x, std::int32_t y) {
    using Phase = Sarn::TouchGestures::Phase;
    const Phase p = phase == 0 ? Phase::Down : phase == 1 ? Phase::Move : Phase::Up;
    for (const Message& m : Sarn::gestures.touch(p, id, x, y)) Sarn::Browser::post(m);
}

// Wheel notches: positive away from the user.
EMSCRIPTEN_KEEPALIVE void sarn_browser_wheel(std::int32_t notches) {
    Message m;
    m.kind = MessageKind::Wheel;
    m.wheel = 120 * notches;
    Sarn::Browser::post(m);
}

// A key going down or up, as its virtual-key code (the DOM's keyCode is that code).
EMSCRIPTEN_KEEPALIVE void sarn_browser_key(std::int32_t down, std::int32_t key) {
    Message m;
    m.kind = down != 0 ? MessageKind::KeyDown : MessageKind::KeyUp;
    m.key = key;
    Sarn::Browser::post(m);
}

// The text a key press typed, one code point.
EMSCRIPTEN_KEEPALIVE void sarn_browser_character(std::uint32_t code_point) {
    Message m;
    m.kind = MessageKind::Character;
    m.character = code_point;
    Sarn::Browser::post(m);
}

EMSCRIPTEN_KEEPALIVE void sarn_browser_focus(std::int32_t gained) {
    Message m;
    m.kind = gained != 0 ? MessageKind::FocusGained : MessageKind::FocusLost;
    Sarn::Browser::post(m);
}

}  // extern "C"
