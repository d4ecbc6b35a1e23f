#pragma once

#include <GL/glew.h>

namespace Orvel::FBO {

class FBOBase;

// Something attached to a framebuffer object at one attachment point.
class AttachmentBase {
public:
    AttachmentBase(FBOBase* owner, int kind, GLenum attachment_point, GLenum buffer);
    virtual ~AttachmentBase();
    AttachmentBase(const AttachmentBase&) = delete;
    AttachmentBase& operator=(const AttachmentBase&) = delete;

    // Attach to / detach from the owner's framebuffer. The GL framebuffer bindings are
    // restored to what the library's binding states record afterwards.
    virtual void attach() = 0;
    virtual void detach() = 0;

    FBOBase* owner;  // not owned
    int kind;        // 1 for renderbuffers
    GLenum attachment_point;
    GLenum buffer;  // what glDrawBuffers and glReadBuffer receive for it; GL_NONE for depth
};

}  // namespace Orvel::FBO
