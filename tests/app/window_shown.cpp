#include "window_shown.hpp"

#include <X11/Xlib.h>

#include "platform/x11_connection.hpp"

bool window_shown(unsigned long handle, int width, int height) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(Sarn::X11::display(), handle, &attributes) && attributes.map_state == IsViewable &&
           attributes.width == width && attributes.height == height;
}
