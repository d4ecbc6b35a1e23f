// The least a program must do to show one OpenGL frame in a 1024 x 768 window on this platform:
// open the display, choose a double-buffered configuration with a 24-bit depth buffer, create
// an OpenGL 4.0 core context, create and map the window, clear, swap and finish. startup_bench
// runs it beside the demo as the floor of start-up time and peak memory. It then waits for the
// window manager's close request (WM_DELETE_WINDOW) and exits with 0.
//
// With --multisample it also does what the demo's framebuffer costs the driver: it builds a
// 1024 x 768 framebuffer object with as many samples as the driver allows up to the demo's 32,
// an RGBA8 colour and a 32-bit depth renderbuffer, clears it and copies it to the window
// before the swap. The demo's time beyond that is its scene: programs, shader variants, draws.
//
// Plain Xlib and GLX only: no GLEW, no helper of this project, nothing the floor would not need.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* TITLE = "ikdemo start-up floor";
constexpr unsigned int WIDTH = 1024;
constexpr unsigned int HEIGHT = 768;

// GLX_ARB_create_context attribute names and values.
constexpr int CONTEXT_MAJOR_VERSION = 0x2091;
constexpr int CONTEXT_MINOR_VERSION = 0x2092;
constexpr int CONTEXT_PROFILE_MASK = 0x9126;
constexpr int CONTEXT_CORE_PROFILE_BIT = 0x0001;

using CreateContextAttribs = GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);

constexpr GLint DEMO_SAMPLES = 32;
constexpr GLenum RGBA8 = 0x8058;
constexpr GLenum DEPTH_COMPONENT32 = 0x81A7;
constexpr GLenum FRAMEBUFFER = 0x8D40;
constexpr GLenum READ_FRAMEBUFFER = 0x8CA8;
constexpr GLenum DRAW_FRAMEBUFFER = 0x8CA9;
constexpr GLenum RENDERBUFFER = 0x8D41;
constexpr GLenum COLOR_ATTACHMENT0 = 0x8CE0;
constexpr GLenum DEPTH_ATTACHMENT = 0x8D00;
constexpr GLenum MAX_SAMPLES = 0x8D57;

template <typename Function>
Function gl_function(const char* name) {
    return reinterpret_cast<Function>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

// The demo's multisampled framebuffer, cleared and copied to the window's back buffer.
void draw_through_multisampled_framebuffer() {
    const auto gen_framebuffers = gl_function<void (*)(GLsizei, GLuint*)>("glGenFramebuffers");
    const auto bind_framebuffer = gl_function<void (*)(GLenum, GLuint)>("glBindFramebuffer");
    const auto gen_renderbuffers = gl_function<void (*)(GLsizei, GLuint*)>("glGenRenderbuffers");
    const auto bind_renderbuffer = gl_function<void (*)(GLenum, GLuint)>("glBindRenderbuffer");
    const auto storage =
        gl_function<void (*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei)>("glRenderbufferStorageMultisample");
    const auto attach = gl_function<void (*)(GLenum, GLenum, GLenum, GLuint)>("glFramebufferRenderbuffer");
    const auto blit = gl_function<void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield,
                                           GLenum)>("glBlitFramebuffer");
    GLint samples = 0;
    glGetIntegerv(MAX_SAMPLES, &samples);
    if (samples > DEMO_SAMPLES) samples = DEMO_SAMPLES;
    GLuint framebuffer = 0;
    GLuint renderbuffers[2] = {0, 0};
    gen_framebuffers(1, &framebuffer);
    gen_renderbuffers(2, renderbuffers);
    bind_framebuffer(FRAMEBUFFER, framebuffer);
    const GLenum formats[2] = {RGBA8, DEPTH_COMPONENT32};
    const GLenum points[2] = {COLOR_ATTACHMENT0 + 1, DEPTH_ATTACHMENT};
    for (int i = 0; i < 2; ++i) {
        bind_renderbuffer(RENDERBUFFER, renderbuffers[i]);
        storage(RENDERBUFFER, samples, formats[i], WIDTH, HEIGHT);
        attach(FRAMEBUFFER, points[i], RENDERBUFFER, renderbuffers[i]);
    }
    glDrawBuffer(points[0]);
    glReadBuffer(points[0]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    bind_framebuffer(DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    blit(0, 0, WIDTH, HEIGHT, 0, 0, WIDTH, HEIGHT, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    bind_framebuffer(READ_FRAMEBUFFER, 0);
}

int fail(const char* what) {
    std::fprintf(stderr, "floor_program: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool multisample = argc > 1 && std::strcmp(argv[1], "--multisample") == 0;
    if (argc > 1 && !multisample) {
        std::fprintf(stderr, "usage: %s [--multisample]\n", argv[0]);
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) return fail("cannot open the display");
    const int screen = DefaultScreen(dpy);

    const int config_attributes[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                                     GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True,
                                     GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                                     GLX_DEPTH_SIZE, 24, None};
    int config_count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(dpy, screen, config_attributes, &config_count);
    if (configs == nullptr || config_count < 1) return fail("no double-buffered configuration with depth 24");
    const GLXFBConfig config = configs[0];
    XFree(configs);

    const auto create_context = reinterpret_cast<CreateContextAttribs>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    if (create_context == nullptr) return fail("no glXCreateContextAttribsARB");
    const int context_attributes[] = {CONTEXT_MAJOR_VERSION, 4, CONTEXT_MINOR_VERSION, 0,
                                      CONTEXT_PROFILE_MASK, CONTEXT_CORE_PROFILE_BIT, None};
    GLXContext context = create_context(dpy, config, nullptr, True, context_attributes);
    if (context == nullptr) return fail("cannot create an OpenGL 4.0 core context");

    XVisualInfo* visual = glXGetVisualFromFBConfig(dpy, config);
    if (visual == nullptr) return fail("the configuration has no visual");
    const Window root = RootWindow(dpy, screen);
    XSetWindowAttributes attributes{};
    attributes.colormap = XCreateColormap(dpy, root, visual->visual, AllocNone);
    attributes.event_mask = StructureNotifyMask;
    const Window window = XCreateWindow(dpy, root, 0, 0, WIDTH, HEIGHT, 0, visual->depth, InputOutput,
                                        visual->visual, CWColormap | CWEventMask, &attributes);
    XFree(visual);
    // Found by the benchmark by its title; closed by it through the close button.
    XStoreName(dpy, window, TITLE);
    Atom delete_window = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(dpy, window, &delete_window, 1);
    XMapWindow(dpy, window);

    glXMakeCurrent(dpy, window, context);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (multisample) draw_through_multisampled_framebuffer();
    glXSwapBuffers(dpy, window);
    glFinish();

    for (bool open = true; open;) {
        XEvent event;
        XNextEvent(dpy, &event);
        open = !(event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == delete_window);
    }

    glXMakeCurrent(dpy, None, nullptr);
    glXDestroyContext(dpy, context);
    XDestroyWindow(dpy, window);
    XFreeColormap(dpy, attributes.colormap);
    XCloseDisplay(dpy);
    return 0;
}
