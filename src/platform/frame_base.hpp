#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "platform/events.hpp"
#include "platform/flags.hpp"
#include "platform/geometry.hpp"
#include "platform/input_state.hpp"

namespace Sarn {

class NativeWindow;

namespace Frame {

// A top-level window that receives input as events. The application derives from it and
// overrides the handle_event overloads it needs; every event reaches the overloads of its
// classes from EventBase down to its own (see events.hpp). A derived class that overrides
// some overloads should say `using FrameBase::handle_event;` to keep the others visible.
class FrameBase {
public:
    // Marks a frame without a native window: input record and bookkeeping only, registered
    // nowhere. Tests drive the window procedure's logic with it.
    struct Detached {};

    // Builds the native window at once, hidden, 118 x 33 at (0, 0), titled "[default title]",
    // and registers the frame in frame_registry. `parent` may be null.
    FrameBase(FrameBase* parent, const Flags::Style& style, const Flags::Button& buttons);
    explicit FrameBase(Detached);
    virtual ~FrameBase();
    FrameBase(const FrameBase&) = delete;
    FrameBase& operator=(const FrameBase&) = delete;

    virtual void handle_event(Input::Events::EventFrameResize& event);
    virtual void handle_event(Input::Events::EventFrameMove& event);
    virtual void handle_event(Input::Events::EventFrameMaximize& event);
    virtual void handle_event(Input::Events::EventFrameMinimize& event);
    virtual void handle_event(Input::Events::EventFrameClose& event);
    virtual void handle_event(Input::Events::EventFrameMenuItem& event);
    virtual void handle_event(Input::Events::EventFrameFocus& event);
    virtual void handle_event(Input::Events::EventCharacter& event);
    virtual void handle_event(Input::Events::EventFrameBase& event);
    virtual void handle_event(Input::Events::EventMouseMove& event);
    virtual void handle_event(Input::Events::EventMouseScroll& event);
    virtual void handle_event(Input::Events::EventMouseButtonRightUp& event);
    virtual void handle_event(Input::Events::EventMouseButtonRightDown& event);
    virtual void handle_event(Input::Events::EventMouseButtonRightBase& event);
    virtual void handle_event(Input::Events::EventMouseButtonMiddleUp& event);
    virtual void handle_event(Input::Events::EventMouseButtonMiddleDown& event);
    virtual void handle_event(Input::Events::EventMouseButtonMiddleBase& event);
    virtual void handle_event(Input::Events::EventMouseButtonLeftUp& event);
    virtual void handle_event(Input::Events::EventMouseButtonLeftDown& event);
    virtual void handle_event(Input::Events::EventMouseButtonLeftBase& event);
    virtual void handle_event(Input::Events::EventMouseButtonBase& event);
    virtual void handle_event(Input::Events::EventMouseBase& event);
    virtual void handle_event(Input::Events::EventKeyUp& event);
    virtual void handle_event(Input::Events::EventKeyDown& event);
    virtual void handle_event(Input::Events::EventKeyBase& event);
    virtual void handle_event(Input::Events::EventBase& event);
    virtual void draw();

    // Stores the client origin (screen coordinates) and moves the window there; the new
    // geometry comes back as events through the window procedure.
    void set_position(std::int32_t x, std::int32_t y);
    // Stores the client size and resizes the window ("Frame size must be positive (got
    // (%d,%d))!" below 1; the window system gets at least 1).
    void set_size(std::int32_t width, std::int32_t height);
    // Show state 0 shown, 1 hidden, 2 minimised, 3 maximised, 4 unused; with a fade of
    // blend_ms milliseconds when above 0. `state` records what was requested.
    void set_state(std::int32_t new_state, std::int32_t blend_ms);
    // Sets the window title; each byte of `text` is one character.
    void set_title(const std::string& text);
    // Calls draw(), then swap_buffers() when `swap`.
    void update(bool swap);
    // glFinish, then presents the back buffer.
    void swap_buffers();

    Extent size{118, 33};
    Point position{0, 0};
    std::int32_t state = 1;
    Input::InputState* input = nullptr;  // owned
    bool has_menu = false;
    NativeWindow* native_window = nullptr;  // owned; null for a detached frame
};

}  // namespace Frame

// Native window handle to its frame, one entry per live frame; created by init, deleted by
// deinit. Windows of no frame (the context's hidden window) have no entry.
extern std::map<unsigned long, Frame::FrameBase*>* frame_registry;

// Menu command identifier to its two values; created by init, deleted by deinit. Nothing puts
// entries into it; a command finds an empty entry.
extern std::map<std::int32_t, std::pair<void*, void*>>* menu_items;

// Creates the library-wide tables; runs before any frame or context is built.
void init();
// Deletes them; runs after every frame and context is gone.
void deinit();

// Hands every pending window-system event to the window procedure; never blocks.
void process_messages();

}  // namespace Sarn
