#include <gtest/gtest.h>

#include "platform/frame_base.hpp"
#include "platform/show_state.hpp"
#include "platform/window_style.hpp"
#include "support/check_recorder.hpp"

using namespace Sarn;
using namespace Sarn::Flags;

TEST(Flags, CombineWithinOneClassAndTestTruth) {
    Style both = STYLE_BORDER | STYLE_TITLED;
    EXPECT_EQ(both.value, 9u);
    EXPECT_TRUE(static_cast<bool>(both & STYLE_TITLED));
    EXPECT_FALSE(static_cast<bool>(both & STYLE_RESIZABLE));
    EXPECT_FALSE(static_cast<bool>(STYLE_NONE));
    EXPECT_EQ((BUTTON_MINIMIZE | BUTTON_MAXIMIZE | BUTTON_CLOSE).value, 7u);
}

TEST(WindowStyle, WordsForEachFlagCombination) {
    struct Case {
        Style style;
        Button buttons;
        std::uint32_t word;
        std::uint32_t extended;
    };
    const Case cases[] = {
        // The demo's frame and the context's hidden window.
        {STYLE_BORDER | STYLE_TITLED | STYLE_RESIZABLE, BUTTON_MINIMIZE | BUTTON_MAXIMIZE | BUTTON_CLOSE, 0x86CF0000u, 0},
        {STYLE_BORDER | STYLE_TITLED, BUTTON_CLOSE, 0x86C80000u, 0},
        // No border: a popup.
        {STYLE_NONE, BUTTON_NONE, 0x86000000u, 0},
        {STYLE_BORDER, BUTTON_NONE, 0x06800000u, 0},
        {STYLE_TOOL | STYLE_BORDER, BUTTON_NONE, 0x06800000u, 0x80},
        {STYLE_BORDER | STYLE_RESIZABLE, BUTTON_MINIMIZE, 0x06860000u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style.value << " buttons " << c.buttons.value);
        EXPECT_EQ(window_style(c.style, c.buttons), c.word);
        EXPECT_EQ(window_extended_style(c.style), c.extended);
    }
}

TEST(WindowStyle, HintsFollowTheStyleBits) {
    using namespace MotifHints;
    DecorationHints frame = decoration_hints(0x86CF0000u, 0);
    EXPECT_EQ(frame.decorations, DECOR_BORDER | DECOR_TITLE | DECOR_RESIZE | DECOR_MINIMIZE | DECOR_MAXIMIZE | DECOR_MENU);
    EXPECT_EQ(frame.functions, FUNC_MOVE | FUNC_RESIZE | FUNC_MINIMIZE | FUNC_MAXIMIZE | FUNC_CLOSE);
    EXPECT_TRUE(frame.resizable);
    EXPECT_FALSE(frame.utility);

    DecorationHints hidden = decoration_hints(0x86C80000u, 0);
    EXPECT_EQ(hidden.decorations, DECOR_BORDER | DECOR_TITLE | DECOR_MENU);
    EXPECT_EQ(hidden.functions, FUNC_MOVE | FUNC_CLOSE);
    EXPECT_FALSE(hidden.resizable);

    DecorationHints popup = decoration_hints(window_style(STYLE_NONE, BUTTON_NONE), 0);
    EXPECT_EQ(popup.decorations, 0u);
    EXPECT_EQ(popup.functions, 0u);

    EXPECT_TRUE(decoration_hints(0x06800000u, window_extended_style(STYLE_TOOL)).utility);
}

TEST(ShowState, TableCells) {
    using namespace ShowCommand;
    EXPECT_EQ(show_command(1, 0), SHOW);
    EXPECT_EQ(show_command(0, 1), HIDE);
    EXPECT_EQ(show_command(0, 2), MINIMIZE);
    EXPECT_EQ(show_command(0, 3), MAXIMIZE);
    EXPECT_EQ(show_command(1, 2), SHOW_MINIMIZED_NO_ACTIVATE);
    EXPECT_EQ(show_command(1, 3), SHOW_MINIMIZED_NO_ACTIVATE);
    EXPECT_EQ(show_command(2, 0), RESTORE);
    EXPECT_EQ(show_command(2, 3), MAXIMIZE);
    EXPECT_EQ(show_command(3, 1), RESTORE);
    EXPECT_EQ(show_command(3, 2), MINIMIZE);
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(show_command(s, s), ALREADY_CURRENT);
        EXPECT_EQ(show_command(s, 4), NOT_IMPLEMENTED);
        EXPECT_EQ(show_command(4, s), NOT_IMPLEMENTED);
    }
    // Out of range is never read from outside the table.
    EXPECT_EQ(show_command(-1, 0), NOT_IMPLEMENTED);
    EXPECT_EQ(show_command(0, 7), NOT_IMPLEMENTED);
}

class FrameBookkeeping : public CheckedTest {};

TEST_F(FrameBookkeeping, SetStateChecksAndAlwaysStoresTheRequest) {
    Frame::FrameBase frame{Frame::FrameBase::Detached{}};
    EXPECT_EQ(frame.state, 1);
    frame.set_state(0, 0);
    EXPECT_EQ(frame.state, 0);
    EXPECT_TRUE(checks().empty());

    frame.set_state(0, 0);
    EXPECT_EQ(checks(), std::vector<std::string>{"Implementation error!"});
    clear_checks();

    frame.set_state(4, 0);
    EXPECT_EQ(checks(), std::vector<std::string>{"Not implemented!"});
    EXPECT_EQ(frame.state, 4);
    clear_checks();

    frame.set_state(1, -5);
    EXPECT_EQ(checks(), (std::vector<std::string>{"Blending time must be nonnegative!", "Not implemented!"}));
    EXPECT_EQ(frame.state, 1);
}

TEST_F(FrameBookkeeping, SetSizeReportsNonPositiveSizesAndStoresThem) {
    Frame::FrameBase frame{Frame::FrameBase::Detached{}};
    EXPECT_EQ(frame.size, (Extent{118, 33}));
    EXPECT_EQ(frame.position, (Point{0, 0}));
    frame.set_size(0, 600);
    EXPECT_EQ(checks(), std::vector<std::string>{"Frame size must be positive (got (0,600))!"});
    EXPECT_EQ(frame.size, (Extent{0, 600}));
    clear_checks();
    frame.set_size(1, 1);
    frame.set_position(-20, 30);
    EXPECT_TRUE(checks().empty());
    EXPECT_EQ(frame.position, (Point{-20, 30}));
}
