#pragma once

#include "graphics/framebuffers/attachment_base.hpp"

namespace Orvel::FBO {

// Owns one renderbuffer with storage of the owner's size and sample count.
class AttachmentRenderbufferBase : public AttachmentBase {
public:
    AttachmentRenderbufferBase(FBOBase* owner, GLenum attachment_point, GLenum buffer, GLenum internal_format);
    ~AttachmentRenderbufferBase() override;

    void attach() override;
    void detach() override;

    GLuint renderbuffer = 0;
};

}  // namespace Orvel::FBO
