#include "platform/frame_base.hpp"

#include "base/check.hpp"
#include "platform/native_window.hpp"
#include "platform/show_state.hpp"

namespace Sarn {

std::map<unsigned long, Frame::FrameBase*>* frame_registry = nullptr;
std::map<std::int32_t, std::pair<void*, void*>>* menu_items = nullptr;

void init() {
    menu_items = new std::map<std::int32_t, std::pair<void*, void*>>();
    frame_registry = new std::map<unsigned long, Frame::FrameBase*>();
}

void deinit() {
    delete frame_registry;
    frame_registry = nullptr;
    delete menu_items;
    menu_items = nullptr;
}

namespace Frame {

FrameBase::FrameBase(FrameBase* parent, const Flags::Style& style, const Flags::Button& buttons) {
    input = new Input::InputState();
    native_window = new NativeWindow(style, buttons, parent, position, size);
    // Events the window system reports before this point find no frame and change nothing.
    if (frame_registry != nullptr) (*frame_registry)[native_window->handle] = this;
}

FrameBase::FrameBase(Detached) { input = new Input::InputState(); }

FrameBase::~FrameBase() {
    delete native_window;
    native_window = nullptr;
    delete input;
    input = nullptr;
}

// Every handler does nothing until a derived frame overrides it.
void FrameBase::handle_event(Input::Events::EventFrameResize&) {}
void FrameBase::handle_event(Input::Events::EventFrameMove&) {}
void FrameBase::handle_event(Input::Events::EventFrameMaximize&) {}
void FrameBase::handle_event(Input::Events::EventFrameMinimize&) {}
void FrameBase::handle_event(Input::Events::EventFrameClose&) {}
void FrameBase::handle_event(Input::Events::EventFrameMenuItem&) {}
void FrameBase::handle_event(Input::Events::EventFrameFocus&) {}
void FrameBase::handle_event(Input::Events::EventCharacter&) {}
void FrameBase::handle_event(Input::Events::EventFrameBase&) {}
void FrameBase::handle_event(Input::Events::EventMouseMove&) {}
void FrameBase::handle_event(Input::Events::EventMouseScroll&) {}
void FrameBase::handle_event(Input::Events::EventMouseButtonRightUp&) {}
void FrameBase::handle_event(Input::Events::EventMouseButtonRightDown&) {}
void FrameBase::handle_event(Input::Events::EventMouseButtonRightBase&) {}
void FrameBase::handle_event(Input::Events::EventMouseButtonMiddleUp&) {}
void FrameBase::handle_event(Input::Events::EventMouseButtonMiddleDown&) {}
void FrameBase::handle_event(Input::Events::EventMouseButtonMiddleBase&) {}
void FrameBase::handle_event(Input::Events::EventMouseButtonLeftUp&) {}
void FrameBase::handle_event(Input::Events::EventMouseButtonLeftDown&) {}
void FrameBase::handle_event(Input::Events::EventMouseButtonLeftBase&) {}
void FrameBase::handle_event(Input::Events::EventMouseButtonBase&) {}
void FrameBase::handle_event(Input::Events::EventMouseBase&) {}
void FrameBase::handle_event(Input::Events::EventKeyUp&) {}
void FrameBase::handle_event(Input::Events::EventKeyDown&) {}
void FrameBase::handle_event(Input::Events::EventKeyBase&) {}
void FrameBase::handle_event(Input::Events::EventBase&) {}
void FrameBase::draw() {}

void FrameBase::set_position(std::int32_t x, std::int32_t y) {
    position = Point{x, y};
    if (native_window != nullptr) native_window->set_client_rect(position, size);
}

void FrameBase::set_size(std::int32_t width, std::int32_t height) {
    check(width >= 1 && height >= 1, "Frame size must be positive (got (%d,%d))!", width, height);
    size = Extent{width, height};
    if (native_window != nullptr) native_window->set_client_rect(position, size);
}

void FrameBase::set_state(std::int32_t new_state, std::int32_t blend_ms) {
    check(blend_ms >= 0, "Blending time must be nonnegative!");
    std::int32_t command = show_command(state, new_state);
    check(command != ShowCommand::ALREADY_CURRENT, "Implementation error!");
    check(command != ShowCommand::NOT_IMPLEMENTED, "Not implemented!");
    // A negative time cannot be waited for: such a request is carried out at once.
    if (native_window != nullptr) native_window->show(command, blend_ms > 0 ? blend_ms : 0);
    state = new_state;
}

void FrameBase::set_title(const std::string& text) {
    if (native_window != nullptr) native_window->set_title(text);
}

void FrameBase::update(bool swap) {
    draw();
    if (swap) swap_buffers();
}

void FrameBase::swap_buffers() {
    if (native_window != nullptr) native_window->swap_buffers();
}

}  // namespace Frame
}  // namespace Sarn
