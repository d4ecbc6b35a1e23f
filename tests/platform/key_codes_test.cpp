#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "platform/key_codes.hpp"

TEST(KeyCodes, KeysymsBecomeVirtualKeys) {
    const std::pair<unsigned long, int> cases[] = {
        {XK_a, 'A'}, {XK_s, 83}, {XK_z, 'Z'}, {XK_S, 83},  // letters: upper-case ASCII
        {XK_0, '0'}, {XK_9, '9'},                          // digits: ASCII
        {XK_Escape, 27}, {XK_Shift_L, 16}, {XK_Shift_R, 16},
        {XK_Control_L, 17}, {XK_Control_R, 17}, {XK_Alt_L, 18}, {XK_Alt_R, 18},
        {XK_Return, 13}, {XK_KP_Enter, 13}, {XK_space, 32}, {XK_Tab, 9}, {XK_BackSpace, 8},
        {XK_Left, 37}, {XK_Up, 38}, {XK_Right, 39}, {XK_Down, 40},
        {XK_F1, 112}, {XK_F12, 123},
        {XK_Delete, 46}, {XK_Home, 36}, {XK_Page_Down, 34}, {XK_KP_0, 96}, {XK_KP_Add, 107},
        {XK_comma, 188}, {XK_minus, 189},
    };
    for (const auto& [keysym, code] : cases) {
        EXPECT_EQ(Sarn::virtual_key_from_keysym(keysym), code) << "keysym 0x" << std::hex << keysym;
    }
}

TEST(KeyCodes, KeysWithoutACodeGiveZero) {
    EXPECT_EQ(Sarn::virtual_key_from_keysym(0), 0);
    EXPECT_EQ(Sarn::virtual_key_from_keysym(XK_dead_acute), 0);
    EXPECT_EQ(Sarn::virtual_key_from_keysym(0x1000000 + 0x263A), 0);  // a Unicode keysym
}
