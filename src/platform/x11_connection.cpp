#include "platform/x11_connection.hpp"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace Sarn::X11 {

namespace {

Display* connection = nullptr;
std::map<std::string, Atom> atoms;

int trapped_error = 0;
int trap_depth = 0;

int trap_handler(Display*, XErrorEvent* event) {
    if (trapped_error == 0) trapped_error = event->error_code;
    return 0;
}

}  // namespace

Display* display() {
    if (connection != nullptr) return connection;
    connection = XOpenDisplay(nullptr);
    if (connection == nullptr) {
        fatal("X11: cannot open display \"%s\" (is an X server running and DISPLAY set?)",
              XDisplayName(nullptr));
    }
    // Without this a held key arrives as release/press pairs; with it the key repeats
    // key-down only, as the input record expects.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(connection, True, &supported);
    return connection;
}

Display* display_if_open() { return connection; }

int screen() { return DefaultScreen(display()); }

unsigned long root_window() { return RootWindow(display(), screen()); }

std::string display_name() {
    if (connection != nullptr) return DisplayString(connection);
    return XDisplayName(nullptr);
}

unsigned long atom(const char* name) {
    auto found = atoms.find(name);
    if (found != atoms.end()) return found->second;
    Atom value = XInternAtom(display(), name, False);
    atoms.emplace(name, value);
    return value;
}

namespace {

// Reads a format-32 property as a list of longs (Xlib hands 32-bit items back as C longs).
std::vector<unsigned long> read_long_property(Window window, Atom property, Atom type) {
    std::vector<unsigned long> values;
    Atom actual_type = 0;
    int actual_format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display(), window, property, 0, 4096, False, type, &actual_type,
                           &actual_format, &count, &remaining, &data) == Success &&
        data != nullptr) {
        if (actual_format == 32) {
            const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
            values.assign(items, items + count);
        }
        XFree(data);
    }
    return values;
}

}  // namespace

bool wm_supports(const char* atom_name) {
    // A WM proves it is alive through a child window that names itself; a stale
    // _NET_SUPPORTED left behind by a dead WM must not count.
    auto check = read_long_property(root_window(), atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
    if (check.size() != 1) return false;
    ErrorTrap trap;
    auto self = read_long_property(check[0], atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
    if (trap.release() != 0 || self.size() != 1 || self[0] != check[0]) return false;
    Atom wanted = atom(atom_name);
    for (unsigned long supported : read_long_property(root_window(), atom("_NET_SUPPORTED"), XA_ATOM)) {
        if (supported == wanted) return true;
    }
    return false;
}

void fatal(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(EXIT_FAILURE);
}

ErrorTrap::ErrorTrap() {
    Display* dpy = display();
    // Errors of earlier requests belong to their own callers, not to this trap.
    XSync(dpy, False);
    if (trap_depth++ == 0) trapped_error = 0;
    previous_ = reinterpret_cast<void*>(XSetErrorHandler(trap_handler));
}

int ErrorTrap::release() {
    if (released_) return trapped_error;
    released_ = true;
    XSync(display(), False);
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
    --trap_depth;
    return trapped_error;
}

ErrorTrap::~ErrorTrap() { release(); }

}  // namespace Sarn::X11
