#include <gtest/gtest.h>

#include "platform/frame_base.hpp"
#include "platform/window_procedure.hpp"
#include "recording_frame.hpp"

using namespace Sarn;

namespace {

Message message(MessageKind kind) {
    Message m;
    m.kind = kind;
    return m;
}

Message size_message(std::int32_t width, std::int32_t height, std::int32_t kind) {
    Message m = message(MessageKind::Size);
    m.width = width;
    m.height = height;
    m.size_kind = kind;
    return m;
}

Message point_message(MessageKind kind, std::int32_t x, std::int32_t y) {
    Message m = message(kind);
    m.x = x;
    m.y = y;
    return m;
}

}  // namespace

// The window procedure's table on a frame without a native window.
class WindowProcedure : public testing::Test {
protected:
    RecordingFrame frame{Frame::FrameBase::Detached{}};
    Input::InputState& input = *frame.input;
};

TEST_F(WindowProcedure, MoveStoresTheOriginAndDispatches) {
    EXPECT_TRUE(handle_message(frame, point_message(MessageKind::Move, -8, 300)));
    EXPECT_EQ(frame.position, (Point{-8, 300}));
    EXPECT_EQ(frame.moved, (std::vector<int>{-8, 300}));
    EXPECT_EQ(frame.slots, (std::vector<int>{24, 7, 2}));
}

TEST_F(WindowProcedure, SizeKinds) {
    struct Case {
        std::int32_t kind;
        std::vector<int> slots;
    };
    const Case cases[] = {
        {0, {24, 7, 1}},
        {1, {24, 7, 4, 24, 7, 1}},
        {2, {24, 7, 3, 24, 7, 1}},
        {3, {24, 7, 3, 24, 7, 1}},
        {4, {24, 7, 3, 24, 7, 1}},
        {5, {}},
        {9, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        RecordingFrame fresh{Frame::FrameBase::Detached{}};
        Extent size_seen_by_state_event{-1, -1};
        fresh.observer = [&](int slot) {
            if (slot == 3 || slot == 4) size_seen_by_state_event = fresh.size;
        };
        EXPECT_TRUE(handle_message(fresh, size_message(640, 480, c.kind)));
        EXPECT_EQ(fresh.slots, c.slots);
        if (c.slots.empty()) {
            EXPECT_EQ(fresh.size, (Extent{118, 33}));
            continue;
        }
        EXPECT_EQ(fresh.size, (Extent{640, 480}));
        EXPECT_EQ(fresh.resized, (std::vector<int>{640, 480}));
        // The minimise or maximise handler still sees the old size.
        if (c.kind != 0) {
            EXPECT_EQ(size_seen_by_state_event, (Extent{118, 33}));
        }
    }
}

TEST_F(WindowProcedure, CloseOnlyDispatches) {
    EXPECT_TRUE(handle_message(frame, message(MessageKind::Close)));
    EXPECT_EQ(frame.slots, (std::vector<int>{24, 7, 5}));
}

TEST_F(WindowProcedure, KeysAreHeldInsideTheirHandlersAndKeepTheirEntry) {
    bool escape_down_in_handlers = true;
    frame.observer = [&](int) { escape_down_in_handlers &= input.is_key_down(27); };
    Message down = message(MessageKind::KeyDown);
    down.key = 27;
    handle_message(frame, down);
    EXPECT_TRUE(escape_down_in_handlers);
    EXPECT_EQ(frame.key, 27);
    EXPECT_EQ(frame.slots, (std::vector<int>{24, 23, 22}));
    EXPECT_FALSE(input.is_key_down(83));  // never pressed

    frame.observer = nullptr;
    frame.slots.clear();
    Message up = message(MessageKind::KeyUp);
    up.key = 27;
    handle_message(frame, up);
    EXPECT_FALSE(input.is_key_down(27));
    EXPECT_EQ(input.keys.count(27), 1u);
    EXPECT_EQ(frame.slots, (std::vector<int>{24, 23, 21}));
}

TEST_F(WindowProcedure, ButtonsAreSetBeforeTheirHandlersRun) {
    struct Case {
        MessageKind down, up;
        bool Input::InputState::*flag;
        std::vector<int> down_slots, up_slots;
    };
    const Case cases[] = {
        {MessageKind::LeftDown, MessageKind::LeftUp, &Input::InputState::mouse_left, {24, 20, 19, 18, 17}, {24, 20, 19, 18, 16}},
        {MessageKind::MiddleDown, MessageKind::MiddleUp, &Input::InputState::mouse_middle, {24, 20, 19, 15, 14}, {24, 20, 19, 15, 13}},
        {MessageKind::RightDown, MessageKind::RightUp, &Input::InputState::mouse_right, {24, 20, 19, 12, 11}, {24, 20, 19, 12, 10}},
    };
    for (const Case& c : cases) {
        RecordingFrame fresh{Frame::FrameBase::Detached{}};
        std::vector<bool> held;
        fresh.observer = [&](int) { held.push_back(fresh.input->*c.flag); };
        handle_message(fresh, message(c.down));
        EXPECT_EQ(fresh.slots, c.down_slots);
        EXPECT_EQ(held, std::vector<bool>(5, true));
        fresh.slots.clear();
        held.clear();
        handle_message(fresh, message(c.up));
        EXPECT_EQ(fresh.slots, c.up_slots);
        EXPECT_EQ(held, std::vector<bool>(5, false));
    }
}

TEST_F(WindowProcedure, MouseMoveDeltaLivesOnlyDuringItsEvent) {
    std::vector<Point> deltas;
    frame.observer = [&](int slot) {
        if (slot == 24) deltas.push_back(input.mouse_delta);
    };
    // The first move is measured from (0, 0).
    handle_message(frame, point_message(MessageKind::MouseMove, 10, 10));
    handle_message(frame, point_message(MessageKind::MouseMove, 13, 8));
    EXPECT_EQ(frame.mouse, (std::vector<int>{13, 8, 3, -2}));
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_EQ(deltas[0], (Point{10, 10}));
    EXPECT_EQ(deltas[1], (Point{3, -2}));
    EXPECT_EQ(input.mouse_delta, (Point{0, 0}));
    EXPECT_EQ(input.mouse_previous, (Point{10, 10}));
    EXPECT_EQ(input.mouse_position, (Point{13, 8}));

    // Any other event sees no movement.
    deltas.clear();
    handle_message(frame, message(MessageKind::LeftDown));
    EXPECT_EQ(deltas, std::vector<Point>{(Point{0, 0})});
}

TEST_F(WindowProcedure, WheelNotchesAre14400AndScrollLivesOnlyDuringItsEvent) {
    struct Case {
        MessageKind kind;
        std::int32_t wheel;
        Point amount;
    };
    const Case cases[] = {
        {MessageKind::Wheel, 120, {0, 14400}},
        {MessageKind::Wheel, -120, {0, -14400}},
        {MessageKind::HorizontalWheel, 120, {14400, 0}},
        {MessageKind::HorizontalWheel, -240, {-28800, 0}},
    };
    for (const Case& c : cases) {
        RecordingFrame fresh{Frame::FrameBase::Detached{}};
        Point during{};
        fresh.observer = [&](int slot) {
            if (slot == 24) during = fresh.input->scroll;
        };
        Message m = message(c.kind);
        m.wheel = c.wheel;
        handle_message(fresh, m);
        EXPECT_EQ(during, c.amount);
        EXPECT_EQ(fresh.scroll, (std::vector<int>{c.amount.x, c.amount.y}));
        EXPECT_EQ(fresh.slots, (std::vector<int>{24, 20, 9}));
        EXPECT_EQ(fresh.input->scroll, (Point{0, 0}));
    }
}

TEST_F(WindowProcedure, RoutesThroughTheRegistryAndIgnoresWindowsOfNoFrame) {
    init();
    (*frame_registry)[42] = &frame;

    Message close = message(MessageKind::Close);
    close.window = 42;
    EXPECT_TRUE(window_procedure(close));
    EXPECT_EQ(frame.slots, (std::vector<int>{24, 7, 5}));

    // A window of no frame (the context's hidden window) takes no action.
    frame.slots.clear();
    close.window = 43;
    EXPECT_FALSE(window_procedure(close));
    EXPECT_TRUE(frame.slots.empty());

    // A menu command without an entry dispatches two nulls and leaves an empty entry.
    Message command = message(MessageKind::Command);
    command.window = 42;
    command.command = 7;
    window_procedure(command);
    EXPECT_EQ(frame.menu, (std::vector<void*>{nullptr, nullptr}));
    EXPECT_EQ(menu_items->count(7), 1u);

    frame_registry->clear();
    deinit();
    EXPECT_EQ(frame_registry, nullptr);
    EXPECT_FALSE(window_procedure(close));
}
