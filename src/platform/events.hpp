#pragma once

#include <cstdint>

namespace Sarn {

namespace Frame {
class FrameBase;
}

namespace Input::Events {

// Every event reaches the frame's handle_event overloads from the most general class to its
// own: dispatch first runs the base class's dispatch, then the overload for its own class.
// Events live on the window procedure's stack while they are dispatched; handlers must not
// keep references to them. `type` is informational only.
class EventBase {
public:
    explicit EventBase(std::int32_t event_type) : type(event_type) {}
    virtual ~EventBase() = default;
    virtual void dispatch(Frame::FrameBase& frame);

    std::int32_t type;
};

class EventKeyBase : public EventBase {
public:
    EventKeyBase(std::int32_t event_type, std::int32_t key_code) : EventBase(event_type), key(key_code) {}
    void dispatch(Frame::FrameBase& frame) override;

    std::int32_t key;
};

class EventKeyDown : public EventKeyBase {
public:
    explicit EventKeyDown(std::int32_t key_code) : EventKeyBase(1, key_code) {}
    void dispatch(Frame::FrameBase& frame) override;
};

class EventKeyUp : public EventKeyBase {
public:
    explicit EventKeyUp(std::int32_t key_code) : EventKeyBase(2, key_code) {}
    void dispatch(Frame::FrameBase& frame) override;
};

class EventMouseBase : public EventBase {
public:
    explicit EventMouseBase(std::int32_t event_type) : EventBase(event_type) {}
    void dispatch(Frame::FrameBase& frame) override;
};

class EventMouseMove : public EventMouseBase {
public:
    EventMouseMove(std::int32_t x_, std::int32_t y_, std::int32_t dx_, std::int32_t dy_)
        : EventMouseBase(512), x(x_), y(y_), dx(dx_), dy(dy_) {}
    void dispatch(Frame::FrameBase& frame) override;

    std::int32_t x, y, dx, dy;
};

class EventMouseScroll : public EventMouseBase {
public:
    EventMouseScroll(std::int32_t dx_, std::int32_t dy_) : EventMouseBase(256), dx(dx_), dy(dy_) {}
    void dispatch(Frame::FrameBase& frame) override;

    std::int32_t dx;  // horizontal
    std::int32_t dy;  // vertical
};

class EventMouseButtonBase : public EventMouseBase {
public:
    explicit EventMouseButtonBase(std::int32_t event_type) : EventMouseBase(event_type) {}
    void dispatch(Frame::FrameBase& frame) override;
};

class EventMouseButtonLeftBase : public EventMouseButtonBase {
public:
    explicit EventMouseButtonLeftBase(std::int32_t event_type) : EventMouseButtonBase(event_type) {}
    void dispatch(Frame::FrameBase& frame) override;
};

class EventMouseButtonLeftDown : public EventMouseButtonLeftBase {
public:
    EventMouseButtonLeftDown() : EventMouseButtonLeftBase(4) {}
    void dispatch(Frame::FrameBase& frame) override;
};

class EventMouseButtonLeftUp : public EventMouseButtonLeftBase {
public:
    EventMouseButtonLeftUp() : EventMouseButtonLeftBase(32) {}
    void dispatch(Frame::FrameBase& frame) override;
};

class EventMouseButtonMiddleBase : public EventMouseButtonBase {
public:
    explicit EventMouseButtonMiddleBase(std::int32_t event_type) : EventMouseButtonBase(event_type) {}
    void dispatch(Frame::FrameBase& frame) override;
};

class EventMouseButtonMiddleDown : public EventMouseButtonMiddleBase {
public:
    EventMouseButtonMiddleDown() : EventMouseButtonMiddleBase(8) {}
    void dispatch(Frame::FrameBase& frame) override;
};

class EventMouseButtonMiddleUp : public EventMouseButtonMiddleBase {
public:
    EventMouseButtonMiddleUp() : EventMouseButtonMiddleBase(64) {}
    void dispatch(Frame::FrameBase& frame) override;
};

class EventMouseButtonRightBase : public EventMouseButtonBase {
public:
    explicit EventMouseButtonRightBase(std::int32_t event_type) : EventMouseButtonBase(event_type) {}
    void dispatch(Frame::FrameBase& frame) override;
};

class EventMouseButtonRightDown : public EventMouseButtonRightBase {
public:
    EventMouseButtonRightDown() : EventMouseButtonRightBase(16) {}
    void dispatch(Frame::FrameBase& frame) override;
};

class EventMouseButtonRightUp : public EventMouseButtonRightBase {
public:
    EventMouseButtonRightUp() : EventMouseButtonRightBase(128) {}
    void dispatch(Frame::FrameBase& frame) override;
};

class EventFrameBase : public EventBase {
public:
    explicit EventFrameBase(std::int32_t event_type) : EventBase(event_type) {}
    void dispatch(Frame::FrameBase& frame) override;
};

class EventFrameClose : public EventFrameBase {
public:
    EventFrameClose() : EventFrameBase(2048) {}
    void dispatch(Frame::FrameBase& frame) override;
};

class EventFrameMinimize : public EventFrameBase {
public:
    EventFrameMinimize() : EventFrameBase(4096) {}
    void dispatch(Frame::FrameBase& frame) override;
};

class EventFrameMaximize : public EventFrameBase {
public:
    EventFrameMaximize() : EventFrameBase(8192) {}
    void dispatch(Frame::FrameBase& frame) override;
};

class EventFrameMove : public EventFrameBase {
public:
    EventFrameMove(std::int32_t x_, std::int32_t y_) : EventFrameBase(16384), x(x_), y(y_) {}
    void dispatch(Frame::FrameBase& frame) override;

    std::int32_t x, y;  // new client origin
};

class EventFrameResize : public EventFrameBase {
public:
    EventFrameResize(std::int32_t width_, std::int32_t height_)
        : EventFrameBase(16384), width(width_), height(height_) {}
    void dispatch(Frame::FrameBase& frame) override;

    std::int32_t width, height;  // new client size
};

// The keyboard focus arriving at or leaving the window.
class EventFrameFocus : public EventFrameBase {
public:
    explicit EventFrameFocus(bool gained_) : EventFrameBase(32768), gained(gained_) {}
    void dispatch(Frame::FrameBase& frame) override;

    bool gained;
};

// Text typed on the keyboard, one Unicode code point per event, sent after the key-down event
// of the key that typed it. Derives from EventBase directly, so key handlers never see it.
class EventCharacter : public EventBase {
public:
    explicit EventCharacter(std::uint32_t code_point_) : EventBase(65536), code_point(code_point_) {}
    void dispatch(Frame::FrameBase& frame) override;

    std::uint32_t code_point;
};

// A menu command; derives from EventBase directly, not from EventFrameBase.
class EventFrameMenuItem : public EventBase {
public:
    EventFrameMenuItem(void* first_, void* second_) : EventBase(1024), first(first_), second(second_) {}
    void dispatch(Frame::FrameBase& frame) override;

    void* first;   // the two values of the menu-item table entry
    void* second;
};

}  // namespace Input::Events
}  // namespace Sarn
