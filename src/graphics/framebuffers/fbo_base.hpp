#pragma once

#include <GL/glew.h>

#include <map>
#include <memory>

#include "graphics/framebuffers/attachment_base.hpp"
#include "math/math.hpp"

namespace Orvel::FBO {

// An off-screen framebuffer of fixed size and sample count that owns its attachments. A
// multisampled one keeps a single-sampled twin with the same attachments to resolve into.
class FBOBase {
public:
    FBOBase(const Vec2i& size, int samples);
    // Any binding state or saved state that still names this object is moved to the default
    // framebuffer first, so the tracker never holds a dangling pointer.
    virtual ~FBOBase();
    FBOBase(const FBOBase&) = delete;
    FBOBase& operator=(const FBOBase&) = delete;

    // Adds a colour renderbuffer at `index` (also to the twin); true if complete afterwards.
    bool attach_color_renderbuffer(int precision, int index);
    // Adds the depth renderbuffer (also to the twin); true if complete afterwards.
    bool attach_depth_renderbuffer(int precision);
    // Whether GL reports this object (and its twin) complete.
    bool is_complete();

    // The colour attachment at `index` (the twin's for a multisampled object), or null.
    AttachmentBase* get_color_attachment(int index);

    // Copies colour attachment `color_index` (-1: no colour) and the depth into the twin.
    // Both bindings end on the default framebuffer. Without a twin nothing is copied.
    void resolve(int color_index);

    int dimensionality = 2;
    Vec3i size;  // (width, height, -1): no depth extent
    int samples;  // as requested; storage uses at most GL_MAX_SAMPLES
    GLuint framebuffer = 0;
    // Keys 0, 1, ...: colour attachments; -1 the depth attachment; -2 depth-stencil.
    std::map<int, std::unique_ptr<AttachmentBase>> attachments;
    std::unique_ptr<FBOBase> resolve_twin;
};

}  // namespace Orvel::FBO
