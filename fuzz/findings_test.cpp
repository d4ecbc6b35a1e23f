// What the fuzzers found, each as a named case. A case whose fix is still outstanding carries
// the DISABLED_ prefix (run it with --gtest_also_run_disabled_tests) until the fix lands.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/context.hpp"
#include "platform/events.hpp"
#include "platform/frame_base.hpp"
#include "platform/message.hpp"
#include "platform/window_procedure.hpp"
#include "support/check_recorder.hpp"

namespace {

using Sarn::Message;
using Sarn::MessageKind;

// Version numbers longer than an int overflowed the digit-by-digit sum (undefined behaviour;
// in practice a negative minor version); they saturate now. fuzz_version found "2.[" followed by bytes 0xfd;
// plain digits show the same.
TEST(FuzzFindings, VersionNumbersTooLongForAnIntStayNonNegative) {
    CheckRecorder recorder;
    for (const char* text : {"4.2147483648 Mesa", "4.99999999999", "99999999999.6"}) {
        int major = -1, minor = -1, release = -1;
        Sarn::Context::parse_version(text, major, minor, release);
        EXPECT_GE(major, 0) << text;
        EXPECT_GE(minor, 0) << text;
    }
}

// Records what the EventBase overload sees of the moves and the wheel.
class AmountFrame : public Sarn::Frame::FrameBase {
public:
    AmountFrame() : FrameBase(Detached{}) {}
    using FrameBase::handle_event;
    void handle_event(Sarn::Input::Events::EventBase&) override {
        deltas.push_back(input->mouse_delta);
        scrolls.push_back(input->scroll);
    }
    std::vector<Sarn::Point> deltas, scrolls;
};

// The record holds any 32-bit coordinate and wheel amount, but the delta of two far-apart
// positions and the wheel amount times 120 overflowed (undefined behaviour; in practice the
// sign flips, and the demo orbits and zooms the wrong way). Handlers rely on the sign only,
// which saturating keeps.
TEST(FuzzFindings, FarMovesAndLargeWheelAmountsKeepTheirSign) {
    AmountFrame frame;
    Message m;
    m.kind = MessageKind::MouseMove;
    m.x = -2000000000;
    m.y = 2000000000;
    Sarn::handle_message(frame, m);
    m.x = 2000000000;
    m.y = -2000000000;
    Sarn::handle_message(frame, m);
    ASSERT_EQ(frame.deltas.size(), 2u);
    EXPECT_GT(frame.deltas[1].x, 0);
    EXPECT_LT(frame.deltas[1].y, 0);

    frame.scrolls.clear();
    Message wheel;
    wheel.kind = MessageKind::Wheel;
    wheel.wheel = 20000000;
    Sarn::handle_message(frame, wheel);
    wheel.kind = MessageKind::HorizontalWheel;
    wheel.wheel = -20000000;
    Sarn::handle_message(frame, wheel);
    ASSERT_EQ(frame.scrolls.size(), 2u);
    EXPECT_GT(frame.scrolls[0].y, 0);
    EXPECT_LT(frame.scrolls[1].x, 0);
}

}  // namespace
