#pragma once

// Whether the X window with that handle is mapped and viewable (the window manager has
// reparented and shown it), and in the second form also `width` x `height` as the X server has
// it. Kept apart from the fixtures: Xlib's macros clash with GoogleTest.
bool window_shown(unsigned long handle);
bool window_shown(unsigned long handle, int width, int height);
