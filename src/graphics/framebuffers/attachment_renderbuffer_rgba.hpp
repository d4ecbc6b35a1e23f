#pragma once

#include "graphics/framebuffers/attachment_renderbuffer_base.hpp"

namespace Orvel::FBO {

// A colour renderbuffer at GL_COLOR_ATTACHMENT0 + index; precision 8, 16 or 32 bits.
class AttachmentRenderbufferRGBA : public AttachmentRenderbufferBase {
public:
    AttachmentRenderbufferRGBA(FBOBase* owner, int precision, int index);
    ~AttachmentRenderbufferRGBA() override;

    int precision;
    int index;
};

}  // namespace Orvel::FBO
