#include "platform/window_procedure.hpp"

#include <cstdint>
#include <limits>

#include "platform/events.hpp"
#include "platform/frame_base.hpp"

namespace Sarn {

using namespace Input::Events;

namespace {

// The message record carries full 32-bit coordinates and wheel amounts, so a delta or the
// amount times 120 can leave the int range; handlers act on the sign, which saturating keeps.
std::int32_t saturated(std::int64_t value) {
    constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value < lowest ? lowest : value > highest ? highest : value);
}

std::int32_t wheel_amount(std::int32_t wheel) { return saturated(std::int64_t{wheel} * 120); }

}  // namespace

bool window_procedure(const Message& message) {
    if (frame_registry == nullptr) return false;
    auto found = frame_registry->find(message.window);
    if (found == frame_registry->end()) return false;
    return handle_message(*found->second, message);
}

bool handle_message(Frame::FrameBase& frame, const Message& message) {
    Input::InputState& input = *frame.input;
    switch (message.kind) {
        case MessageKind::Move: {
            frame.position = Point{message.x, message.y};
            EventFrameMove event(message.x, message.y);
            event.dispatch(frame);
            return true;
        }
        case MessageKind::Size: {
            if (message.size_kind < 0 || message.size_kind > 4) return true;
            // The minimise or maximise event comes first, while `size` is still the old one.
            if (message.size_kind == SizeKind::MINIMIZED) {
                EventFrameMinimize event;
                event.dispatch(frame);
            } else if (message.size_kind >= SizeKind::MAXIMIZED) {
                EventFrameMaximize event;
                event.dispatch(frame);
            }
            frame.size = Extent{message.width, message.height};
            EventFrameResize event(message.width, message.height);
            event.dispatch(frame);
            return true;
        }
        case MessageKind::Close: {
            EventFrameClose event;
            event.dispatch(frame);
            return true;
        }
        case MessageKind::KeyDown: {
            input.keys[message.key] = true;
            EventKeyDown event(message.key);
            event.dispatch(frame);
            return true;
        }
        case MessageKind::KeyUp: {
            input.keys[message.key] = false;
            EventKeyUp event(message.key);
            event.dispatch(frame);
            return true;
        }
        case MessageKind::Command: {
            std::pair<void*, void*> values{nullptr, nullptr};
            if (menu_items != nullptr) values = (*menu_items)[message.command];
            EventFrameMenuItem event(values.first, values.second);
            event.dispatch(frame);
            return true;
        }
        case MessageKind::MouseMove: {
            input.mouse_previous = input.mouse_position;
            input.mouse_position = Point{message.x, message.y};
            input.mouse_delta = Point{saturated(std::int64_t{message.x} - input.mouse_previous.x),
                                     saturated(std::int64_t{message.y} - input.mouse_previous.y)};
            EventMouseMove event(message.x, message.y, input.mouse_delta.x, input.mouse_delta.y);
            event.dispatch(frame);
            input.mouse_delta = Point{0, 0};
            return true;
        }
        case MessageKind::LeftDown: {
            input.mouse_left = true;
            EventMouseButtonLeftDown event;
            event.dispatch(frame);
            return true;
        }
        case MessageKind::LeftUp: {
            input.mouse_left = false;
            EventMouseButtonLeftUp event;
            event.dispatch(frame);
            return true;
        }
        case MessageKind::RightDown: {
            input.mouse_right = true;
            EventMouseButtonRightDown event;
            event.dispatch(frame);
            return true;
        }
        case MessageKind::RightUp: {
            input.mouse_right = false;
            EventMouseButtonRightUp event;
            event.dispatch(frame);
            return true;
        }
        case MessageKind::MiddleDown: {
            input.mouse_middle = true;
            EventMouseButtonMiddleDown event;
            event.dispatch(frame);
            return true;
        }
        case MessageKind::MiddleUp: {
            input.mouse_middle = false;
            EventMouseButtonMiddleUp event;
            event.dispatch(frame);
            return true;
        }
        case MessageKind::Wheel: {
            // One notch (120) becomes 14400: handlers only look at the sign.
            const std::int32_t amount = wheel_amount(message.wheel);
            input.scroll = Point{0, amount};
            EventMouseScroll event(0, amount);
            event.dispatch(frame);
            input.scroll = Point{0, 0};
            return true;
        }
        case MessageKind::HorizontalWheel: {
            const std::int32_t amount = wheel_amount(message.wheel);
            input.scroll = Point{amount, 0};
            EventMouseScroll event(amount, 0);
            event.dispatch(frame);
            input.scroll = Point{0, 0};
            return true;
        }
        case MessageKind::Character: {
            EventCharacter event(message.character);
            event.dispatch(frame);
            return true;
        }
        case MessageKind::FocusGained:
        case MessageKind::FocusLost: {
            EventFrameFocus event(message.kind == MessageKind::FocusGained);
            event.dispatch(frame);
            return true;
        }
    }
    return false;
}

}  // namespace Sarn
