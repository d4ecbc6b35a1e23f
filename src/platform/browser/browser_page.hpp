#pragma once

#include "platform/message.hpp"

namespace Sarn::Browser {

// The page's canvas (the element with id "canvas"), which every window of the browser build
// draws into: the page decides its size.
constexpr const char* CANVAS = "#canvas";

// Queues a message for the page's window; process_messages hands it on. Messages that come
// before any window exists are dropped, as the desktop drops events of no frame.
void post(Message message);

// Makes `handle` the window that the page's events are for, and starts listening to the
// canvas the first time: its size (in device pixels, following the page and the device pixel
// ratio), the pointer (mouse, pen, touch), the wheel and the keys.
void attach_window(unsigned long handle);
// Stops sending events to `handle` when it is the page's window.
void detach_window(unsigned long handle);

}  // namespace Sarn::Browser
