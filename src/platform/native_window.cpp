#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>

#include "platform/native_window.hpp"

#include <algorithm>
#include <ctime>
#include <map>

#include <unistd.h>

#include "base/check.hpp"
#include "platform/context_tracking.hpp"
#include "platform/frame_base.hpp"
#include "platform/glx_config.hpp"
#include "platform/window_procedure.hpp"
#include "platform/window_style.hpp"
#include "platform/x11_translate.hpp"
#include "platform/x11_connection.hpp"

namespace Sarn {

int NativeWindow::counter = 0;

namespace {

// Every live native window by X handle, so that events can find their window's bookkeeping.
std::map<unsigned long, NativeWindow*> live_windows;

// Show commands of the frame's state table.
constexpr int COMMAND_HIDE = 65536;
constexpr int COMMAND_MAXIMIZE = 3;
constexpr int COMMAND_SHOW = 5;
constexpr int COMMAND_MINIMIZE = 6;
constexpr int COMMAND_SHOW_MINIMIZED = 7;
constexpr int COMMAND_RESTORE = 9;

// X refuses windows of zero or negative size (BadValue), so the server always gets at least 1.
unsigned int x_length(std::int32_t length) { return static_cast<unsigned int>(std::max(length, 1)); }

void set_long_property(Window window, const char* name, Atom type, const long* values, int count) {
    // Format-32 data is handed to Xlib as an array of C longs, even on 64-bit systems.
    XChangeProperty(X11::display(), window, X11::atom(name), type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values), count);
}

bool is_mapped(Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(X11::display(), window, &attributes)) return false;
    return attributes.map_state != IsUnmapped;
}

void set_initial_state(Window window, int state) {
    XWMHints* hints = XAllocWMHints();
    hints->flags = StateHint | InputHint;
    hints->input = True;
    hints->initial_state = state;
    XSetWMHints(X11::display(), window, hints);
    XFree(hints);
}

void pause_ms(int milliseconds) {
    timespec pause{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

}  // namespace

NativeWindow::NativeWindow(const Flags::Style& style_flags, const Flags::Button& buttons,
                           Frame::FrameBase* parent, Point position, Extent size) {
    check(size.width > 0 && size.height > 0, "Implementation error!");
    class_name = "window" + std::to_string(counter);
    ++counter;
    style = window_style(style_flags, buttons);
    extended_style = window_extended_style(style_flags);

    Display* dpy = X11::display();
    GLX::FramebufferConfig chosen = GLX::choose_framebuffer_config();
    framebuffer_config = chosen.config;
    Visual* visual = static_cast<Visual*>(chosen.visual);
    Window root = X11::root_window();

    colormap = XCreateColormap(dpy, root, visual, AllocNone);
    cursor = XCreateFontCursor(dpy, XC_left_ptr);
    XSetWindowAttributes attributes{};
    attributes.colormap = colormap;
    attributes.border_pixel = 0;
    attributes.background_pixel = 0;  // black in every TrueColor visual
    attributes.cursor = cursor;
    attributes.event_mask = StructureNotifyMask | KeyPressMask | KeyReleaseMask | PointerMotionMask |
                            ButtonPressMask | ButtonReleaseMask | ExposureMask | FocusChangeMask |
                            PropertyChangeMask | EnterWindowMask | LeaveWindowMask;
    X11::ErrorTrap trap;
    handle = XCreateWindow(dpy, root, position.x, position.y, x_length(size.width),
                           x_length(size.height), 0, chosen.depth, InputOutput, visual,
                           CWColormap | CWBorderPixel | CWBackPixel | CWCursor | CWEventMask,
                           &attributes);
    if (int error = trap.release(); error != 0 || handle == 0) {
        X11::fatal("X11: could not create a window on display \"%s\" (X error %d)",
                   X11::display_name().c_str(), error);
    }
    device_context = handle;
    reported_position = position;
    reported_size = Extent{static_cast<std::int32_t>(x_length(size.width)),
                           static_cast<std::int32_t>(x_length(size.height))};

    // The class name doubles as WM_CLASS, so that each window is told apart by name and class.
    XClassHint class_hint{};
    class_hint.res_name = class_name.data();
    class_hint.res_class = class_name.data();
    XSetClassHint(dpy, handle, &class_hint);

    // Without WM_DELETE_WINDOW the close button would kill the connection; _NET_WM_PING lets
    // the WM see that the program still answers.
    Atom protocols[] = {X11::atom("WM_DELETE_WINDOW"), X11::atom("_NET_WM_PING")};
    XSetWMProtocols(dpy, handle, protocols, 2);
    long pid = static_cast<long>(getpid());
    set_long_property(handle, "_NET_WM_PID", XA_CARDINAL, &pid, 1);

    DecorationHints decoration = decoration_hints(style, extended_style);
    long motif[5] = {static_cast<long>(MotifHints::FLAG_FUNCTIONS | MotifHints::FLAG_DECORATIONS),
                     static_cast<long>(decoration.functions),
                     static_cast<long>(decoration.decorations), 0, 0};
    XChangeProperty(dpy, handle, X11::atom("_MOTIF_WM_HINTS"), X11::atom("_MOTIF_WM_HINTS"), 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(motif), 5);
    long window_type = static_cast<long>(X11::atom(decoration.utility ? "_NET_WM_WINDOW_TYPE_UTILITY"
                                                                      : "_NET_WM_WINDOW_TYPE_NORMAL"));
    set_long_property(handle, "_NET_WM_WINDOW_TYPE", XA_ATOM, &window_type, 1);

    set_initial_state(handle, NormalState);
    update_size_hints(size);
    if (parent != nullptr && parent->native_window != nullptr) {
        XSetTransientForHint(dpy, handle, parent->native_window->handle);
    }
    set_title("[default title]");

    live_windows[handle] = this;
    XFlush(dpy);
}

NativeWindow::~NativeWindow() {
    if (frame_registry != nullptr) frame_registry->erase(handle);
    context_window_destroyed(this);
    live_windows.erase(handle);
    Display* dpy = X11::display();
    XDestroyWindow(dpy, handle);
    XFreeColormap(dpy, colormap);
    XFreeCursor(dpy, cursor);
    XFlush(dpy);
}

NativeWindow* NativeWindow::find(unsigned long handle) {
    auto found = live_windows.find(handle);
    return found == live_windows.end() ? nullptr : found->second;
}

void NativeWindow::update_size_hints(Extent size) {
    XSizeHints* hints = XAllocSizeHints();
    // The program places the window itself; static gravity tells a reparenting WM to keep the
    // client area where it was put instead of putting its own frame there.
    hints->flags = PPosition | USPosition | PWinGravity;
    hints->win_gravity = StaticGravity;
    if (!decoration_hints(style, extended_style).resizable) {
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = hints->max_width = static_cast<int>(x_length(size.width));
        hints->min_height = hints->max_height = static_cast<int>(x_length(size.height));
    }
    XSetWMNormalHints(X11::display(), handle, hints);
    XFree(hints);
}

void NativeWindow::set_client_rect(Point position, Extent size) {
    Display* dpy = X11::display();
    update_size_hints(size);
    XMoveResizeWindow(dpy, handle, position.x, position.y, x_length(size.width), x_length(size.height));
    XFlush(dpy);
    // Windows reports a move or resize to the window procedure before the call returns, and
    // frames rely on that: one that sizes itself in its constructor rebuilds what depends on
    // its size there, before it is shown, rather than in its first frame. The X server reports
    // back only later, so a hidden window, whose geometry the window manager leaves as asked,
    // reports it here; the configure event that follows then has nothing new to tell. A shown
    // or minimised window waits for the window manager's answer, which may differ from the
    // request.
    if (reported_minimized || is_mapped(handle)) return;
    Message messages[X11::MAX_MESSAGES_PER_EVENT];
    const Extent x_size{static_cast<std::int32_t>(x_length(size.width)), static_cast<std::int32_t>(x_length(size.height))};
    const int count = X11::geometry_messages(*this, position, x_size, messages);
    for (int i = 0; i < count; ++i) window_procedure(messages[i]);
}

void NativeWindow::set_maximized(bool on) {
    Display* dpy = X11::display();
    Atom vertical = X11::atom("_NET_WM_STATE_MAXIMIZED_VERT");
    Atom horizontal = X11::atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    if (is_mapped(handle)) {
        // A mapped window belongs to the WM: its state is changed by asking the WM.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = handle;
        event.xclient.message_type = X11::atom("_NET_WM_STATE");
        event.xclient.format = 32;
        event.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
        event.xclient.data.l[1] = static_cast<long>(vertical);
        event.xclient.data.l[2] = static_cast<long>(horizontal);
        event.xclient.data.l[3] = 1;  // request from a normal application
        XSendEvent(dpy, X11::root_window(), False, SubstructureNotifyMask | SubstructureRedirectMask,
                   &event);
    } else if (on) {
        long states[2] = {static_cast<long>(vertical), static_cast<long>(horizontal)};
        set_long_property(handle, "_NET_WM_STATE", XA_ATOM, states, 2);
    } else {
        XDeleteProperty(dpy, handle, X11::atom("_NET_WM_STATE"));
    }
}

void NativeWindow::fade(bool in, int blend_ms) {
    // A compositing WM blends the window through _NET_WM_WINDOW_OPACITY; without one the ramp
    // only takes its time, as the fade would.
    Display* dpy = X11::display();
    constexpr int STEP_MS = 10;
    int steps = std::max(1, blend_ms / STEP_MS);
    for (int step = 0; step <= steps; ++step) {
        double level = static_cast<double>(step) / steps;
        if (!in) level = 1.0 - level;
        long opacity = static_cast<long>(level * 4294967295.0);
        set_long_property(handle, "_NET_WM_WINDOW_OPACITY", XA_CARDINAL, &opacity, 1);
        if (in && step == 0) XMapWindow(dpy, handle);
        XFlush(dpy);
        if (step < steps) pause_ms(blend_ms / steps);
    }
    if (!in) XWithdrawWindow(dpy, handle, X11::screen());
    XDeleteProperty(dpy, handle, X11::atom("_NET_WM_WINDOW_OPACITY"));
    XFlush(dpy);
}

void NativeWindow::show(int command, int blend_ms) {
    Display* dpy = X11::display();
    switch (command) {
        case COMMAND_SHOW:
            if (blend_ms > 0) {
                fade(true, blend_ms);
            } else {
                XMapWindow(dpy, handle);
            }
            break;
        case COMMAND_HIDE:
            if (blend_ms > 0) {
                fade(false, blend_ms);
            } else {
                // Withdrawing (unmap plus the ICCCM notice to the WM) is how a client hides.
                XWithdrawWindow(dpy, handle, X11::screen());
            }
            break;
        case COMMAND_MINIMIZE:
        case COMMAND_SHOW_MINIMIZED:
            if (is_mapped(handle)) {
                XIconifyWindow(dpy, handle, X11::screen());
            } else {
                // An unmapped window is iconified by asking for the iconic state at map time.
                set_initial_state(handle, IconicState);
                XMapWindow(dpy, handle);
            }
            break;
        case COMMAND_MAXIMIZE:
            set_maximized(true);
            XMapWindow(dpy, handle);
            break;
        case COMMAND_RESTORE:
            set_maximized(false);
            // Mapping an iconic window again asks the WM to restore it (ICCCM).
            set_initial_state(handle, NormalState);
            XMapRaised(dpy, handle);
            break;
        default:
            // The table's "already current" and "not implemented" entries are not commands.
            break;
    }
    XFlush(dpy);
}

void NativeWindow::set_title(const std::string& text) {
    Display* dpy = X11::display();
    // WM_NAME as STRING is Latin-1: one byte, one character, as the title is widened.
    XChangeProperty(dpy, handle, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    XChangeProperty(dpy, handle, XA_WM_ICON_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    // The same characters in UTF-8 for EWMH window managers.
    std::string utf8;
    for (unsigned char byte : text) {
        if (byte < 0x80) {
            utf8 += static_cast<char>(byte);
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    Atom utf8_string = X11::atom("UTF8_STRING");
    for (const char* name : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"}) {
        XChangeProperty(dpy, handle, X11::atom(name), utf8_string, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
    }
    XFlush(dpy);
}

void NativeWindow::swap_buffers() {
    glFinish();
    glXSwapBuffers(X11::display(), handle);
}

}  // namespace Sarn
