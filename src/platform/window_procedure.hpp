#pragma once

#include "platform/message.hpp"

namespace Sarn {

namespace Frame {
class FrameBase;
}

// Finds the frame of the message's window in frame_registry and handles the message for it.
// Returns false, doing nothing, for windows of no frame.
bool window_procedure(const Message& message);

// Updates the frame's input record and geometry and dispatches the event the message stands
// for; mouse_delta and scroll are non-zero only while their own event is dispatched. Returns
// true for every message it knows.
bool handle_message(Frame::FrameBase& frame, const Message& message);

}  // namespace Sarn
