#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/events.hpp"
#include "platform/frame_base.hpp"

// A frame that overrides all 25 handlers and draw, recording the slot number of every call in
// order, the fields of the last event of each kind, and running an optional observer inside
// each handler (to look at the input record while the event is being dispatched).
class RecordingFrame : public Sarn::Frame::FrameBase {
public:
    using Sarn::Frame::FrameBase::FrameBase;
    using Sarn::Frame::FrameBase::handle_event;

    // Slots in the frame's virtual-table order: 1..24 the handlers, 25 draw.
    void handle_event(Sarn::Input::Events::EventFrameResize& e) override { resized = {e.width, e.height}; hit(1); }
    void handle_event(Sarn::Input::Events::EventFrameMove& e) override { moved = {e.x, e.y}; hit(2); }
    void handle_event(Sarn::Input::Events::EventFrameMaximize&) override { hit(3); }
    void handle_event(Sarn::Input::Events::EventFrameMinimize&) override { hit(4); }
    void handle_event(Sarn::Input::Events::EventFrameClose&) override { hit(5); }
    void handle_event(Sarn::Input::Events::EventFrameMenuItem& e) override { menu = {e.first, e.second}; hit(6); }
    void handle_event(Sarn::Input::Events::EventFrameBase&) override { hit(7); }
    void handle_event(Sarn::Input::Events::EventMouseMove& e) override { mouse = {e.x, e.y, e.dx, e.dy}; hit(8); }
    void handle_event(Sarn::Input::Events::EventMouseScroll& e) override { scroll = {e.dx, e.dy}; hit(9); }
    void handle_event(Sarn::Input::Events::EventMouseButtonRightUp&) override { hit(10); }
    void handle_event(Sarn::Input::Events::EventMouseButtonRightDown&) override { hit(11); }
    void handle_event(Sarn::Input::Events::EventMouseButtonRightBase&) override { hit(12); }
    void handle_event(Sarn::Input::Events::EventMouseButtonMiddleUp&) override { hit(13); }
    void handle_event(Sarn::Input::Events::EventMouseButtonMiddleDown&) override { hit(14); }
    void handle_event(Sarn::Input::Events::EventMouseButtonMiddleBase&) override { hit(15); }
    void handle_event(Sarn::Input::Events::EventMouseButtonLeftUp&) override { hit(16); }
    void handle_event(Sarn::Input::Events::EventMouseButtonLeftDown&) override { hit(17); }
    void handle_event(Sarn::Input::Events::EventMouseButtonLeftBase&) override { hit(18); }
    void handle_event(Sarn::Input::Events::EventMouseButtonBase&) override { hit(19); }
    void handle_event(Sarn::Input::Events::EventMouseBase&) override { hit(20); }
    void handle_event(Sarn::Input::Events::EventKeyUp& e) override { key = e.key; hit(21); }
    void handle_event(Sarn::Input::Events::EventKeyDown& e) override { key = e.key; hit(22); }
    void handle_event(Sarn::Input::Events::EventKeyBase&) override { hit(23); }
    void handle_event(Sarn::Input::Events::EventBase& e) override { types.push_back(e.type); hit(24); }
    void draw() override { hit(25); }
    // Outside the numbered slots: typed text, with the key last reported down at that moment.
    void handle_event(Sarn::Input::Events::EventCharacter& e) override {
        typed.push_back({static_cast<int>(e.code_point), key});
    }
    void handle_event(Sarn::Input::Events::EventFrameFocus& e) override { focus.push_back(e.gained); }

    std::vector<int> slots;
    std::vector<int> types;  // `type` of each event as seen by the EventBase handler
    std::function<void(int slot)> observer;

    std::vector<int> resized, moved, mouse, scroll;
    std::vector<void*> menu;
    int key = -1;
    std::vector<std::pair<int, int>> typed;  // code point, key code of the last key event
    std::vector<bool> focus;

private:
    void hit(int slot) {
        slots.push_back(slot);
        if (observer) observer(slot);
    }
};
