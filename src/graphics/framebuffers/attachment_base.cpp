#include "graphics/framebuffers/attachment_base.hpp"

namespace Orvel::FBO {

AttachmentBase::AttachmentBase(FBOBase* owner_, int kind_, GLenum attachment_point_, GLenum buffer_)
    : owner(owner_), kind(kind_), attachment_point(attachment_point_), buffer(buffer_) {}

AttachmentBase::~AttachmentBase() = default;

}  // namespace Orvel::FBO
