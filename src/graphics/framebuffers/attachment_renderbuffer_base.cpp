#include "graphics/framebuffers/attachment_renderbuffer_base.hpp"

#include "graphics/framebuffers/binding.hpp"
#include "graphics/framebuffers/fbo_base.hpp"
#include "graphics/framebuffers/formats.hpp"

namespace Orvel::FBO {

namespace {

// Attaches `renderbuffer` (0 detaches) to the owner's framebuffer, then puts back the
// bindings the library records, so the tracked state keeps matching GL.
void set_renderbuffer(const AttachmentBase& attachment, GLuint renderbuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, attachment.owner->framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment.attachment_point, GL_RENDERBUFFER, renderbuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    restore_framebuffer_bindings();
}

}  // namespace

AttachmentRenderbufferBase::AttachmentRenderbufferBase(FBOBase* owner_, GLenum attachment_point_, GLenum buffer_,
                                                       GLenum internal_format)
    : AttachmentBase(owner_, 1, attachment_point_, buffer_) {
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    const int width = owner->size[0];
    const int height = owner->size[1];
    if (owner->samples <= 1) {
        glRenderbufferStorage(GL_RENDERBUFFER, internal_format, width, height);
    } else {
        // The object keeps the count it asked for; storage gets what the driver supports.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, supported_samples(owner->samples), internal_format, width,
                                         height);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

AttachmentRenderbufferBase::~AttachmentRenderbufferBase() { glDeleteRenderbuffers(1, &renderbuffer); }

void AttachmentRenderbufferBase::attach() { set_renderbuffer(*this, renderbuffer); }

void AttachmentRenderbufferBase::detach() { set_renderbuffer(*this, 0); }

}  // namespace Orvel::FBO
