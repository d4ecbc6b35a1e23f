#pragma once

// Internal: the selections' side of the event translation.

union _XEvent;

namespace Sarn::X11 {

// Answers another program's request for a selection we hold, or forgets one taken from us.
// True when `event` was such a request or notice.
bool handle_selection_event(const _XEvent& event);

}  // namespace Sarn::X11
