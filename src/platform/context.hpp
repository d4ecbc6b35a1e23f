#pragma once

#include <string>

namespace Sarn {

class NativeWindow;
namespace Frame {
class FrameBase;
}

// The one OpenGL core-profile context of the program, with its own hidden 10 x 10 window so
// that it exists before the first frame and outlives the last. The graphics layer reads
// gl_major and gl_minor to choose the GLSL dialect of generated shaders.
class Context {
public:
    // Marks a context that records versions only and owns no window or GL context; the
    // shader generator's tests use it to produce sources for any driver version.
    struct Detached {};

    Context(int major, int minor, bool debug);
    Context(Detached, int gl_major_version, int gl_minor_version);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    void make_current(Frame::FrameBase* frame);
    void make_current(NativeWindow* window);
    void set_vsync(bool on);

    static std::string get_gl_string(unsigned int name);
    static void parse_version(const std::string& text, int& major, int& minor, int& release);

    int gl_major = -1;
    int gl_minor = -1;
    int gl_release = -1;
    int glsl_major = -1;
    int glsl_minor = -1;
    int glsl_release = -1;
    bool debug = false;
    NativeWindow* hidden_window = nullptr;
    Frame::FrameBase* current_frame = nullptr;
    NativeWindow* current_window = nullptr;
    void* gl_context = nullptr;  // the native context handle (GLXContext)
};

}  // namespace Sarn
