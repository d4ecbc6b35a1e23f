#include <X11/Xlib.h>

#include "platform/frame_base.hpp"
#include "platform/window_procedure.hpp"
#include "platform/x11_connection.hpp"
#include "platform/x11_translate.hpp"

namespace Sarn {

void process_messages() {
    // No connection yet means no window, hence nothing to drain.
    Display* dpy = X11::display_if_open();
    if (dpy == nullptr) return;
    // XPending flushes and reads without blocking; XNextEvent would wait for the next event.
    while (XPending(dpy) > 0) {
        XEvent event;
        XNextEvent(dpy, &event);
        Message messages[X11::MAX_MESSAGES_PER_EVENT];
        int count = X11::translate_event(event, messages);
        for (int i = 0; i < count; ++i) window_procedure(messages[i]);
    }
}

}  // namespace Sarn
