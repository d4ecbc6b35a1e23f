#pragma once

// Internal: lets a native window tell the live OpenGL context that it is going away.

namespace Sarn {

class NativeWindow;

// When the context is current on `window`, moves it to its hidden window first, so that GL
// calls made after the window is gone (releasing GL objects at shutdown) never reach a
// destroyed drawable.
void context_window_destroyed(NativeWindow* window);

}  // namespace Sarn
