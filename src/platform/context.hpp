#pragma once

#include <optional>
#include <string>

namespace Sarn {

class NativeWindow;
namespace Frame {
class FrameBase;
}

// The one OpenGL core-profile context of the program, with its own hidden 10 x 10 window so
// that it exists before the first frame and outlives the last. The graphics layer reads
// gl_major and gl_minor to choose the GLSL dialect of generated shaders.
//
// Without an X display, without GLX, or when the driver cannot make a core-profile context of
// the requested version, construction prints one line on stderr naming the problem and the
// display, and ends the program with a failure status.
class Context {
public:
    // Marks a context that records versions only and owns no window or GL context; the
    // shader generator's tests use it to produce sources for any driver version.
    struct Detached {};

    // An OpenGL major.minor core-profile context, with debug output when `debug` is true.
    // It is current on the hidden window afterwards.
    Context(int major, int minor, bool debug);
    Context(Detached, int gl_major_version, int gl_minor_version);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Makes the context current on the frame's window (the hidden window for null).
    void make_current(Frame::FrameBase* frame);
    // Makes the context current on `window`; null means the hidden window. Nothing happens
    // when `window` is the one it was last made current on.
    void make_current(NativeWindow* window);
    // Swap interval 1 when `on`, else 0, for the drawable the context is current on.
    void set_vsync(bool on);
    // Waits for OpenGL to finish and presents the back buffer of the current window.
    void swap_buffers();

    // Loads the OpenGL entry points for the current context (GLEW) and checks that versioned
    // context creation is available ("Context creation not supported!").
    void init_extensions();

    // The driver's string for `name` (a glGetString name), or "Sarn::Unknown" for none.
    static std::string get_gl_string(unsigned int name);

    // Reads "major.minor[.release]" from the first digit of `text` up to the first space.
    // Numbers not read stay as they were (the constructor starts them at -1).
    static void parse_version(const std::string& text, int& major, int& minor, int& release);

    // Registered for driver debug messages in a debug context: prints one line on stdout and
    // ends the program when the severity is above notification.
    static void debug_callback(unsigned int source, unsigned int type, unsigned int id,
                               unsigned int severity, int length, const char* message,
                               const void* user_pointer);

    // The line debug_callback prints for a message, without the newline; none for ignored ids
    // and, after the check "Implementation error!", for values outside the known tables.
    static std::optional<std::string> debug_message_line(unsigned int source, unsigned int type,
                                                         unsigned int id, unsigned int severity,
                                                         const char* message,
                                                         const void* user_pointer);

    int gl_major = -1;
    int gl_minor = -1;
    // An OpenGL ES context (WebGL 2 in the browser build, version 3.0): its shaders are
    // written in GLSL ES.
    bool gl_es = false;
    int gl_release = -1;
    int glsl_major = -1;
    int glsl_minor = -1;
    int glsl_release = -1;
    bool debug = false;
    NativeWindow* hidden_window = nullptr;  // owned; never mapped
    Frame::FrameBase* current_frame = nullptr;
    NativeWindow* current_window = nullptr;
    void* gl_context = nullptr;  // the native context handle (GLXContext), owned
};

}  // namespace Sarn
