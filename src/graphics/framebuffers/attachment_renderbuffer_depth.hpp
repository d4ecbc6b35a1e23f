#pragma once

#include "graphics/framebuffers/attachment_renderbuffer_base.hpp"

namespace Orvel::FBO {

// The depth renderbuffer at GL_DEPTH_ATTACHMENT; precision 16, 24 or 32 bits.
class AttachmentRenderbufferDepth : public AttachmentRenderbufferBase {
public:
    AttachmentRenderbufferDepth(FBOBase* owner, int precision);
    ~AttachmentRenderbufferDepth() override;

    int precision;
};

}  // namespace Orvel::FBO
