#include "platform/window_style.hpp"

namespace Sarn {

std::uint32_t window_style(const Flags::Style& style, const Flags::Button& buttons) {
    using namespace WindowStyle;
    std::uint32_t word = CLIP_SIBLINGS | CLIP_CHILDREN;
    if (style & Flags::STYLE_RESIZABLE) word |= THICK_FRAME;
    if (style & Flags::STYLE_TITLED) word |= CAPTION;
    if (style & Flags::STYLE_BORDER) word |= BORDER;
    if (buttons & Flags::BUTTON_MINIMIZE) word |= MINIMIZE_BOX;
    if (buttons & Flags::BUTTON_MAXIMIZE) word |= MAXIMIZE_BOX;
    if (buttons & Flags::BUTTON_CLOSE) word |= POPUP | BORDER | SYSTEM_MENU;
    if (!(style & Flags::STYLE_BORDER)) word |= POPUP;
    return word;
}

std::uint32_t window_extended_style(const Flags::Style& style) {
    return (style & Flags::STYLE_TOOL) ? WindowStyle::EX_TOOL_WINDOW : 0u;
}

DecorationHints decoration_hints(std::uint32_t style, std::uint32_t extended_style) {
    using namespace WindowStyle;
    using namespace MotifHints;
    DecorationHints hints;
    // A popup without a border bit is undecorated; the close button alone brings a border.
    if (style & BORDER) hints.decorations |= DECOR_BORDER;
    if ((style & CAPTION) == CAPTION) {
        hints.decorations |= DECOR_TITLE;
        hints.functions |= FUNC_MOVE;
    }
    if (style & THICK_FRAME) {
        hints.decorations |= DECOR_RESIZE;
        hints.functions |= FUNC_RESIZE;
        hints.resizable = true;
    }
    if (style & MINIMIZE_BOX) {
        hints.decorations |= DECOR_MINIMIZE;
        hints.functions |= FUNC_MINIMIZE;
    }
    if (style & MAXIMIZE_BOX) {
        hints.decorations |= DECOR_MAXIMIZE;
        hints.functions |= FUNC_MAXIMIZE;
    }
    if (style & SYSTEM_MENU) {
        hints.decorations |= DECOR_MENU;
        hints.functions |= FUNC_CLOSE;
    }
    hints.utility = (extended_style & EX_TOOL_WINDOW) != 0;
    return hints;
}

}  // namespace Sarn
