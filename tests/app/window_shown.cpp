/*
 * Asks the X server, over the program's shared display connection, whether a window is mapped and
 * viewable, and in the second form whether its size also matches.
 */
#include "window_shown.hpp"

#include <X11/Xlib.h>

#include "platform/x11_connection.hpp"

namespace {

// A failed attribute query counts as not shown, so no size is compared.
bool shown_attributes(unsigned long handle, XWindowAttributes& attributes) {
    return XGetWindowAttributes(Sarn::X11::display(), handle, &attributes) && attributes.map_state == IsViewable;
}

}  // namespace

bool window_shown(unsigned long handle) {
    XWindowAttributes attributes{};
    return shown_attributes(handle, attributes);
}

bool window_shown(unsigned long handle, int width, int height) {
    XWindowAttributes attributes{};
    return shown_attributes(handle, attributes) && attributes.width == width && attributes.height == height;
}
