#include "graphics/framebuffers/binding_state.hpp"

namespace Orvel::FBO {

BindingState read_binding;
BindingState write_binding;
std::vector<BindingState> write_stack;
std::vector<BindingState> read_stack;

void create_binding_states() {
    read_binding = BindingState{};
    write_binding = BindingState{};
    write_stack.clear();
    read_stack.clear();
}

void destroy_binding_states() { create_binding_states(); }

void draw_buffer(GLenum buffer) {
#ifdef __EMSCRIPTEN__
    glDrawBuffers(1, &buffer);
#else
    glDrawBuffer(buffer);
#endif
}

void forget_framebuffer(const FBOBase* framebuffer) {
    if (framebuffer == nullptr) return;
    const BindingState window{nullptr, {GL_BACK}};
    if (write_binding.framebuffer == framebuffer) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        draw_buffer(GL_BACK);
        write_binding = window;
    }
    if (read_binding.framebuffer == framebuffer) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        read_binding = window;
    }
    for (BindingState& saved : write_stack)
        if (saved.framebuffer == framebuffer) saved = window;
    for (BindingState& saved : read_stack)
        if (saved.framebuffer == framebuffer) saved = window;
}

}  // namespace Orvel::FBO
