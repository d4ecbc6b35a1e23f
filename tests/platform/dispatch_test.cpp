#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/events.hpp"
#include "recording_frame.hpp"

using namespace Sarn::Input::Events;

// Every event class reaches the handlers from EventBase down to its own class, and carries
// its type code.
TEST(EventDispatch, GeneralToSpecificForEveryClass) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<EventBase>()> make;
        std::vector<int> slots;
        int type;
    };
    const std::vector<Case> cases = {
        {"FrameResize", [] { return std::make_unique<EventFrameResize>(1, 2); }, {24, 7, 1}, 16384},
        {"FrameMove", [] { return std::make_unique<EventFrameMove>(1, 2); }, {24, 7, 2}, 16384},
        {"FrameMaximize", [] { return std::make_unique<EventFrameMaximize>(); }, {24, 7, 3}, 8192},
        {"FrameMinimize", [] { return std::make_unique<EventFrameMinimize>(); }, {24, 7, 4}, 4096},
        {"FrameClose", [] { return std::make_unique<EventFrameClose>(); }, {24, 7, 5}, 2048},
        {"FrameMenuItem", [] { return std::make_unique<EventFrameMenuItem>(nullptr, nullptr); }, {24, 6}, 1024},
        {"MouseMove", [] { return std::make_unique<EventMouseMove>(1, 2, 3, 4); }, {24, 20, 8}, 512},
        {"MouseScroll", [] { return std::make_unique<EventMouseScroll>(0, 1); }, {24, 20, 9}, 256},
        {"RightUp", [] { return std::make_unique<EventMouseButtonRightUp>(); }, {24, 20, 19, 12, 10}, 128},
        {"RightDown", [] { return std::make_unique<EventMouseButtonRightDown>(); }, {24, 20, 19, 12, 11}, 16},
        {"MiddleUp", [] { return std::make_unique<EventMouseButtonMiddleUp>(); }, {24, 20, 19, 15, 13}, 64},
        {"MiddleDown", [] { return std::make_unique<EventMouseButtonMiddleDown>(); }, {24, 20, 19, 15, 14}, 8},
        {"LeftUp", [] { return std::make_unique<EventMouseButtonLeftUp>(); }, {24, 20, 19, 18, 16}, 32},
        {"LeftDown", [] { return std::make_unique<EventMouseButtonLeftDown>(); }, {24, 20, 19, 18, 17}, 4},
        {"KeyUp", [] { return std::make_unique<EventKeyUp>(65); }, {24, 23, 21}, 2},
        {"KeyDown", [] { return std::make_unique<EventKeyDown>(65); }, {24, 23, 22}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingFrame frame{Sarn::Frame::FrameBase::Detached{}};
        std::unique_ptr<EventBase> event = c.make();
        // Through the base pointer, as the window procedure never knows the concrete class.
        event->dispatch(frame);
        EXPECT_EQ(frame.slots, c.slots);
        EXPECT_EQ(frame.types, std::vector<int>{c.type});
    }
}

// Presenting a frame without a window is skipped; drawing is not.
TEST(EventDispatch, UpdateDrawsOnceWithOrWithoutPresenting) {
    for (const bool swap : {false, true}) {
        RecordingFrame frame{Sarn::Frame::FrameBase::Detached{}};
        frame.update(swap);
        EXPECT_EQ(frame.slots, std::vector<int>{25}) << "swap " << swap;
    }
}

namespace {

// Overrides one handler and leaves the 23 others at their defaults.
class LeftDownCounter : public Sarn::Frame::FrameBase {
public:
    using Sarn::Frame::FrameBase::FrameBase;
    using Sarn::Frame::FrameBase::handle_event;
    void handle_event(EventMouseButtonLeftDown&) override { ++presses; }
    int presses = 0;
};

}  // namespace

// The defaults of the general handlers pass an event on to the specific one, and events of
// other classes, going through defaults only, reach it never.
TEST(EventDispatch, DefaultHandlersPassEventsOnToTheOverriddenOne) {
    LeftDownCounter frame{Sarn::Frame::FrameBase::Detached{}};
    EventMouseButtonLeftDown down;
    down.dispatch(frame);
    EXPECT_EQ(frame.presses, 1);

    EventMouseButtonLeftUp up;
    EventMouseButtonRightDown right;
    EventKeyDown key(65);
    EventFrameMenuItem item(nullptr, nullptr);
    for (EventBase* event : std::initializer_list<EventBase*>{&up, &right, &key, &item}) event->dispatch(frame);
    EXPECT_EQ(frame.presses, 1);
}
