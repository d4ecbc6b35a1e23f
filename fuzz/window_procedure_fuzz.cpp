// The window procedure fed with arbitrary runs of messages for a frame without a native window
// (no X server). A model of the input record follows every message; a recording frame checks
// the dispatch chain and what each handler sees against it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "byte_reader.hpp"
#include "platform/events.hpp"
#include "platform/frame_base.hpp"
#include "platform/message.hpp"
#include "platform/window_procedure.hpp"

namespace {

using namespace Sarn::Input::Events;
using Sarn::Extent;
using Sarn::Message;
using Sarn::MessageKind;
using Sarn::Point;

constexpr unsigned long FRAME_WINDOW = 0x2a00001;
constexpr unsigned long OTHER_WINDOW = 0x2a00002;
constexpr int KIND_COUNT = static_cast<int>(MessageKind::FocusLost) + 1;

// What the frame's input record and geometry should hold.
struct Model {
    bool left = false, middle = false, right = false;
    Point previous{-1, -1};
    Point position{0, 0};
    std::map<std::int32_t, bool> keys;
    Extent size;
    Point origin;
};

// What a handler saw: the slot, and at the EventBase overload the whole record.
struct Seen {
    int slot;
    Sarn::Input::InputState input;
    Extent size;
    Point origin;
    void* menu_first = nullptr;
    void* menu_second = nullptr;
};

class RecordingFrame : public Sarn::Frame::FrameBase {
public:
    RecordingFrame() : FrameBase(Detached{}) {}
    using FrameBase::handle_event;

    void handle_event(EventFrameResize&) override { hit(1); }
    void handle_event(EventFrameMove&) override { hit(2); }
    void handle_event(EventFrameMaximize&) override { hit(3); }
    void handle_event(EventFrameMinimize&) override { hit(4); }
    void handle_event(EventFrameClose&) override { hit(5); }
    void handle_event(EventFrameMenuItem& e) override {
        hit(6);
        seen.back().menu_first = e.first;
        seen.back().menu_second = e.second;
    }
    void handle_event(EventFrameBase&) override { hit(7); }
    void handle_event(EventMouseMove& e) override {
        hit(8);
        FUZZ_EXPECT(e.x == input->mouse_position.x && e.y == input->mouse_position.y);
        FUZZ_EXPECT(e.dx == input->mouse_delta.x && e.dy == input->mouse_delta.y);
    }
    void handle_event(EventMouseScroll& e) override {
        hit(9);
        FUZZ_EXPECT(e.dx == input->scroll.x && e.dy == input->scroll.y);
    }
    void handle_event(EventMouseButtonRightUp&) override { hit(10); }
    void handle_event(EventMouseButtonRightDown&) override { hit(11); }
    void handle_event(EventMouseButtonRightBase&) override { hit(12); }
    void handle_event(EventMouseButtonMiddleUp&) override { hit(13); }
    void handle_event(EventMouseButtonMiddleDown&) override { hit(14); }
    void handle_event(EventMouseButtonMiddleBase&) override { hit(15); }
    void handle_event(EventMouseButtonLeftUp&) override { hit(16); }
    void handle_event(EventMouseButtonLeftDown&) override { hit(17); }
    void handle_event(EventMouseButtonLeftBase&) override { hit(18); }
    void handle_event(EventMouseButtonBase&) override { hit(19); }
    void handle_event(EventMouseBase&) override { hit(20); }
    void handle_event(EventKeyUp& e) override {
        hit(21);
        FUZZ_EXPECT(!input->is_key_down(e.key));
    }
    void handle_event(EventKeyDown& e) override {
        hit(22);
        FUZZ_EXPECT(input->is_key_down(e.key));
    }
    void handle_event(EventKeyBase&) override { hit(23); }
    void handle_event(EventBase&) override { hit(24); }

    std::vector<Seen> seen;

private:
    void hit(int slot) { seen.push_back(Seen{slot, *input, size, position}); }
};

// The overloads one event reaches, most general first.
const std::vector<int>& chain_of(MessageKind kind) {
    static const std::map<MessageKind, std::vector<int>> chains = {
        {MessageKind::Move, {24, 7, 2}},
        {MessageKind::Close, {24, 7, 5}},
        {MessageKind::KeyDown, {24, 23, 22}},
        {MessageKind::KeyUp, {24, 23, 21}},
        {MessageKind::Command, {24, 6}},
        {MessageKind::MouseMove, {24, 20, 8}},
        {MessageKind::LeftDown, {24, 20, 19, 18, 17}},
        {MessageKind::LeftUp, {24, 20, 19, 18, 16}},
        {MessageKind::RightDown, {24, 20, 19, 12, 11}},
        {MessageKind::RightUp, {24, 20, 19, 12, 10}},
        {MessageKind::MiddleDown, {24, 20, 19, 15, 14}},
        {MessageKind::MiddleUp, {24, 20, 19, 15, 13}},
        {MessageKind::Wheel, {24, 20, 9}},
        {MessageKind::HorizontalWheel, {24, 20, 9}},
        // Typed text and focus reach overloads this frame leaves to FrameBase.
        {MessageKind::Character, {24}},
        {MessageKind::FocusGained, {24, 7}},
        {MessageKind::FocusLost, {24, 7}},
    };
    return chains.at(kind);
}

// Handlers only look at signs, so a reported amount must keep the sign of what the window
// system said, whatever its size.
int sign(std::int64_t v) { return (v > 0) - (v < 0); }

void expect_amount(std::int32_t reported, std::int64_t exact) {
    if (exact >= INT32_MIN && exact <= INT32_MAX)
        FUZZ_EXPECT(reported == exact);
    else
        FUZZ_EXPECT(sign(reported) == sign(exact));
}

void expect_record(const Seen& seen, const Model& model) {
    FUZZ_EXPECT(seen.input.mouse_left == model.left);
    FUZZ_EXPECT(seen.input.mouse_middle == model.middle);
    FUZZ_EXPECT(seen.input.mouse_right == model.right);
    FUZZ_EXPECT(seen.input.mouse_previous == model.previous);
    FUZZ_EXPECT(seen.input.mouse_position == model.position);
    FUZZ_EXPECT(seen.input.keys == model.keys);
    FUZZ_EXPECT(seen.size == model.size);
    FUZZ_EXPECT(seen.origin == model.origin);
}

// Half the messages carry values a window system reports (16-bit coordinates, wheel notches
// of 120); the other half any 32-bit value the record can hold.
std::int32_t field(ByteReader& in, bool wide) {
    return wide ? in.take<std::int32_t>() : in.take<std::int16_t>();
}

Message read_message(ByteReader& in) {
    const auto selector = in.take<std::uint8_t>();
    Message m;
    m.window = (selector & 0x80) ? OTHER_WINDOW : FRAME_WINDOW;
    const bool wide = (selector & 0x40) != 0;
    // A few codes past the last kind: the procedure must refuse them.
    m.kind = static_cast<MessageKind>((selector & 0x3f) % (KIND_COUNT + 2));
    switch (m.kind) {
        case MessageKind::Move:
        case MessageKind::MouseMove:
            m.x = field(in, wide);
            m.y = field(in, wide);
            break;
        case MessageKind::Size:
            m.width = field(in, wide);
            m.height = field(in, wide);
            m.size_kind = static_cast<std::int32_t>(in.in_range(-2, 6));
            break;
        case MessageKind::KeyDown:
        case MessageKind::KeyUp:
            m.key = wide ? in.take<std::int32_t>() : in.take<std::uint8_t>();
            break;
        case MessageKind::Command:
            m.command = field(in, wide);
            break;
        case MessageKind::Wheel:
        case MessageKind::HorizontalWheel:
            m.wheel = wide ? in.take<std::int32_t>() : 120 * static_cast<std::int32_t>(in.in_range(-3, 3));
            break;
        case MessageKind::Character:
            m.character = in.take<std::uint32_t>();
            break;
        default:
            break;
    }
    return m;
}

// Applies one message to the model and checks what the frame saw while it was dispatched.
void check_message(const Message& m, RecordingFrame& frame, Model& model, bool handled) {
    std::vector<int> expected_slots;
    std::vector<Model> expected_records;  // one per dispatched event
    const bool ours = m.window == FRAME_WINDOW && static_cast<int>(m.kind) < KIND_COUNT;
    FUZZ_EXPECT(handled == ours);
    const auto event = [&](const std::vector<int>& chain) {
        expected_slots.insert(expected_slots.end(), chain.begin(), chain.end());
        expected_records.push_back(model);
    };
    if (ours) {
        switch (m.kind) {
            case MessageKind::Size:
                if (m.size_kind < 0 || m.size_kind > 4) break;
                // The minimise or maximise event still sees the old size.
                if (m.size_kind == 1) event({24, 7, 4});
                if (m.size_kind >= 2) event({24, 7, 3});
                model.size = Extent{m.width, m.height};
                event({24, 7, 1});
                break;
            case MessageKind::Move:
                model.origin = Point{m.x, m.y};
                event(chain_of(m.kind));
                break;
            case MessageKind::KeyDown:
            case MessageKind::KeyUp:
                model.keys[m.key] = m.kind == MessageKind::KeyDown;
                event(chain_of(m.kind));
                break;
            case MessageKind::MouseMove:
                model.previous = model.position;
                model.position = Point{m.x, m.y};
                event(chain_of(m.kind));
                break;
            case MessageKind::LeftDown: model.left = true; event(chain_of(m.kind)); break;
            case MessageKind::LeftUp: model.left = false; event(chain_of(m.kind)); break;
            case MessageKind::RightDown: model.right = true; event(chain_of(m.kind)); break;
            case MessageKind::RightUp: model.right = false; event(chain_of(m.kind)); break;
            case MessageKind::MiddleDown: model.middle = true; event(chain_of(m.kind)); break;
            case MessageKind::MiddleUp: model.middle = false; event(chain_of(m.kind)); break;
            default: event(chain_of(m.kind)); break;
        }
    }

    std::vector<int> slots;
    for (const Seen& s : frame.seen) slots.push_back(s.slot);
    FUZZ_EXPECT(slots == expected_slots);

    std::size_t event_index = 0;
    for (const Seen& s : frame.seen) {
        if (s.slot == 24) expect_record(s, expected_records[event_index++]);
        // The amounts of a move or a scroll exist only while that event is dispatched.
        const bool moving = m.kind == MessageKind::MouseMove;
        const bool scrolling = m.kind == MessageKind::Wheel || m.kind == MessageKind::HorizontalWheel;
        if (moving) {
            expect_amount(s.input.mouse_delta.x, std::int64_t{m.x} - model.previous.x);
            expect_amount(s.input.mouse_delta.y, std::int64_t{m.y} - model.previous.y);
        } else {
            FUZZ_EXPECT(s.input.mouse_delta == (Point{0, 0}));
        }
        if (scrolling) {
            const std::int64_t amount = std::int64_t{m.wheel} * 120;
            const bool vertical = m.kind == MessageKind::Wheel;
            expect_amount(vertical ? s.input.scroll.y : s.input.scroll.x, amount);
            FUZZ_EXPECT((vertical ? s.input.scroll.x : s.input.scroll.y) == 0);
        } else {
            FUZZ_EXPECT(s.input.scroll == (Point{0, 0}));
        }
        // Nothing ever puts a menu entry in: a command finds two nulls.
        if (s.slot == 6) FUZZ_EXPECT(s.menu_first == nullptr && s.menu_second == nullptr);
    }

    // After the message, the record is the model's and the transient amounts are gone.
    const Seen after{0, *frame.input, frame.size, frame.position};
    expect_record(after, model);
    FUZZ_EXPECT(after.input.mouse_delta == (Point{0, 0}));
    FUZZ_EXPECT(after.input.scroll == (Point{0, 0}));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Fresh library tables and frame for every input, so an input replays alone.
    Sarn::init();
    auto* frame = new RecordingFrame();
    (*Sarn::frame_registry)[FRAME_WINDOW] = frame;
    Model model;
    model.size = frame->size;
    model.origin = frame->position;

    ByteReader in(data, size);
    while (!in.empty()) {
        const Message m = read_message(in);
        frame->seen.clear();
        const bool handled = Sarn::window_procedure(m);
        check_message(m, *frame, model, handled);
    }

    Sarn::frame_registry->erase(FRAME_WINDOW);
    delete frame;
    Sarn::deinit();
    return 0;
}
