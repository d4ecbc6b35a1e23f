#pragma once

// Internal: the one place where X events become the window procedure's messages.

#include "platform/geometry.hpp"
#include "platform/message.hpp"

union _XEvent;

namespace Sarn {
class NativeWindow;
}

namespace Sarn::X11 {

// Longest run of messages one X event turns into (a configure that moves and resizes, a key
// press that also types a character).
constexpr int MAX_MESSAGES_PER_EVENT = 2;

// Turns `event` into messages for its window and returns how many were written to `out`.
// Events of windows the library did not create, and events with no counterpart, give none.
// Answers the window manager's _NET_WM_PING itself.
int translate_event(const _XEvent& event, Message (&out)[MAX_MESSAGES_PER_EVENT]);

// The move and resize messages for `window` now having its client area at `position` (root
// coordinates) with `size`: each only when it differs from what was last reported, which it
// then becomes. Returns how many were written to `out`.
int geometry_messages(NativeWindow& window, Point position, Extent size, Message (&out)[MAX_MESSAGES_PER_EVENT]);

}  // namespace Sarn::X11
