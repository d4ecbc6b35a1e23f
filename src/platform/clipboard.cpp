#include "platform/clipboard.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

#include "platform/x11_connection.hpp"
#include "platform/x11_selection.hpp"

namespace Sarn {

namespace {

constexpr int ANSWER_TIMEOUT_MS = 500;
// Longest text taken from another program, in 32-bit units as X counts property lengths;
// larger transfers go in pieces (INCR), which a path field has no use for.
constexpr long MAX_TEXT_UNITS = 1 << 20;

struct Selections {
    Window owner = 0;  // our own window that holds them, never mapped
    std::string text[2];
};

Selections& selections() {
    static Selections state;
    return state;
}

Atom selection_atom(Selection selection) {
    return selection == Selection::Clipboard ? X11::atom("CLIPBOARD") : XA_PRIMARY;
}

int index_of(Selection selection) { return selection == Selection::Clipboard ? 0 : 1; }

Window owner_window() {
    Selections& state = selections();
    if (state.owner == 0) {
        Display* dpy = X11::display();
        state.owner = XCreateSimpleWindow(dpy, X11::root_window(), 0, 0, 1, 1, 0, 0, 0);
    }
    return state.owner;
}

// Waits for the answer to our conversion request; false when none comes in time.
bool wait_for_answer(Display* dpy, Window window, XEvent& answer) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ANSWER_TIMEOUT_MS);
    while (true) {
        if (XCheckTypedWindowEvent(dpy, window, SelectionNotify, &answer)) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd connection{ConnectionNumber(dpy), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(left.count()));
    }
}

// Asks the owner of `selection` for its text as `target`; false when it has none to give.
bool convert(Display* dpy, Atom selection, Atom target, std::string& text) {
    const Window window = owner_window();
    const Atom property = X11::atom("IKDEMO_SELECTION");
    XConvertSelection(dpy, selection, target, property, window, CurrentTime);
    XEvent answer;
    if (!wait_for_answer(dpy, window, answer) || answer.xselection.property == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(dpy, window, property, 0, MAX_TEXT_UNITS, True, AnyPropertyType, &type,
                                          &format, &count, &remaining, &data);
    const bool ok = status == Success && data != nullptr && format == 8 && type != X11::atom("INCR");
    if (ok) text.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr) XFree(data);
    return ok;
}

}  // namespace

void set_selection_text(Selection selection, const std::string& text) {
    Display* dpy = X11::display();
    selections().text[index_of(selection)] = text;
    XSetSelectionOwner(dpy, selection_atom(selection), owner_window(), CurrentTime);
    XFlush(dpy);
}

std::string get_selection_text(Selection selection) {
    Display* dpy = X11::display();
    const Atom atom = selection_atom(selection);
    const Window owner = XGetSelectionOwner(dpy, atom);
    if (owner == None) return "";
    // Asking ourselves through the server would wait for an answer only we can give.
    if (owner == selections().owner) return selections().text[index_of(selection)];
    std::string text;
    if (convert(dpy, atom, X11::atom("UTF8_STRING"), text)) return text;
    // Older programs offer Latin-1 only.
    std::string latin1;
    if (!convert(dpy, atom, XA_STRING, latin1)) return "";
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

namespace X11 {

bool handle_selection_event(const XEvent& event) {
    Selections& state = selections();
    if (state.owner == 0) return false;
    if (event.type == SelectionClear && event.xselectionclear.window == state.owner) {
        // Another program took it: what we offered is no longer what pasting gives.
        state.text[event.xselectionclear.selection == XA_PRIMARY ? 1 : 0].clear();
        return true;
    }
    if (event.type != SelectionRequest || event.xselectionrequest.owner != state.owner) return false;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    Display* dpy = display();
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // Old clients leave the property out and mean the target's name.
    reply.xselection.property = request.property != None ? request.property : request.target;
    const std::string& text = state.text[request.selection == XA_PRIMARY ? 1 : 0];
    const Atom utf8 = atom("UTF8_STRING");
    if (request.target == atom("TARGETS")) {
        const long targets[] = {static_cast<long>(atom("TARGETS")), static_cast<long>(utf8), static_cast<long>(XA_STRING)};
        XChangeProperty(dpy, request.requestor, reply.xselection.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(targets), 3);
    } else if (request.target == utf8 || request.target == XA_STRING) {
        // Our text is UTF-8; a STRING request gets the same bytes, right for ASCII paths.
        XChangeProperty(dpy, request.requestor, reply.xselection.property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    } else {
        reply.xselection.property = None;
    }
    XSendEvent(dpy, request.requestor, False, NoEventMask, &reply);
    XFlush(dpy);
    return true;
}

}  // namespace X11

}  // namespace Sarn
