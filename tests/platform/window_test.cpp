#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/context.hpp"
#include "platform/frame_base.hpp"
#include "platform/native_window.hpp"
#include "platform/flags.hpp"
#include "platform/x11_connection.hpp"
#include "recording_frame.hpp"
#include "support/check_recorder.hpp"
#include "support/display.hpp"

// X headers last: they define None, Bool and Status, which clash with names in GoogleTest.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace Sarn;
using namespace Sarn::Flags;

namespace {

// Drains events until `done` holds; false when the X server did not get there within 5 s.
bool pump_until(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        process_messages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

Display* dpy() { return X11::display(); }

bool viewable(Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(dpy(), window, &attributes) && attributes.map_state == IsViewable;
}

// Client area as the X server has it: origin in root coordinates and size.
struct ClientRect {
    Point origin;
    Extent size;
};

ClientRect client_rect(Window window) {
    ClientRect rect;
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(dpy(), window, &root, &x, &y, &width, &height, &border, &depth);
    XTranslateCoordinates(dpy(), window, root, 0, 0, &rect.origin.x, &rect.origin.y, &child);
    rect.size = Extent{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    return rect;
}

std::string text_property(Window window, const char* name, const char* type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(dpy(), window, X11::atom(name), 0, 1024, False, X11::atom(type), &actual, &format,
                           &count, &remaining, &data) == Success && data != nullptr) {
        text.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return text;
}

std::vector<long> long_property(Window window, const char* name, Atom type) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(dpy(), window, X11::atom(name), 0, 64, False, type, &actual, &format, &count,
                           &remaining, &data) == Success && data != nullptr) {
        const long* items = reinterpret_cast<const long*>(data);
        values.assign(items, items + count);
        XFree(data);
    }
    return values;
}

// What a window manager sends to confirm a move: a synthetic ConfigureNotify in root
// coordinates.
void send_synthetic_configure(Window window, Point at, Extent size) {
    XEvent configure{};
    configure.xconfigure.type = ConfigureNotify;
    configure.xconfigure.event = window;
    configure.xconfigure.window = window;
    configure.xconfigure.x = at.x;
    configure.xconfigure.y = at.y;
    configure.xconfigure.width = size.width;
    configure.xconfigure.height = size.height;
    XSendEvent(dpy(), window, False, StructureNotifyMask, &configure);
    XFlush(dpy());
}

// Type code of the focus events a window manager sends whenever it moves the keyboard focus,
// which may happen at any moment after a window is shown.
constexpr int FOCUS_EVENT_TYPE = 32768;

// The slots the frame recorded since `forget`, without those of focus events.
std::vector<int> slots_without_focus(const RecordingFrame& frame) {
    std::vector<int> kept;
    std::size_t event = 0;
    bool keep = true;
    for (const int slot : frame.slots) {
        if (slot == 24) keep = event < frame.types.size() && frame.types[event++] != FOCUS_EVENT_TYPE;
        if (keep) kept.push_back(slot);
    }
    return kept;
}

void forget(RecordingFrame& frame) {
    frame.slots.clear();
    frame.types.clear();
}

bool contains_slot(const std::vector<int>& slots, int slot) {
    return std::find(slots.begin(), slots.end(), slot) != slots.end();
}

const Style DEMO_STYLE = STYLE_BORDER | STYLE_TITLED | STYLE_RESIZABLE;
const Button DEMO_BUTTONS = BUTTON_MINIMIZE | BUTTON_MAXIMIZE | BUTTON_CLOSE;

}  // namespace

class WindowTest : public CheckedTest {
protected:
    void SetUp() override {
        IKDEMO_NEED_DISPLAY();
        init();
    }
    void TearDown() override {
        if (frame_registry != nullptr) deinit();
    }

    // A demo-like frame shown with its client area at `at`, sized `size`, once the server
    // has reported that geometry back (set_size and set_position store theirs at once).
    std::unique_ptr<RecordingFrame> shown_frame(Point at, Extent size) {
        auto frame = std::make_unique<RecordingFrame>(nullptr, DEMO_STYLE, DEMO_BUTTONS);
        frame->set_title("platform test");
        frame->set_size(size.width, size.height);
        frame->set_position(at.x, at.y);
        frame->set_state(0, 0);
        RecordingFrame* f = frame.get();
        EXPECT_TRUE(pump_until([&] {
            return viewable(f->native_window->handle) && f->resized == std::vector<int>{size.width, size.height} &&
                   f->moved == std::vector<int>{at.x, at.y};
        }));
        return frame;
    }
};

TEST_F(WindowTest, ClassNamesTitlesAndHints) {
    const int first = NativeWindow::counter;
    Context context(3, 3, false);
    RecordingFrame frame(nullptr, DEMO_STYLE, DEMO_BUTTONS);
    const Window hidden = context.hidden_window->handle;
    const Window window = frame.native_window->handle;

    // The context's window comes first; each window's class name is its WM_CLASS.
    EXPECT_EQ(context.hidden_window->class_name, "window" + std::to_string(first));
    EXPECT_EQ(frame.native_window->class_name, "window" + std::to_string(first + 1));
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(dpy(), window, &hint));
    EXPECT_STREQ(hint.res_name, frame.native_window->class_name.c_str());
    EXPECT_STREQ(hint.res_class, frame.native_window->class_name.c_str());
    XFree(hint.res_name);
    XFree(hint.res_class);

    EXPECT_EQ(text_property(window, "WM_NAME", "STRING"), "[default title]");
    frame.set_title("Inverse Kinematics - Tervanis - 2014");
    EXPECT_EQ(text_property(window, "WM_NAME", "STRING"), "Inverse Kinematics - Tervanis - 2014");
    EXPECT_EQ(text_property(window, "_NET_WM_NAME", "UTF8_STRING"), "Inverse Kinematics - Tervanis - 2014");
    frame.set_title("caf\xe9");  // one byte, one character: Latin-1 e-acute
    EXPECT_EQ(text_property(window, "_NET_WM_NAME", "UTF8_STRING"), "caf\xc3\xa9");

    // Motif hints: a titled, resizable frame with all three buttons asks for every function
    // (resize 2, move 4, minimise 8, maximise 16, close 32) and every decoration (border 2,
    // resize 4, title 8, menu 16, minimise 32, maximise 64); flags 3 say both are given.
    std::vector<long> motif = long_property(window, "_MOTIF_WM_HINTS", X11::atom("_MOTIF_WM_HINTS"));
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[0], 3);
    EXPECT_EQ(motif[1], 2 + 4 + 8 + 16 + 32);
    EXPECT_EQ(motif[2], 2 + 4 + 8 + 16 + 32 + 64);
    EXPECT_EQ(long_property(window, "_NET_WM_WINDOW_TYPE", XA_ATOM),
              std::vector<long>{static_cast<long>(X11::atom("_NET_WM_WINDOW_TYPE_NORMAL"))});

    // The context's window cannot be resized: min and max size hints pin it to 10 x 10.
    XSizeHints size_hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(dpy(), hidden, &size_hints, &supplied));
    EXPECT_EQ(size_hints.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
    EXPECT_EQ(size_hints.min_width, 10);
    EXPECT_EQ(size_hints.max_height, 10);
    EXPECT_EQ(size_hints.win_gravity, StaticGravity);

    // Both windows offer the close protocol; neither is visible before it is shown.
    Atom* protocols = nullptr;
    int count = 0;
    ASSERT_TRUE(XGetWMProtocols(dpy(), window, &protocols, &count));
    std::vector<Atom> listed(protocols, protocols + count);
    XFree(protocols);
    EXPECT_NE(std::find(listed.begin(), listed.end(), X11::atom("WM_DELETE_WINDOW")), listed.end());
    process_messages();
    EXPECT_FALSE(viewable(window));
    EXPECT_FALSE(viewable(hidden));
    EXPECT_EQ(frame.state, 1);
    EXPECT_TRUE(checks().empty());
}

TEST_F(WindowTest, ToolWindowIsAUtilityWindowOfItsParent) {
    RecordingFrame parent(nullptr, DEMO_STYLE, DEMO_BUTTONS);
    RecordingFrame tool(&parent, STYLE_TOOL | STYLE_BORDER, BUTTON_NONE);
    EXPECT_EQ(long_property(tool.native_window->handle, "_NET_WM_WINDOW_TYPE", XA_ATOM),
              std::vector<long>{static_cast<long>(X11::atom("_NET_WM_WINDOW_TYPE_UTILITY"))});
    // A parent frame makes an owned top-level window, as the window manager sees it.
    Window owner = 0;
    ASSERT_TRUE(XGetTransientForHint(dpy(), tool.native_window->handle, &owner));
    EXPECT_EQ(owner, parent.native_window->handle);
}

TEST_F(WindowTest, ClientGeometryFollowsSetSizeAndSetPosition) {
    auto frame = shown_frame(Point{200, 100}, Extent{640, 480});
    Window window = frame->native_window->handle;
    EXPECT_EQ(frame->state, 0);
    ClientRect rect = client_rect(window);
    EXPECT_EQ(rect.origin, (Point{200, 100}));
    EXPECT_EQ(rect.size, (Extent{640, 480}));

    // The new geometry comes back as events that reach the frame's handlers.
    frame->resized.clear();
    frame->set_size(320, 200);
    ASSERT_TRUE(pump_until([&] { return frame->resized == std::vector<int>{320, 200}; }));
    EXPECT_EQ(frame->size, (Extent{320, 200}));
    frame->moved.clear();
    frame->set_position(50, 60);
    ASSERT_TRUE(pump_until([&] { return frame->moved == std::vector<int>{50, 60}; }));
    rect = client_rect(window);
    EXPECT_EQ(rect.origin, (Point{50, 60}));
    EXPECT_EQ(rect.size, (Extent{320, 200}));

    // A width of 0 is reported and applied as the narrowest window X allows.
    frame->set_size(0, 150);
    EXPECT_EQ(checks(), std::vector<std::string>{"Frame size must be positive (got (0,150))!"});
    ASSERT_TRUE(pump_until([&] { return frame->size == Extent{1, 150}; }));
    EXPECT_EQ(client_rect(window).size, (Extent{1, 150}));
}

// A frame sizing and placing itself before it is shown, as the demo's constructor does, sees
// its resize and move handlers run inside those calls; the configure events the server sends
// afterwards bring nothing new, so a frame builds what depends on its size only once.
TEST_F(WindowTest, AHiddenFrameHearsOfItsNewGeometryBeforeTheCallsReturn) {
    auto frame = std::make_unique<RecordingFrame>(nullptr, DEMO_STYLE, DEMO_BUTTONS);
    frame->set_size(640, 480);
    EXPECT_EQ(frame->resized, (std::vector<int>{640, 480}));
    frame->set_position(200, 100);
    EXPECT_EQ(frame->moved, (std::vector<int>{200, 100}));
    EXPECT_EQ(frame->size, (Extent{640, 480}));

    forget(*frame);
    frame->set_state(0, 0);
    Window window = frame->native_window->handle;
    ASSERT_TRUE(pump_until([&] { return viewable(window); }));
    // A move of our own, sent after a round trip to the server: once it has come through,
    // every configure event queued for the window before it has been handled too.
    XSync(dpy(), False);
    const Point marker{frame->position.x + 1, frame->position.y + 1};
    send_synthetic_configure(window, marker, Extent{640, 480});
    ASSERT_TRUE(pump_until([&] { return frame->moved == std::vector<int>{marker.x, marker.y}; }));
    EXPECT_FALSE(contains_slot(frame->slots, 1)) << "the size was reported again";
    EXPECT_EQ(client_rect(window).size, (Extent{640, 480}));
}

TEST_F(WindowTest, FadeInTakesItsTimeAndShows) {
    RecordingFrame frame(nullptr, DEMO_STYLE, DEMO_BUTTONS);
    frame.set_size(100, 80);
    const auto before = std::chrono::steady_clock::now();
    frame.set_state(0, 250);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(250));
    EXPECT_EQ(frame.state, 0);
    EXPECT_TRUE(pump_until([&] { return viewable(frame.native_window->handle); }));
    // Fully opaque afterwards: the ramp's property is gone.
    EXPECT_TRUE(long_property(frame.native_window->handle, "_NET_WM_WINDOW_OPACITY", XA_CARDINAL).empty());

    frame.set_state(1, 0);
    EXPECT_TRUE(pump_until([&] { return !viewable(frame.native_window->handle); }));
}

TEST_F(WindowTest, CloseRequestDispatchesCloseAndKeepsTheWindow) {
    auto frame = shown_frame(Point{100, 100}, Extent{200, 150});
    Window window = frame->native_window->handle;
    forget(*frame);
    if (X11::wm_supports("_NET_CLOSE_WINDOW")) {
        // Through the window manager, as its close button does.
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = window;
        close.xclient.message_type = X11::atom("_NET_CLOSE_WINDOW");
        close.xclient.format = 32;
        close.xclient.data.l[0] = CurrentTime;
        close.xclient.data.l[1] = 1;
        XSendEvent(dpy(), X11::root_window(), False, SubstructureNotifyMask | SubstructureRedirectMask, &close);
    } else {
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = window;
        close.xclient.message_type = X11::atom("WM_PROTOCOLS");
        close.xclient.format = 32;
        close.xclient.data.l[0] = static_cast<long>(X11::atom("WM_DELETE_WINDOW"));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy(), window, False, NoEventMask, &close);
    }
    ASSERT_TRUE(pump_until([&] { return contains_slot(frame->slots, 5); }));
    EXPECT_EQ(slots_without_focus(*frame), (std::vector<int>{24, 7, 5}));
    process_messages();
    EXPECT_TRUE(viewable(window));
}

TEST_F(WindowTest, InjectedInputBecomesEvents) {
    auto frame = shown_frame(Point{300, 200}, Extent{400, 300});
    Window window = frame->native_window->handle;
    const Point origin = client_rect(window).origin;
    Input::InputState& input = *frame->input;

    auto move_to = [&](int x, int y) {
        XTestFakeMotionEvent(dpy(), X11::screen(), origin.x + x, origin.y + y, CurrentTime);
        XFlush(dpy());
        return pump_until([&] { return input.mouse_position == Point{x, y}; });
    };
    ASSERT_TRUE(move_to(10, 10));
    ASSERT_TRUE(move_to(13, 8));
    EXPECT_EQ(frame->mouse, (std::vector<int>{13, 8, 3, -2}));
    EXPECT_EQ(input.mouse_previous, (Point{10, 10}));
    EXPECT_EQ(input.mouse_delta, (Point{0, 0}));

    // Left button: every handler already sees it held.
    forget(*frame);
    std::vector<bool> held;
    frame->observer = [&](int) {
        if (frame->types.back() != FOCUS_EVENT_TYPE) held.push_back(input.mouse_left);
    };
    XTestFakeButtonEvent(dpy(), 1, True, CurrentTime);
    XFlush(dpy());
    ASSERT_TRUE(pump_until([&] { return contains_slot(frame->slots, 17); }));
    EXPECT_EQ(slots_without_focus(*frame), (std::vector<int>{24, 20, 19, 18, 17}));
    EXPECT_EQ(held, std::vector<bool>(5, true));
    frame->observer = nullptr;
    XTestFakeButtonEvent(dpy(), 1, False, CurrentTime);
    XFlush(dpy());
    ASSERT_TRUE(pump_until([&] { return !input.mouse_left; }));

    // Wheel: one notch away from the user, then one toward.
    for (auto [button, amount] : {std::pair{4u, 14400}, std::pair{5u, -14400}}) {
        frame->scroll.clear();
        XTestFakeButtonEvent(dpy(), button, True, CurrentTime);
        XTestFakeButtonEvent(dpy(), button, False, CurrentTime);
        XFlush(dpy());
        ASSERT_TRUE(pump_until([&] { return !frame->scroll.empty(); })) << button;
        EXPECT_EQ(frame->scroll, (std::vector<int>{0, amount})) << button;
        EXPECT_EQ(input.scroll, (Point{0, 0}));
    }

    // Escape, with the keyboard focus on the window.
    XSetInputFocus(dpy(), window, RevertToParent, CurrentTime);
    XSync(dpy(), False);
    bool escape_held_inside = false;
    frame->observer = [&](int slot) {
        if (slot == 22) escape_held_inside = input.is_key_down(27);
    };
    const KeyCode escape = XKeysymToKeycode(dpy(), XK_Escape);
    XTestFakeKeyEvent(dpy(), escape, True, CurrentTime);
    XFlush(dpy());
    ASSERT_TRUE(pump_until([&] { return frame->key == 27; }));
    EXPECT_TRUE(escape_held_inside);
    XTestFakeKeyEvent(dpy(), escape, False, CurrentTime);
    XFlush(dpy());
    ASSERT_TRUE(pump_until([&] { return !input.is_key_down(27); }));
    EXPECT_FALSE(input.is_key_down(83));

    // A letter gives its upper-case code whatever the shift state; Shift gives 16.
    frame->observer = nullptr;
    const KeyCode shift = XKeysymToKeycode(dpy(), XK_Shift_L);
    const KeyCode s_key = XKeysymToKeycode(dpy(), XK_s);
    XTestFakeKeyEvent(dpy(), shift, True, CurrentTime);
    XTestFakeKeyEvent(dpy(), s_key, True, CurrentTime);
    XFlush(dpy());
    ASSERT_TRUE(pump_until([&] { return input.is_key_down(83); }));
    EXPECT_TRUE(input.is_key_down(16));
    XTestFakeKeyEvent(dpy(), s_key, False, CurrentTime);
    XTestFakeKeyEvent(dpy(), shift, False, CurrentTime);
    XFlush(dpy());
    ASSERT_TRUE(pump_until([&] { return !input.is_key_down(16) && !input.is_key_down(83); }));
}

// Keys that type text give a character event after their key-down: Shift makes capitals,
// punctuation comes through, and keys that type nothing (Shift, Escape) give none.
TEST_F(WindowTest, TypedKeysBecomeCharactersAfterTheirKeyDown) {
    auto frame = shown_frame(Point{300, 200}, Extent{400, 300});
    Window window = frame->native_window->handle;
    XSetInputFocus(dpy(), window, RevertToParent, CurrentTime);
    XSync(dpy(), False);
    auto tap = [&](KeySym symbol) {
        const KeyCode code = XKeysymToKeycode(dpy(), symbol);
        XTestFakeKeyEvent(dpy(), code, True, CurrentTime);
        XTestFakeKeyEvent(dpy(), code, False, CurrentTime);
    };
    const KeyCode shift = XKeysymToKeycode(dpy(), XK_Shift_L);
    XTestFakeKeyEvent(dpy(), shift, True, CurrentTime);
    tap(XK_a);
    XTestFakeKeyEvent(dpy(), shift, False, CurrentTime);
    tap(XK_b);
    tap(XK_Escape);
    tap(XK_slash);
    tap(XK_7);
    XFlush(dpy());
    ASSERT_TRUE(pump_until([&] { return frame->typed.size() >= 4 && !frame->input->is_key_down(55); }));
    const std::vector<std::pair<int, int>> expected = {{'A', 65}, {'b', 66}, {'/', 191}, {'7', 55}};
    EXPECT_EQ(frame->typed, expected);
}

TEST_F(WindowTest, SyntheticConfigureCarriesRootCoordinates) {
    auto frame = shown_frame(Point{150, 120}, Extent{200, 100});
    Window window = frame->native_window->handle;
    // Window managers confirm a move with a synthetic ConfigureNotify in root coordinates,
    // which must be taken as they are, not translated again.
    forget(*frame);
    send_synthetic_configure(window, Point{151, 121}, Extent{200, 100});
    ASSERT_TRUE(pump_until([&] { return frame->moved == std::vector<int>{151, 121}; }));
    EXPECT_EQ(frame->position, (Point{151, 121}));
    EXPECT_EQ(slots_without_focus(*frame), (std::vector<int>{24, 7, 2}));  // same size: no resize
}

TEST_F(WindowTest, PingFromTheWindowManagerIsAnswered) {
    RecordingFrame frame(nullptr, DEMO_STYLE, DEMO_BUTTONS);
    // A second client listens on the root window, where the answer goes.
    Display* listener = XOpenDisplay(nullptr);
    ASSERT_NE(listener, nullptr);
    const Window root = DefaultRootWindow(listener);
    XSelectInput(listener, root, SubstructureNotifyMask);
    const Atom protocols = XInternAtom(listener, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(listener, "_NET_WM_PING", False);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = frame.native_window->handle;
    request.xclient.message_type = protocols;
    request.xclient.format = 32;
    request.xclient.data.l[0] = static_cast<long>(ping);
    request.xclient.data.l[1] = 4242;  // the WM's timestamp comes back unchanged
    request.xclient.data.l[2] = static_cast<long>(frame.native_window->handle);
    XSendEvent(listener, frame.native_window->handle, False, NoEventMask, &request);
    XSync(listener, False);

    bool answered = false;
    EXPECT_TRUE(pump_until([&] {
        while (!answered && XPending(listener) > 0) {
            XEvent event;
            XNextEvent(listener, &event);
            answered = event.type == ClientMessage && event.xclient.window == root &&
                       static_cast<Atom>(event.xclient.data.l[0]) == ping && event.xclient.data.l[1] == 4242;
        }
        return answered;
    }));
    XCloseDisplay(listener);
    EXPECT_TRUE(frame.slots.empty());  // a ping is no event of the frame
}

TEST_F(WindowTest, MinimiseMaximiseAndRestoreWithAWindowManager) {
    // Bare X servers have no window manager: there is nothing to wait for there.
    if (!X11::wm_supports("_NET_WM_STATE_MAXIMIZED_VERT")) GTEST_SKIP() << "no EWMH window manager";
    auto frame = shown_frame(Point{100, 100}, Extent{300, 200});
    Window window = frame->native_window->handle;

    forget(*frame);
    frame->set_state(3, 0);
    ASSERT_TRUE(pump_until([&] { return contains_slot(frame->slots, 3); }));
    // The maximise event is followed by a resize.
    auto maximise = std::find(frame->slots.begin(), frame->slots.end(), 3);
    EXPECT_TRUE(contains_slot(std::vector<int>(maximise, frame->slots.end()), 1));
    ASSERT_TRUE(pump_until([&] { return client_rect(window).size.width > 300; }));
    ASSERT_TRUE(pump_until([&] { return frame->size == client_rect(window).size; }));

    forget(*frame);
    frame->set_state(0, 0);
    ASSERT_TRUE(pump_until([&] { return frame->size == Extent{300, 200}; }));
    EXPECT_FALSE(contains_slot(frame->slots, 3));
    EXPECT_FALSE(contains_slot(frame->slots, 4));

    forget(*frame);
    frame->set_state(2, 0);
    ASSERT_TRUE(pump_until([&] { return contains_slot(frame->slots, 4); }));
    EXPECT_EQ(frame->size, (Extent{300, 200}));  // X keeps the size of a minimised window
    ASSERT_TRUE(pump_until([&] { return !viewable(window); }));

    forget(*frame);
    frame->set_state(0, 0);
    ASSERT_TRUE(pump_until([&] { return viewable(window) && contains_slot(frame->slots, 1); }));
    EXPECT_FALSE(contains_slot(frame->slots, 3));
    EXPECT_EQ(frame->state, 0);
    EXPECT_TRUE(checks().empty());
}
