#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

// Another program holding an X selection (CLIPBOARD or PRIMARY) with a text, as an editor
// does after the user copied or selected: on its own connection and thread, it answers every
// request for the text until it goes away.
class XSelectionOwner {
public:
    XSelectionOwner(const char* selection_name, std::string text) : text_(std::move(text)) {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        selection_ = XInternAtom(display_, selection_name, False);
        XSetSelectionOwner(display_, selection_, window_, CurrentTime);
        XSync(display_, False);
        owned_ = XGetSelectionOwner(display_, selection_) == window_;
        thread_ = std::thread([this] { serve(); });
    }
    ~XSelectionOwner() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    XSelectionOwner(const XSelectionOwner&) = delete;
    XSelectionOwner& operator=(const XSelectionOwner&) = delete;

    bool owned() const { return owned_; }

private:
    void serve() {
        const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        while (!stop_) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type != SelectionRequest) continue;
                const XSelectionRequestEvent& request = event.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = request.requestor;
                reply.xselection.selection = request.selection;
                reply.xselection.target = request.target;
                reply.xselection.time = request.time;
                reply.xselection.property = None;
                if (request.target == utf8 || request.target == XA_STRING) {
                    XChangeProperty(display_, request.requestor, request.property, request.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(text_.data()), static_cast<int>(text_.size()));
                    reply.xselection.property = request.property;
                }
                XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
                XFlush(display_);
            }
            pollfd connection{ConnectionNumber(display_), POLLIN, 0};
            poll(&connection, 1, 10);
        }
    }

    Display* display_ = nullptr;
    Window window_ = 0;
    Atom selection_ = 0;
    std::string text_;
    bool owned_ = false;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
