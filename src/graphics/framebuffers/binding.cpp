#include "graphics/framebuffers/binding.hpp"

#include <vector>

#include "base/check.hpp"
#include "graphics/framebuffers/binding_state.hpp"
#include "graphics/framebuffers/fbo_base.hpp"

namespace Orvel::FBO {

namespace {

constexpr const char* DEFAULT_FRAMEBUFFER_MESSAGE = "Use the single-argument overload to choose the default framebuffer.";

GLuint name_of(const FBOBase* framebuffer) { return framebuffer != nullptr ? framebuffer->framebuffer : 0; }

void draw_into(FBOBase* framebuffer, std::vector<GLenum> buffers) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, name_of(framebuffer));
    glDrawBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
    write_binding.framebuffer = framebuffer;
    write_binding.buffers = std::move(buffers);
}

}  // namespace

void bind_write(FBOBase* framebuffer) {
    const GLenum buffer = framebuffer != nullptr ? GL_NONE : GL_BACK;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, name_of(framebuffer));
    draw_buffer(buffer);
    write_binding.framebuffer = framebuffer;
    write_binding.buffers = {buffer};
}

void bind_write(FBOBase* framebuffer, const int* color_indices, int count) {
    check(framebuffer != nullptr, "%s", DEFAULT_FRAMEBUFFER_MESSAGE);
    check(count >= 1, "Must have at least one color target for this overload.");
    if (framebuffer == nullptr || count < 0 || (count > 0 && color_indices == nullptr)) return;

    std::vector<GLenum> buffers;
    bool all_present = true;
    for (int i = 0; i < count; ++i) {
        const int index = color_indices[i];
        const auto found = framebuffer->attachments.find(index);
        const bool present = index >= 0 && found != framebuffer->attachments.end();
        check(found != framebuffer->attachments.end(), "Color index %d does not exist in FBO!", index);
        check(index >= 0, "Color attachment target index must be nonnegative!");
        if (!present) {
            all_present = false;
            continue;
        }
        buffers.push_back(found->second->buffer);
    }
    // A partial list would draw into fewer attachments than asked for; keep the old binding.
    if (!all_present) return;
    draw_into(framebuffer, std::move(buffers));
}

void bind_write_all(FBOBase* framebuffer) {
    std::vector<GLenum> buffers;
    if (framebuffer != nullptr)
        for (const auto& [index, attachment] : framebuffer->attachments)
            if (index >= 0) buffers.push_back(attachment->buffer);
    if (framebuffer == nullptr) {
        // The window has one colour buffer to draw into.
        bind_write(nullptr);
        return;
    }
    draw_into(framebuffer, std::move(buffers));
}

void bind_read(FBOBase* framebuffer) {
    const GLenum buffer = framebuffer != nullptr ? GL_NONE : GL_BACK;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, name_of(framebuffer));
    glReadBuffer(buffer);
    read_binding.framebuffer = framebuffer;
    read_binding.buffers = {buffer};
}

void bind_read(FBOBase* framebuffer, int color_index) {
    check(framebuffer != nullptr, "%s", DEFAULT_FRAMEBUFFER_MESSAGE);
    check(color_index >= 0,
          "Color index must be nonnegative!  Use the single-argument overload if no colorbuffers are needed.");
    AttachmentBase* attachment =
        framebuffer != nullptr && color_index >= 0 ? framebuffer->get_color_attachment(color_index) : nullptr;
    check(framebuffer == nullptr || color_index < 0 || attachment != nullptr, "No color attachment exists for index %d!",
          color_index);
    if (attachment == nullptr) return;

    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer->framebuffer);
    glReadBuffer(attachment->buffer);
    read_binding.framebuffer = framebuffer;
    read_binding.buffers = {attachment->buffer};
}

void push_write() { write_stack.push_back(write_binding); }

void pop_write() {
    check(!write_stack.empty(), "Cannot pop FBO write stack; underflow!");
    if (write_stack.empty()) return;
    BindingState saved = std::move(write_stack.back());
    write_stack.pop_back();
    if (saved.framebuffer != nullptr) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, saved.framebuffer->framebuffer);
        glDrawBuffers(static_cast<GLsizei>(saved.buffers.size()), saved.buffers.data());
    } else {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        draw_buffer(GL_BACK);
    }
    write_binding = std::move(saved);
}

void restore_framebuffer_bindings() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, name_of(write_binding.framebuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, name_of(read_binding.framebuffer));
}

}  // namespace Orvel::FBO
