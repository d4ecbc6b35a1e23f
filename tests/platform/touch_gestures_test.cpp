// Touches on the canvas become the mouse's messages: each case is a sequence of touch events
// and, for every event, the messages written out by hand from the gesture rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/touch_gestures.hpp"

using Sarn::Message;
using Sarn::MessageKind;
using Phase = Sarn::TouchGestures::Phase;

namespace {

std::string text_of(const Message& m) {
    switch (m.kind) {
        case MessageKind::MouseMove: return "move " + std::to_string(m.x) + " " + std::to_string(m.y);
        case MessageKind::LeftDown: return "left down";
        case MessageKind::LeftUp: return "left up";
        case MessageKind::RightDown: return "right down";
        case MessageKind::RightUp: return "right up";
        case MessageKind::Wheel: return "wheel " + std::to_string(m.wheel);
        default: return "other";
    }
}

struct Touch {
    Phase phase;
    int id, x, y;
    std::vector<std::string> expected;
};

struct GestureCase {
    const char* name;
    std::vector<Touch> touches;
};

const std::vector<std::string> NOTHING;

const GestureCase CASES[] = {
    {"one finger presses the left button where it landed once it moves, and drags",
     {{Phase::Down, 1, 10, 20, NOTHING},
      {Phase::Move, 1, 30, 40, {"move 10 20", "left down", "move 30 40"}},
      {Phase::Up, 1, 31, 41, {"move 31 41", "left up"}}}},
    {"a finger lifted without moving is a click",
     {{Phase::Down, 1, 5, 6, NOTHING}, {Phase::Up, 1, 5, 6, {"move 5 6", "left down", "left up"}}}},
    {"a second finger before the first moves orbits at the midpoint, without a press; the pair is "
     "spent once one lifts",
     {{Phase::Down, 1, 0, 0, NOTHING},
      {Phase::Down, 2, 100, 0, {"move 50 0", "right down"}},
      {Phase::Move, 2, 100, 20, {"move 50 10"}},
      {Phase::Up, 2, 100, 20, {"right up"}},
      {Phase::Move, 1, 5, 5, NOTHING},
      {Phase::Up, 1, 5, 5, NOTHING},
      {Phase::Down, 3, 7, 8, NOTHING},
      {Phase::Move, 3, 9, 9, {"move 7 8", "left down", "move 9 9"}}}},
    {"a second finger during a drag ends it",
     {{Phase::Down, 1, 0, 0, NOTHING},
      {Phase::Move, 1, 10, 0, {"move 0 0", "left down", "move 10 0"}},
      {Phase::Down, 2, 30, 0, {"left up", "move 20 0", "right down"}}}},
    // Spread 100 -> 125 is 1.25 = (1/0.9)^2.12: two notches in. 123.46 (after those) -> 50 is
    // 0.405 = 0.9^8.6: eight notches out.
    {"spreading and pinching turn the wheel one notch per zoom step",
     {{Phase::Down, 1, 0, 0, NOTHING},
      {Phase::Down, 2, 100, 0, {"move 50 0", "right down"}},
      {Phase::Move, 2, 125, 0, {"move 63 0", "wheel 120", "wheel 120"}},
      {Phase::Move, 2, 50, 0,
       {"move 25 0", "wheel -120", "wheel -120", "wheel -120", "wheel -120", "wheel -120", "wheel -120",
        "wheel -120", "wheel -120"}}}},
    {"a third finger and unknown fingers do nothing",
     {{Phase::Down, 1, 0, 0, NOTHING},
      {Phase::Down, 2, 10, 0, {"move 5 0", "right down"}},
      {Phase::Down, 3, 50, 50, NOTHING},
      {Phase::Move, 3, 60, 60, NOTHING},
      {Phase::Up, 9, 0, 0, NOTHING},
      {Phase::Down, 1, 0, 0, NOTHING}}},
    {"fingers that meet give no zoom and no division by zero",
     {{Phase::Down, 1, 0, 0, NOTHING},
      {Phase::Down, 2, 0, 0, {"move 0 0", "right down"}},
      {Phase::Move, 2, 40, 0, {"move 20 0"}}}},
};

}  // namespace

TEST(TouchGesturesTest, TouchesBecomeMouseMessages) {
    for (const GestureCase& c : CASES) {
        SCOPED_TRACE(c.name);
        Sarn::TouchGestures gestures;
        int step = 0;
        for (const Touch& t : c.touches) {
            SCOPED_TRACE("touch " + std::to_string(step++));
            std::vector<std::string> got;
            for (const Message& m : gestures.touch(t.phase, t.id, t.x, t.y)) got.push_back(text_of(m));
            EXPECT_EQ(got, t.expected);
        }
    }
}
