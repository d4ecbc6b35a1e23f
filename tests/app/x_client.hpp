#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// A second X client that watches and drives the demo's window the way a user and a window
// manager would: it finds the window by title, reads its geometry and its pixels, and sends
// pointer and key input through XTest.
class XClient {
public:
    // Windows of other clients may vanish while the tree is walked; their errors are ignored.
    XClient() : display_(XOpenDisplay(nullptr)) { XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }); }
    ~XClient() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    Display* display() const { return display_; }
    Window root() const { return DefaultRootWindow(display_); }

    // The viewable window titled exactly `title` (searched through the window manager's
    // frames), or 0 when none appears within `timeout`.
    Window wait_for_window(const std::string& title, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            const Window found = find(root(), title);
            if (found != 0 && viewable(found)) return found;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }

    std::string title(Window window) {
        char* name = nullptr;
        std::string result;
        if (XFetchName(display_, window, &name) && name != nullptr) result = name;
        if (name != nullptr) XFree(name);
        return result;
    }

    // The client area's size and its origin in screen coordinates.
    void geometry(Window window, int& x, int& y, int& width, int& height) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, window, &attributes);
        width = attributes.width;
        height = attributes.height;
        Window child = 0;
        XTranslateCoordinates(display_, window, root(), 0, 0, &x, &y, &child);
    }

    // The window's pixels as 0xRRGGBB, top row first.
    std::vector<std::uint32_t> capture(Window window, int& width, int& height) {
        int x = 0;
        int y = 0;
        geometry(window, x, y, width, height);
        std::vector<std::uint32_t> pixels;
        XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (image == nullptr) return pixels;
        pixels.resize(static_cast<size_t>(width) * height);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels[static_cast<size_t>(row) * width + column] =
                    static_cast<std::uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFFu;
        XDestroyImage(image);
        return pixels;
    }

    // Pointer input at a point of the window's client area.
    void move_pointer(Window window, int x, int y) {
        int ox = 0, oy = 0, w = 0, h = 0;
        geometry(window, ox, oy, w, h);
        XTestFakeMotionEvent(display_, DefaultScreen(display_), ox + x, oy + y, CurrentTime);
        XSync(display_, False);
    }
    void button(unsigned int number, bool press) {
        XTestFakeButtonEvent(display_, number, press ? True : False, CurrentTime);
        XSync(display_, False);
    }
    void click(unsigned int number) {
        button(number, true);
        button(number, false);
    }

    // A key press and release, sent to the window after giving it the keyboard focus.
    void key(Window window, KeySym symbol) {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XSync(display_, False);
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XSync(display_, False);
    }

    // What a window manager sends when the user clicks the close button.
    void request_close(Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &event);
        XSync(display_, False);
    }

    // The WM_NORMAL_HINTS flags and gravity the window's program set, as a window manager
    // reads them; false when there are none.
    bool normal_hints(Window window, long& flags, int& gravity) {
        XSizeHints hints{};
        long supplied = 0;
        if (!XGetWMNormalHints(display_, window, &hints, &supplied)) return false;
        flags = hints.flags;
        gravity = hints.win_gravity;
        return true;
    }

    // Whether windows that place themselves (program- and user-specified position, static
    // gravity) are left where they asked to be: without a window manager the server always
    // does; a manager may place them its own way. Finds out with a small window of our own.
    bool placement_honoured() {
        constexpr int PROBE_X = 260;
        constexpr int PROBE_Y = 140;
        const Window probe = XCreateSimpleWindow(display_, root(), PROBE_X, PROBE_Y, 64, 48, 0, 0, 0);
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = PPosition | USPosition | PWinGravity;
        hints->win_gravity = StaticGravity;
        XSetWMNormalHints(display_, probe, hints);
        XFree(hints);
        XMapWindow(display_, probe);
        XSync(display_, False);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!viewable(probe) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        int x = 0, y = 0, width = 0, height = 0;
        geometry(probe, x, y, width, height);
        const bool honoured = viewable(probe) && x == PROBE_X && y == PROBE_Y;
        XDestroyWindow(display_, probe);
        XSync(display_, False);
        return honoured;
    }

    void resize(Window window, unsigned int width, unsigned int height) {
        XResizeWindow(display_, window, width, height);
        XSync(display_, False);
    }

private:
    bool viewable(Window window) {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
    }

    Window find(Window parent, const std::string& wanted) {
        if (title(parent) == wanted) return parent;
        Window root_return = 0;
        Window parent_return = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, parent, &root_return, &parent_return, &children, &count)) return 0;
        Window found = 0;
        for (unsigned int i = 0; i < count && found == 0; ++i) found = find(children[i], wanted);
        if (children != nullptr) XFree(children);
        return found;
    }

    Display* display_;
};
