#include "platform/events.hpp"

#include "platform/frame_base.hpp"

namespace Sarn::Input::Events {

void EventBase::dispatch(Frame::FrameBase& frame) { frame.handle_event(*this); }

void EventKeyBase::dispatch(Frame::FrameBase& frame) {
    EventBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventKeyDown::dispatch(Frame::FrameBase& frame) {
    EventKeyBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventKeyUp::dispatch(Frame::FrameBase& frame) {
    EventKeyBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventMouseBase::dispatch(Frame::FrameBase& frame) {
    EventBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventMouseMove::dispatch(Frame::FrameBase& frame) {
    EventMouseBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventMouseScroll::dispatch(Frame::FrameBase& frame) {
    EventMouseBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventMouseButtonBase::dispatch(Frame::FrameBase& frame) {
    EventMouseBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventMouseButtonLeftBase::dispatch(Frame::FrameBase& frame) {
    EventMouseButtonBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventMouseButtonLeftDown::dispatch(Frame::FrameBase& frame) {
    EventMouseButtonLeftBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventMouseButtonLeftUp::dispatch(Frame::FrameBase& frame) {
    EventMouseButtonLeftBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventMouseButtonMiddleBase::dispatch(Frame::FrameBase& frame) {
    EventMouseButtonBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventMouseButtonMiddleDown::dispatch(Frame::FrameBase& frame) {
    EventMouseButtonMiddleBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventMouseButtonMiddleUp::dispatch(Frame::FrameBase& frame) {
    EventMouseButtonMiddleBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventMouseButtonRightBase::dispatch(Frame::FrameBase& frame) {
    EventMouseButtonBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventMouseButtonRightDown::dispatch(Frame::FrameBase& frame) {
    EventMouseButtonRightBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventMouseButtonRightUp::dispatch(Frame::FrameBase& frame) {
    EventMouseButtonRightBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventFrameBase::dispatch(Frame::FrameBase& frame) {
    EventBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventFrameClose::dispatch(Frame::FrameBase& frame) {
    EventFrameBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventFrameMinimize::dispatch(Frame::FrameBase& frame) {
    EventFrameBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventFrameMaximize::dispatch(Frame::FrameBase& frame) {
    EventFrameBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventFrameMove::dispatch(Frame::FrameBase& frame) {
    EventFrameBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventFrameResize::dispatch(Frame::FrameBase& frame) {
    EventFrameBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventFrameFocus::dispatch(Frame::FrameBase& frame) {
    EventFrameBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventCharacter::dispatch(Frame::FrameBase& frame) {
    EventBase::dispatch(frame);
    frame.handle_event(*this);
}

void EventFrameMenuItem::dispatch(Frame::FrameBase& frame) {
    EventBase::dispatch(frame);
    frame.handle_event(*this);
}

}  // namespace Sarn::Input::Events
