// The browser build's OpenGL context: WebGL 2 (OpenGL ES 3.0) on the page's canvas. There is
// no hidden window; the canvas exists before the context and outlives it.
#include <GL/glew.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>

#include "platform/browser/browser_page.hpp"
#include "platform/context.hpp"
#include "platform/context_tracking.hpp"
#include "platform/frame_base.hpp"
#include "platform/native_window.hpp"

namespace Sarn {

void context_window_destroyed(NativeWindow*) {}

Context::Context(Detached, int gl_major_version, int gl_minor_version)
    : gl_major(gl_major_version), gl_minor(gl_minor_version) {}

// Whatever desktop version is asked for, the browser offers WebGL 2, which is OpenGL ES 3.0
// and GLSL ES 3.00; the shaders are generated for that.
Context::Context(int, int, bool debug_output) {
    debug = debug_output;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    // The frame resolves its own multisampled framebuffer into the canvas, which a blit can
    // only do into a single-sampled buffer of the same format: RGBA, no antialiasing.
    attributes.alpha = true;
    attributes.antialias = false;
    attributes.depth = true;
    attributes.stencil = false;
    attributes.premultipliedAlpha = false;
    attributes.preserveDrawingBuffer = false;
    // A software renderer is still a renderer: the demo runs on machines without a GPU.
    attributes.failIfMajorPerformanceCaveat = false;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = emscripten_webgl_create_context(Browser::CANVAS, &attributes);
    if (handle <= 0) {
        std::fprintf(stderr, "WebGL: cannot create a WebGL 2 context on %s (error %d)\n", Browser::CANVAS,
                     static_cast<int>(handle));
        std::exit(EXIT_FAILURE);
    }
    emscripten_webgl_make_context_current(handle);
    gl_context = reinterpret_cast<void*>(static_cast<std::intptr_t>(handle));
    gl_major = 3;
    gl_minor = 0;
    gl_es = true;
    glsl_major = 3;
    glsl_minor = 0;
}

Context::~Context() {
    if (gl_context == nullptr) return;
    emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<std::intptr_t>(gl_context)));
    gl_context = nullptr;
}

// Emscripten binds the WebGL entry points itself.
void Context::init_extensions() {}

void Context::make_current(Frame::FrameBase* frame) {
    make_current(frame != nullptr ? frame->native_window : nullptr);
    current_frame = frame;
}

// Every window is the same canvas, so the context stays where it is.
void Context::make_current(NativeWindow* window) { current_window = window; }

// The browser paces frames with requestAnimationFrame; there is no swap interval to set.
void Context::set_vsync(bool) {}

void Context::swap_buffers() {
    if (current_window != nullptr) current_window->swap_buffers();
}

std::string Context::get_gl_string(unsigned int name) {
    const GLubyte* text = glGetString(name);
    if (text == nullptr) return "Sarn::Unknown";
    return reinterpret_cast<const char*>(text);
}

}  // namespace Sarn
