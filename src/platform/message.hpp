#pragma once

#include <cstdint>

namespace Sarn {

// What happened to a window, in words the window procedure understands. The X event
// translation produces these; tests build them directly.
enum class MessageKind {
    Move,         // client origin moved: x, y (screen coordinates)
    Size,         // client size changed or the window was minimised, maximised, restored:
                  // width, height, size_kind
    Close,        // the user asked to close the window
    KeyDown,      // key (virtual-key code); repeats while held
    KeyUp,        // key
    Command,      // command (menu identifier)
    MouseMove,    // x, y (client coordinates, origin top-left)
    LeftDown,
    LeftUp,
    RightDown,
    RightUp,
    MiddleDown,
    MiddleUp,
    Wheel,        // wheel: +120 per notch away from the user, -120 toward
    HorizontalWheel,  // wheel: +120 per notch to the right
    Character,    // character: the Unicode code point a key press typed (after its KeyDown)
    FocusGained,  // the window got the keyboard focus
    FocusLost,    // the window lost the keyboard focus
};

// Kinds of a Size message: 0 restored, 1 minimised, 2 to 4 maximised; other values are
// ignored by the window procedure.
namespace SizeKind {
constexpr std::int32_t RESTORED = 0;
constexpr std::int32_t MINIMIZED = 1;
constexpr std::int32_t MAXIMIZED = 2;
}  // namespace SizeKind

struct Message {
    unsigned long window = 0;  // native handle of the window it is for
    MessageKind kind = MessageKind::Move;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t size_kind = SizeKind::RESTORED;
    std::int32_t key = 0;
    std::int32_t command = 0;
    std::int32_t wheel = 0;
    std::uint32_t character = 0;
};

}  // namespace Sarn
