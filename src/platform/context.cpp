// GLEW first (it must precede gl.h), then plain <GL/glx.h>: glxew.h is never included, so
// the GLX calls used here are the library's own and glXCreateContextAttribsARB and the swap
// interval calls are fetched with glXGetProcAddressARB.
#include <GL/glew.h>
#include <GL/glx.h>

#include "platform/context.hpp"

#include <cstring>

#include "base/check.hpp"
#include "platform/context_tracking.hpp"
#include "platform/flags.hpp"
#include "platform/frame_base.hpp"
#include "platform/native_window.hpp"
#include "platform/x11_connection.hpp"

namespace Sarn {

namespace {

// The context alive in the program, so that a window being destroyed can move it away.
Context* live_context = nullptr;

// GLX_ARB_create_context attribute names and values.
constexpr int CONTEXT_MAJOR_VERSION = 0x2091;
constexpr int CONTEXT_MINOR_VERSION = 0x2092;
constexpr int CONTEXT_FLAGS = 0x2094;
constexpr int CONTEXT_DEBUG_BIT = 0x0001;
constexpr int CONTEXT_PROFILE_MASK = 0x9126;
constexpr int CONTEXT_CORE_PROFILE_BIT = 0x0001;

using CreateContextAttribs = GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);
using SwapIntervalEXT = void (*)(Display*, GLXDrawable, int);
using SwapIntervalInteger = int (*)(int);  // the MESA and SGI forms

// True when the screen's GLX extension string names `extension` exactly.
bool has_glx_extension(const char* extension) {
    const char* list = glXQueryExtensionsString(X11::display(), X11::screen());
    if (list == nullptr) return false;
    std::size_t length = std::strlen(extension);
    for (const char* at = list; (at = std::strstr(at, extension)) != nullptr; at += length) {
        bool starts = at == list || at[-1] == ' ';
        bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

template <typename Function>
Function glx_function(const char* name) {
    return reinterpret_cast<Function>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

}  // namespace

void context_window_destroyed(NativeWindow* window) {
    if (live_context == nullptr || window == nullptr || window == live_context->hidden_window) return;
    if (live_context->current_window == window) live_context->make_current(static_cast<NativeWindow*>(nullptr));
}

Context::Context(Detached, int gl_major_version, int gl_minor_version)
    : gl_major(gl_major_version), gl_minor(gl_minor_version) {}

Context::Context(int major, int minor, bool debug_output) {
    debug = debug_output;
    hidden_window = new NativeWindow(Flags::STYLE_BORDER | Flags::STYLE_TITLED, Flags::BUTTON_CLOSE,
                                     nullptr, Point{0, 0}, Extent{10, 10});
    Display* dpy = X11::display();
    GLXFBConfig config = static_cast<GLXFBConfig>(hidden_window->framebuffer_config);
    const std::string display_name = X11::display_name();

    // A legacy context first, only so that the extension entry points can be loaded.
    X11::ErrorTrap legacy_trap;
    GLXContext legacy = glXCreateNewContext(dpy, config, GLX_RGBA_TYPE, nullptr, True);
    if (legacy_trap.release() != 0 || legacy == nullptr) {
        X11::fatal("GLX: display \"%s\" cannot create an OpenGL context", display_name.c_str());
    }
    glXMakeCurrent(dpy, hidden_window->device_context, legacy);
    init_extensions();

    auto create_context = glx_function<CreateContextAttribs>("glXCreateContextAttribsARB");
    const int attributes[] = {CONTEXT_MAJOR_VERSION, major,
                              CONTEXT_MINOR_VERSION, minor,
                              CONTEXT_FLAGS,         debug ? CONTEXT_DEBUG_BIT : 0,
                              CONTEXT_PROFILE_MASK,  CONTEXT_CORE_PROFILE_BIT,
                              0};
    GLXContext created = nullptr;
    int error = 0;
    if (create_context != nullptr && has_glx_extension("GLX_ARB_create_context")) {
        // An unsupported version is reported as an X error (GLXBadFBConfig or BadMatch),
        // which would otherwise end the program through Xlib's default handler.
        X11::ErrorTrap trap;
        created = create_context(dpy, config, nullptr, True, attributes);
        error = trap.release();
    }
    glXMakeCurrent(dpy, 0, nullptr);
    glXDestroyContext(dpy, legacy);
    if (created == nullptr || error != 0) {
        if (created != nullptr) glXDestroyContext(dpy, created);
        X11::fatal("GLX: display \"%s\" cannot create an OpenGL %d.%d core-profile%s context (X error %d)",
                   display_name.c_str(), major, minor, debug ? " debug" : "", error);
    }
    gl_context = created;

    current_frame = nullptr;
    current_window = hidden_window;
    glXMakeCurrent(dpy, hidden_window->device_context, created);
    init_extensions();
    live_context = this;

    if (debug) {
        glDebugMessageCallback(&Context::debug_callback, this);
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    }

    gl_major = gl_minor = gl_release = -1;
    glsl_major = glsl_minor = glsl_release = -1;
    parse_version(get_gl_string(GL_VERSION), gl_major, gl_minor, gl_release);
    parse_version(get_gl_string(GL_SHADING_LANGUAGE_VERSION), glsl_major, glsl_minor, glsl_release);
}

Context::~Context() {
    // A detached context owns nothing.
    if (gl_context == nullptr && hidden_window == nullptr) return;
    if (live_context == this) live_context = nullptr;
    Display* dpy = X11::display();
    make_current(static_cast<NativeWindow*>(nullptr));
    glXMakeCurrent(dpy, 0, nullptr);
    if (gl_context != nullptr) glXDestroyContext(dpy, static_cast<GLXContext>(gl_context));
    gl_context = nullptr;
    delete hidden_window;
    hidden_window = nullptr;
}

void Context::init_extensions() {
    glewExperimental = GL_TRUE;
    GLenum result = glewInit();
    // glewInit loads the GL entry points before it looks at GLX; a GLEW built for GLX that
    // finds no current GLX display has still loaded everything this program calls.
    if (result != GLEW_OK && result != GLEW_ERROR_NO_GLX_DISPLAY) {
        X11::fatal("GLEW: cannot load the OpenGL entry points on display \"%s\" (%s)",
                   X11::display_name().c_str(),
                   reinterpret_cast<const char*>(glewGetErrorString(result)));
    }
    // glewInit on a core profile leaves GL_INVALID_ENUM from its extension-string query.
    glGetError();
    check(has_glx_extension("GLX_ARB_create_context"), "Context creation not supported!");
}

void Context::make_current(Frame::FrameBase* frame) {
    make_current(frame != nullptr ? frame->native_window : nullptr);
    current_frame = frame;
}

void Context::make_current(NativeWindow* window) {
    if (window == current_window) return;
    current_window = window;
    if (gl_context == nullptr) return;
    Display* dpy = X11::display();
    auto context = static_cast<GLXContext>(gl_context);
    if (window != nullptr) {
        glXMakeCurrent(dpy, window->device_context, context);
    } else {
        glXMakeCurrent(dpy, hidden_window->device_context, context);
        current_frame = nullptr;
    }
}

void Context::set_vsync(bool on) {
    if (gl_context == nullptr) return;
    const int interval = on ? 1 : 0;
    Display* dpy = X11::display();
    X11::ErrorTrap trap;
    if (has_glx_extension("GLX_EXT_swap_control")) {
        if (auto swap_interval = glx_function<SwapIntervalEXT>("glXSwapIntervalEXT")) {
            swap_interval(dpy, glXGetCurrentDrawable(), interval);
        }
    } else if (has_glx_extension("GLX_MESA_swap_control")) {
        if (auto swap_interval = glx_function<SwapIntervalInteger>("glXSwapIntervalMESA")) {
            swap_interval(interval);
        }
    } else if (has_glx_extension("GLX_SGI_swap_control") && interval > 0) {
        // The SGI form refuses 0: synchronisation cannot be switched off through it.
        if (auto swap_interval = glx_function<SwapIntervalInteger>("glXSwapIntervalSGI")) {
            swap_interval(interval);
        }
    }
    trap.release();
}

void Context::swap_buffers() {
    if (gl_context == nullptr) return;
    NativeWindow* window = current_window != nullptr ? current_window : hidden_window;
    window->swap_buffers();
}

std::string Context::get_gl_string(unsigned int name) {
    const GLubyte* text = glGetString(name);
    if (text == nullptr) return "Sarn::Unknown";
    return reinterpret_cast<const char*>(text);
}

}  // namespace Sarn
