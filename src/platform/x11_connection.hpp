#pragma once

// The library's one X connection and the helpers every X-facing file shares. Internal to the
// platform layer; it declares no X types so that it can be included anywhere.

#include <string>

struct _XDisplay;

namespace Sarn::X11 {

// The connection, opened on first use and kept until the process ends: a bare X server resets
// when its last client leaves, so reopening right after closing can fail, and the GL driver
// keeps per-connection state that must outlive every context. Without an X server the program
// ends with one line on stderr naming the display.
_XDisplay* display();

// The connection when it is open, otherwise null; never opens one.
_XDisplay* display_if_open();

int screen();
unsigned long root_window();
std::string display_name();

// The atom of that name, interned once per connection.
unsigned long atom(const char* name);

// True when a running EWMH window manager lists the atom in _NET_SUPPORTED. Bare servers have
// none, and hints that rely on the WM then change nothing.
bool wm_supports(const char* atom_name);

// Prints "<what>" as one line on stderr and ends the program with a failure status. Only for
// problems the program cannot run without (no display, no GLX, no usable context).
[[noreturn]] void fatal(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Catches the X protocol errors raised between its construction and error_code(): XSync runs
// on both ends so that only the errors of the requests made in between are caught.
class ErrorTrap {
public:
    ErrorTrap();
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Syncs, restores the previous handler and returns the first error code caught (0: none).
    int release();

private:
    void* previous_ = nullptr;
    bool released_ = false;
};

}  // namespace Sarn::X11
