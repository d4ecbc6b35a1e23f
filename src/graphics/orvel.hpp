#pragma once

namespace Orvel {

// Starts the library once, with the OpenGL context current and before any program, mesh or
// framebuffer object exists: the GL state every drawing starts from (seamless cube maps,
// depth test, alpha blending function), the font library, the built-in program registry, the
// OpenCL probe and the framebuffer binding states.
void init();

// Stops it once, after the last such object is gone and before the context is: the reverse.
void deinit();

}  // namespace Orvel
