#include "graphics/framebuffers/attachment_renderbuffer_depth.hpp"

#include "graphics/framebuffers/formats.hpp"

namespace Orvel::FBO {

AttachmentRenderbufferDepth::AttachmentRenderbufferDepth(FBOBase* owner_, int precision_)
    : AttachmentRenderbufferBase(owner_, GL_DEPTH_ATTACHMENT, GL_NONE, depth_format(precision_)),
      precision(precision_) {}

AttachmentRenderbufferDepth::~AttachmentRenderbufferDepth() = default;

}  // namespace Orvel::FBO
