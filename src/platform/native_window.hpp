#pragma once

#include <cstdint>
#include <string>

#include "platform/flags.hpp"
#include "platform/geometry.hpp"

namespace Sarn {

namespace Frame {
class FrameBase;
}

// One top-level X window created with the visual of the program's framebuffer configuration,
// so that the OpenGL context can draw into it. Owned by a frame, or by the context for its
// hidden window. Holds X resources as plain integers so that no X header leaks out.
class NativeWindow {
public:
    // Builds the window unmapped, titled "[default title]", at `position` with `size` as given.
    NativeWindow(const Flags::Style& style, const Flags::Button& buttons, Frame::FrameBase* parent,
                 Point position, Extent size);
    ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    // Moves and resizes the window so that its client area is at `position` with `size`; the
    // window manager adds its frame around it.
    void set_client_rect(Point position, Extent size);

    // Carries out one show command of the frame's state table, with a fade of blend_ms
    // milliseconds when above 0. Commands that are not platform commands change nothing.
    void show(int command, int blend_ms);

    // Sets WM_NAME and _NET_WM_NAME; every byte of `text` is taken as one character.
    void set_title(const std::string& text);

    // Waits for OpenGL to finish, then presents the back buffer.
    void swap_buffers();

    // The live native window with that X handle, or null.
    static NativeWindow* find(unsigned long handle);

    // Windows built so far in this program; the next one is named "window" + this value.
    static int counter;

    unsigned long handle = 0;          // the X window
    unsigned long device_context = 0;  // the GL drawable: the window itself
    std::string class_name;            // "window" + counter, also its WM_CLASS

    std::uint32_t style = 0;           // style words computed from the flags
    std::uint32_t extended_style = 0;
    void* framebuffer_config = nullptr;  // GLXFBConfig the window's visual comes from
    unsigned long colormap = 0;
    unsigned long cursor = 0;

    // Last geometry and state reported to the window procedure; the event translation
    // compares against them so that only changes become messages.
    Point reported_position;
    Extent reported_size;
    bool reported_maximized = false;
    bool reported_minimized = false;

private:
    void update_size_hints(Extent size);
    void set_maximized(bool on);
    void fade(bool in, int blend_ms);
};

}  // namespace Sarn
