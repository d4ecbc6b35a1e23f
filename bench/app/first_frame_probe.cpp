// Preloaded into the demo by startup_bench (LD_PRELOAD) to time its start-up from the inside.
// It writes fixed-size records (startup_probe.hpp) to the pipe whose descriptor is in
// IKDEMO_PROBE_FD:
//   loaded     this library's constructor ran: the dynamic loader has finished;
//   context    the core-profile context (glXCreateContextAttribsARB) was made current;
//   first draw the first draw call was entered;
//   submitted  the last glFinish before the first swap was entered: the first frame is issued;
//   finished   the first glXSwapBuffers was entered (the demo calls glFinish just before it);
//   presented  the first glXSwapBuffers returned;
//   shader     one glCompileShader or glLinkProgram call, with its duration, at any time;
//   draws, storage, blits, configs  time inside draw calls, renderbuffer allocations,
//              framebuffer copies (glBlitFramebuffer) and configuration attribute queries
//              (glXGetFBConfigAttrib) before the first swap.
// GLEW loads the GL 1.2+ entry points through glXGetProcAddressARB, so those calls and the
// context creation are wrapped there; GL 1.1 calls and GLX calls are plain exported symbols.
#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "startup_probe.hpp"

using StartupProbe::Kind;
using StartupProbe::now_ns;

namespace {

int probe_fd = -1;

void send(Kind kind, std::int64_t at_ns, std::int64_t duration_ns = 0, std::int32_t count = 0) {
    if (probe_fd < 0) return;
    const StartupProbe::Record record{static_cast<std::int32_t>(kind), count, at_ns, duration_ns};
    // Records are far below PIPE_BUF, so each write is atomic.
    [[maybe_unused]] const ssize_t written = write(probe_fd, &record, sizeof record);
}

template <typename Function>
Function next_symbol(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void probe_loaded() {
    const std::int64_t now = now_ns();
    const char* fd_text = std::getenv(StartupProbe::FD_VARIABLE);
    if (fd_text == nullptr) return;
    probe_fd = std::atoi(fd_text);
    // Nothing the demo might start should inherit the pipe.
    fcntl(probe_fd, F_SETFD, FD_CLOEXEC);
    send(Kind::Loaded, now);
}

bool first_frame_done = false;
std::int64_t last_finish_ns = -1;

// Time spent inside a group of calls before the first swap.
struct Total {
    std::int64_t first_ns = -1;
    std::int64_t ns = 0;
    std::int32_t calls = 0;
};
Total draws, storage, blits, configs;

// Runs `call`, adding its duration to `total` while the first frame is not presented yet.
template <typename Call>
void timed(Total& total, Call call) {
    if (first_frame_done) {
        call();
        return;
    }
    const std::int64_t start = now_ns();
    if (total.first_ns < 0) total.first_ns = start;
    call();
    total.ns += now_ns() - start;
    ++total.calls;
}

using ShaderCall = void (*)(GLuint);
ShaderCall real_compile_shader = nullptr;
ShaderCall real_link_program = nullptr;

void timed_shader_call(ShaderCall real, GLuint name) {
    const std::int64_t start = now_ns();
    real(name);
    send(Kind::Shader, start, now_ns() - start, 1);
}

void wrapped_compile_shader(GLuint shader) { timed_shader_call(real_compile_shader, shader); }
void wrapped_link_program(GLuint program) { timed_shader_call(real_link_program, program); }

using DrawElementsInstanced = void (*)(GLenum, GLsizei, GLenum, const void*, GLsizei);
DrawElementsInstanced real_draw_elements_instanced = nullptr;
void wrapped_draw_elements_instanced(GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei n) {
    timed(draws, [&] { real_draw_elements_instanced(mode, count, type, indices, n); });
}

using RenderbufferStorage = void (*)(GLenum, GLenum, GLsizei, GLsizei);
RenderbufferStorage real_renderbuffer_storage = nullptr;
void wrapped_renderbuffer_storage(GLenum target, GLenum format, GLsizei width, GLsizei height) {
    timed(storage, [&] { real_renderbuffer_storage(target, format, width, height); });
}

using RenderbufferStorageMultisample = void (*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
RenderbufferStorageMultisample real_renderbuffer_storage_multisample = nullptr;
void wrapped_renderbuffer_storage_multisample(GLenum target, GLsizei samples, GLenum format, GLsizei width,
                                              GLsizei height) {
    timed(storage, [&] { real_renderbuffer_storage_multisample(target, samples, format, width, height); });
}

using BlitFramebuffer = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum);
BlitFramebuffer real_blit_framebuffer = nullptr;
void wrapped_blit_framebuffer(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1, GLint dy1,
                              GLbitfield mask, GLenum filter) {
    timed(blits, [&] { real_blit_framebuffer(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter); });
}

using CreateContextAttribs = GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);
CreateContextAttribs real_create_context_attribs = nullptr;
GLXContext core_context = nullptr;
bool context_reported = false;

GLXContext wrapped_create_context_attribs(Display* display, GLXFBConfig config, GLXContext share, Bool direct,
                                          const int* attributes) {
    GLXContext created = real_create_context_attribs(display, config, share, direct, attributes);
    if (core_context == nullptr) core_context = created;
    return created;
}

// Keeps `real` in `slot` and hands out `wrapper` in its place when `name` is `wanted`.
template <typename Function>
bool substitute(const char* name, const char* wanted, __GLXextFuncPtr& result, Function& slot, Function wrapper) {
    if (std::strcmp(name, wanted) != 0) return false;
    slot = reinterpret_cast<Function>(result);
    result = reinterpret_cast<__GLXextFuncPtr>(wrapper);
    return true;
}

__GLXextFuncPtr wrap(const GLubyte* name, __GLXextFuncPtr real) {
    if (real == nullptr) return real;
    const char* text = reinterpret_cast<const char*>(name);
    __GLXextFuncPtr result = real;
    substitute(text, "glCompileShader", result, real_compile_shader, &wrapped_compile_shader) ||
        substitute(text, "glLinkProgram", result, real_link_program, &wrapped_link_program) ||
        substitute(text, "glDrawElementsInstanced", result, real_draw_elements_instanced,
                   &wrapped_draw_elements_instanced) ||
        substitute(text, "glRenderbufferStorage", result, real_renderbuffer_storage, &wrapped_renderbuffer_storage) ||
        substitute(text, "glRenderbufferStorageMultisample", result, real_renderbuffer_storage_multisample,
                   &wrapped_renderbuffer_storage_multisample) ||
        substitute(text, "glBlitFramebuffer", result, real_blit_framebuffer, &wrapped_blit_framebuffer) ||
        substitute(text, "glXCreateContextAttribsARB", result, real_create_context_attribs,
                   &wrapped_create_context_attribs);
    return result;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) __GLXextFuncPtr glXGetProcAddressARB(const GLubyte* name) {
    static const auto real = next_symbol<__GLXextFuncPtr (*)(const GLubyte*)>("glXGetProcAddressARB");
    return wrap(name, real(name));
}

__attribute__((visibility("default"))) __GLXextFuncPtr glXGetProcAddress(const GLubyte* name) {
    static const auto real = next_symbol<__GLXextFuncPtr (*)(const GLubyte*)>("glXGetProcAddress");
    return wrap(name, real(name));
}

__attribute__((visibility("default"))) Bool glXMakeCurrent(Display* display, GLXDrawable drawable,
                                                           GLXContext context) {
    static const auto real = next_symbol<Bool (*)(Display*, GLXDrawable, GLXContext)>("glXMakeCurrent");
    const Bool result = real(display, drawable, context);
    if (!context_reported && context != nullptr && context == core_context) {
        context_reported = true;
        send(Kind::Context, now_ns());
    }
    return result;
}

__attribute__((visibility("default"))) void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    static const auto real = next_symbol<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    timed(draws, [&] { real(mode, first, count); });
}

__attribute__((visibility("default"))) void glDrawElements(GLenum mode, GLsizei count, GLenum type,
                                                           const GLvoid* indices) {
    static const auto real = next_symbol<void (*)(GLenum, GLsizei, GLenum, const GLvoid*)>("glDrawElements");
    timed(draws, [&] { real(mode, count, type, indices); });
}

__attribute__((visibility("default"))) int glXGetFBConfigAttrib(Display* display, GLXFBConfig config, int attribute,
                                                                int* value) {
    static const auto real = next_symbol<int (*)(Display*, GLXFBConfig, int, int*)>("glXGetFBConfigAttrib");
    int result = 0;
    timed(configs, [&] { result = real(display, config, attribute, value); });
    return result;
}

__attribute__((visibility("default"))) void glFinish() {
    static const auto real = next_symbol<void (*)()>("glFinish");
    if (!first_frame_done) last_finish_ns = now_ns();
    real();
}

__attribute__((visibility("default"))) void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static const auto real = next_symbol<void (*)(Display*, GLXDrawable)>("glXSwapBuffers");
    if (first_frame_done) {
        real(display, drawable);
        return;
    }
    const std::int64_t entered = now_ns();
    real(display, drawable);
    const std::int64_t returned = now_ns();
    first_frame_done = true;
    if (draws.first_ns >= 0) send(Kind::FirstDraw, draws.first_ns);
    send(Kind::Draws, draws.first_ns, draws.ns, draws.calls);
    send(Kind::Storage, storage.first_ns, storage.ns, storage.calls);
    send(Kind::Blits, blits.first_ns, blits.ns, blits.calls);
    send(Kind::Configs, configs.first_ns, configs.ns, configs.calls);
    if (last_finish_ns >= 0) send(Kind::Submitted, last_finish_ns);
    send(Kind::Finished, entered);
    send(Kind::Presented, returned);
}

}  // extern "C"
