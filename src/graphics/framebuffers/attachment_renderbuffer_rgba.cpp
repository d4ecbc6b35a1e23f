#include "graphics/framebuffers/attachment_renderbuffer_rgba.hpp"

#include "graphics/framebuffers/formats.hpp"

namespace Orvel::FBO {

AttachmentRenderbufferRGBA::AttachmentRenderbufferRGBA(FBOBase* owner_, int precision_, int index_)
    : AttachmentRenderbufferBase(owner_, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(index_),
                                 GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(index_), color_format(precision_)),
      precision(precision_),
      index(index_) {}

AttachmentRenderbufferRGBA::~AttachmentRenderbufferRGBA() = default;

}  // namespace Orvel::FBO
