#pragma once

#include <cstdint>

#include "platform/flags.hpp"

namespace Sarn {

// The window-style words the flags stand for. They keep the classic desktop encoding (the
// frame of the demo is 0x86CF0000) and are what the window-manager hints are derived from.
namespace WindowStyle {
constexpr std::uint32_t CLIP_SIBLINGS = 0x04000000;
constexpr std::uint32_t CLIP_CHILDREN = 0x02000000;
constexpr std::uint32_t THICK_FRAME = 0x00040000;  // sizing border
constexpr std::uint32_t CAPTION = 0x00C00000;      // title bar (includes BORDER)
constexpr std::uint32_t DIALOG_FRAME = 0x00400000;  // the half of CAPTION that is not BORDER
constexpr std::uint32_t BORDER = 0x00800000;
constexpr std::uint32_t MINIMIZE_BOX = 0x00020000;
constexpr std::uint32_t MAXIMIZE_BOX = 0x00010000;
constexpr std::uint32_t SYSTEM_MENU = 0x00080000;
constexpr std::uint32_t POPUP = 0x80000000;
constexpr std::uint32_t EX_TOOL_WINDOW = 0x00000080;
}  // namespace WindowStyle

// Style word for the given flags.
std::uint32_t window_style(const Flags::Style& style, const Flags::Button& buttons);

// Extended style word: the tool-window bit when STYLE_TOOL is set.
std::uint32_t window_extended_style(const Flags::Style& style);

// What a window manager is asked for, derived from the two style words.
struct DecorationHints {
    // Motif hint bits (_MOTIF_WM_HINTS): decorations and functions the WM should offer.
    std::uint32_t decorations = 0;
    std::uint32_t functions = 0;
    bool utility = false;    // _NET_WM_WINDOW_TYPE_UTILITY instead of NORMAL
    bool resizable = false;  // without it, min and max size hints are pinned to the size
};

namespace MotifHints {
constexpr std::uint32_t FLAG_FUNCTIONS = 1;
constexpr std::uint32_t FLAG_DECORATIONS = 2;
constexpr std::uint32_t DECOR_BORDER = 2;
constexpr std::uint32_t DECOR_RESIZE = 4;
constexpr std::uint32_t DECOR_TITLE = 8;
constexpr std::uint32_t DECOR_MENU = 16;
constexpr std::uint32_t DECOR_MINIMIZE = 32;
constexpr std::uint32_t DECOR_MAXIMIZE = 64;
constexpr std::uint32_t FUNC_RESIZE = 2;
constexpr std::uint32_t FUNC_MOVE = 4;
constexpr std::uint32_t FUNC_MINIMIZE = 8;
constexpr std::uint32_t FUNC_MAXIMIZE = 16;
constexpr std::uint32_t FUNC_CLOSE = 32;
}  // namespace MotifHints

DecorationHints decoration_hints(std::uint32_t style, std::uint32_t extended_style);

}  // namespace Sarn
