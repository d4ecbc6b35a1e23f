#pragma once

// Internal: the GLX framebuffer configuration every window of the program is created with.
// Declares no X or GLX types.

namespace Sarn::GLX {

struct FramebufferConfig {
    void* config = nullptr;  // GLXFBConfig
    void* visual = nullptr;  // Visual* of that configuration
    int depth = 0;           // depth of that visual
};

// Makes sure the display has GLX 1.3 or later; ends the program with one line otherwise.
void require_glx();

// Walks the screen's configurations in the server's order and takes the first satisfactory
// one (see choose_pixel_format).
FramebufferConfig choose_framebuffer_config();

}  // namespace Sarn::GLX
