// A user's hand for lab_loop_bench, in a process of its own: drags with the left button held
// round a circle of a window's client area through XTest, on its own X connection, so the
// window gets its input from the X server as it does from a real pointer.
//
//   xtest_drag WINDOW CENTRE_X CENTRE_Y RADIUS PERIOD
//
// WINDOW is the X window id (decimal or 0x hex); the circle is in the window's client
// coordinates, flattened to half its height as a ground seen at an angle; PERIOD is the number
// of moves per turn. It waits (bounded) for the window to be viewable, moves onto the circle,
// presses the button, then moves once every 1/60 s, the pace of a display, until standard
// input ends, and releases the button.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr long MOVE_INTERVAL_NS = 1000000000L / 60;
constexpr int VIEWABLE_TIMEOUT_MS = 10000;
constexpr int VIEWABLE_POLL_MS = 20;

struct Circle {
    int centre_x = 0, centre_y = 0, radius = 0, period = 1;
};

bool viewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// Moves the pointer to step `i` of the circle, in screen coordinates of the window's client
// area as it is now (a window manager may have placed it anywhere).
void move(Display* display, Window window, const Circle& circle, long i) {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    const double angle = TWO_PI * static_cast<double>(i % circle.period) / circle.period;
    XTestFakeMotionEvent(display, DefaultScreen(display),
                         x + circle.centre_x + static_cast<int>(circle.radius * std::cos(angle)),
                         y + circle.centre_y + static_cast<int>(0.5 * circle.radius * std::sin(angle)), CurrentTime);
    XFlush(display);
}

void advance(timespec& t, long ns) {
    t.tv_nsec += ns;
    while (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
}

// True once standard input has ended (or failed): the benchmark closed its end.
bool told_to_stop() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0) return false;
    char byte = 0;
    return read(STDIN_FILENO, &byte, 1) <= 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s WINDOW CENTRE_X CENTRE_Y RADIUS PERIOD\n", argv[0]);
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    Circle circle;
    circle.centre_x = std::atoi(argv[2]);
    circle.centre_y = std::atoi(argv[3]);
    circle.radius = std::atoi(argv[4]);
    circle.period = std::max(1, std::atoi(argv[5]));

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xtest_drag: cannot open the display\n");
        return 1;
    }
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        std::fprintf(stderr, "xtest_drag: the X server has no XTest extension\n");
        return 1;
    }
    // The window is mapped by the benchmark's own loop, which is running meanwhile.
    int waited = 0;
    while (!viewable(display, window)) {
        if (waited >= VIEWABLE_TIMEOUT_MS) {
            std::fprintf(stderr, "xtest_drag: window 0x%lx not viewable after %d ms\n", window, waited);
            return 1;
        }
        poll(nullptr, 0, VIEWABLE_POLL_MS);
        waited += VIEWABLE_POLL_MS;
    }

    move(display, window, circle, 0);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);

    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (long i = 1; !told_to_stop(); ++i) {
        advance(next, MOVE_INTERVAL_NS);
        // Absolute deadlines keep the pace from drifting with the time each move takes.
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        move(display, window, circle, i);
    }
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
