#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "platform/x11_translate.hpp"
#include "platform/x11_selection.hpp"

#include "platform/key_codes.hpp"
#include "platform/native_window.hpp"
#include "platform/x11_connection.hpp"

namespace Sarn::X11 {

namespace {

// X names one wheel notch as a button press; the message carries the classic 120 per notch.
constexpr std::int32_t WHEEL_NOTCH = 120;

Message message_for(unsigned long window, MessageKind kind) {
    Message message;
    message.window = window;
    message.kind = kind;
    return message;
}

// The atoms of a window's _NET_WM_STATE and whether WM_STATE says iconic.
struct WindowManagerState {
    bool maximized = false;
    bool minimized = false;
};

WindowManagerState read_wm_state(Window window) {
    Display* dpy = display();
    WindowManagerState state;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, window, atom("_NET_WM_STATE"), 0, 64, False, XA_ATOM, &type, &format,
                           &count, &remaining, &data) == Success && data != nullptr) {
        // Format-32 items come back as C longs.
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        bool vertical = false, horizontal = false;
        for (unsigned long i = 0; i < count; ++i) {
            if (atoms[i] == atom("_NET_WM_STATE_MAXIMIZED_VERT")) vertical = true;
            if (atoms[i] == atom("_NET_WM_STATE_MAXIMIZED_HORZ")) horizontal = true;
            if (atoms[i] == atom("_NET_WM_STATE_HIDDEN")) state.minimized = true;
        }
        state.maximized = vertical && horizontal;
        XFree(data);
    }
    data = nullptr;
    Atom wm_state = atom("WM_STATE");
    if (XGetWindowProperty(dpy, window, wm_state, 0, 2, False, wm_state, &type, &format, &count,
                           &remaining, &data) == Success && data != nullptr) {
        if (count >= 1 && reinterpret_cast<const unsigned long*>(data)[0] == IconicState) state.minimized = true;
        XFree(data);
    }
    return state;
}

int translate_configure(const XConfigureEvent& configure, NativeWindow& window,
                        Message (&out)[MAX_MESSAGES_PER_EVENT]) {
    Point position{configure.x, configure.y};
    // A reparenting WM reports real configures relative to its frame; only synthetic ones (sent
    // by the WM itself) carry root coordinates.
    if (!configure.send_event) {
        Window child = 0;
        XTranslateCoordinates(display(), configure.window, root_window(), 0, 0, &position.x,
                              &position.y, &child);
    }
    return geometry_messages(window, position, Extent{configure.width, configure.height}, out);
}

int translate_state_change(Window handle, NativeWindow& window, Message* out) {
    WindowManagerState state = read_wm_state(handle);
    std::int32_t kind = -1;
    if (state.minimized && !window.reported_minimized) {
        kind = SizeKind::MINIMIZED;
    } else if (!state.minimized && state.maximized && (!window.reported_maximized || window.reported_minimized)) {
        kind = SizeKind::MAXIMIZED;
    } else if (!state.minimized && !state.maximized && (window.reported_maximized || window.reported_minimized)) {
        kind = SizeKind::RESTORED;
    }
    window.reported_minimized = state.minimized;
    window.reported_maximized = state.maximized;
    if (kind < 0) return 0;
    Message& resize = out[0] = message_for(handle, MessageKind::Size);
    // X keeps a minimised window's size: that is the size reported with it.
    resize.width = window.reported_size.width;
    resize.height = window.reported_size.height;
    resize.size_kind = kind;
    return 1;
}

// The character a key press types, as a Unicode code point, or 0 for none (modifiers,
// function keys, control characters). XLookupString applies Shift and Caps Lock and gives
// Latin-1, whose bytes are the first 256 code points; keysyms beyond it carry their code point
// directly (0x01000000 plus the code point).
std::uint32_t typed_character(XKeyEvent& key) {
    char text[8] = {};
    KeySym keysym = 0;
    const int length = XLookupString(&key, text, sizeof text, &keysym, nullptr);
    if (length == 1) {
        const auto byte = static_cast<unsigned char>(text[0]);
        return byte >= 0x20 && byte != 0x7F ? byte : 0;
    }
    if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) return static_cast<std::uint32_t>(keysym - 0x01000000);
    return 0;
}

int translate_key(const XKeyEvent& key_event, MessageKind kind, Message* out) {
    XKeyEvent key = key_event;  // XLookupKeysym takes a non-const event
    KeySym keysym = XLookupKeysym(&key, 0);
    // The keypad's digits are at level 1 and count as such while Num Lock (Mod2) is on.
    if (key.state & Mod2Mask) {
        KeySym level1 = XLookupKeysym(&key, 1);
        if ((level1 >= XK_KP_0 && level1 <= XK_KP_9) || level1 == XK_KP_Decimal) keysym = level1;
    }
    int count = 0;
    std::int32_t code = virtual_key_from_keysym(keysym);
    if (code != 0) {
        Message& message = out[count++] = message_for(key.window, kind);
        message.key = code;
    }
    // Text input follows its key's down message, as a text field expects.
    if (kind == MessageKind::KeyDown) {
        if (const std::uint32_t character = typed_character(key)) {
            Message& message = out[count++] = message_for(key.window, MessageKind::Character);
            message.character = character;
        }
    }
    return count;
}

int translate_button(const XButtonEvent& button, bool pressed, Message* out) {
    MessageKind kind;
    std::int32_t wheel = 0;
    switch (button.button) {
        case Button1: kind = pressed ? MessageKind::LeftDown : MessageKind::LeftUp; break;
        case Button2: kind = pressed ? MessageKind::MiddleDown : MessageKind::MiddleUp; break;
        case Button3: kind = pressed ? MessageKind::RightDown : MessageKind::RightUp; break;
        // Buttons 4 to 7 are wheel notches: press only, the release carries nothing.
        case Button4: kind = MessageKind::Wheel; wheel = WHEEL_NOTCH; break;
        case Button5: kind = MessageKind::Wheel; wheel = -WHEEL_NOTCH; break;
        case 6: kind = MessageKind::HorizontalWheel; wheel = -WHEEL_NOTCH; break;
        case 7: kind = MessageKind::HorizontalWheel; wheel = WHEEL_NOTCH; break;
        default: return 0;
    }
    if (wheel != 0 && !pressed) return 0;
    Message& message = out[0] = message_for(button.window, kind);
    message.wheel = wheel;
    return 1;
}

}  // namespace

int geometry_messages(NativeWindow& window, Point position, Extent size, Message (&out)[MAX_MESSAGES_PER_EVENT]) {
    int count = 0;
    if (position != window.reported_position) {
        window.reported_position = position;
        Message& move = out[count++] = message_for(window.handle, MessageKind::Move);
        move.x = position.x;
        move.y = position.y;
    }
    if (size != window.reported_size) {
        window.reported_size = size;
        Message& resize = out[count++] = message_for(window.handle, MessageKind::Size);
        resize.width = size.width;
        resize.height = size.height;
        resize.size_kind = SizeKind::RESTORED;
    }
    return count;
}

int translate_event(const XEvent& event, Message (&out)[MAX_MESSAGES_PER_EVENT]) {
    // Selections are held by a window of their own, which no frame owns.
    if (handle_selection_event(event)) return 0;
    NativeWindow* window = NativeWindow::find(event.xany.window);
    if (window == nullptr) return 0;
    switch (event.type) {
        case ConfigureNotify:
            return translate_configure(event.xconfigure, *window, out);
        case PropertyNotify: {
            const Atom property = event.xproperty.atom;
            if (property != atom("_NET_WM_STATE") && property != atom("WM_STATE")) return 0;
            return translate_state_change(event.xproperty.window, *window, out);
        }
        case ClientMessage: {
            if (event.xclient.message_type != atom("WM_PROTOCOLS")) return 0;
            const auto protocol = static_cast<Atom>(event.xclient.data.l[0]);
            if (protocol == atom("WM_DELETE_WINDOW")) {
                out[0] = message_for(event.xclient.window, MessageKind::Close);
                return 1;
            }
            if (protocol == atom("_NET_WM_PING")) {
                // The WM checks that we still answer: send the ping back to the root window.
                XEvent reply = event;
                reply.xclient.window = root_window();
                XSendEvent(display(), root_window(), False,
                           SubstructureNotifyMask | SubstructureRedirectMask, &reply);
            }
            return 0;
        }
        case KeyPress:
            return translate_key(event.xkey, MessageKind::KeyDown, out);
        case KeyRelease:
            return translate_key(event.xkey, MessageKind::KeyUp, out);
        case ButtonPress:
            return translate_button(event.xbutton, true, out);
        case ButtonRelease:
            return translate_button(event.xbutton, false, out);
        case FocusIn:
        case FocusOut:
            // Focus moving for a pointer or keyboard grab (a drag, a window-manager move) is
            // no change of the window's focus.
            if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab) return 0;
            out[0] = message_for(event.xfocus.window, event.type == FocusIn ? MessageKind::FocusGained : MessageKind::FocusLost);
            return 1;
        case MotionNotify: {
            Message& message = out[0] = message_for(event.xmotion.window, MessageKind::MouseMove);
            message.x = event.xmotion.x;  // relative to the window: client coordinates
            message.y = event.xmotion.y;
            return 1;
        }
        default:
            return 0;
    }
}

}  // namespace Sarn::X11
