#include "graphics/framebuffers/fbo_base.hpp"

#include "base/check.hpp"
#include "graphics/framebuffers/attachment_renderbuffer_depth.hpp"
#include "graphics/framebuffers/attachment_renderbuffer_rgba.hpp"
#include "graphics/framebuffers/binding.hpp"
#include "graphics/framebuffers/binding_state.hpp"
#include "graphics/framebuffers/copy.hpp"

namespace Orvel::FBO {

namespace {

constexpr int DEPTH_KEY = -1;
constexpr int DEPTH_STENCIL_KEY = -2;

}  // namespace

FBOBase::FBOBase(const Vec2i& size_, int samples_) : size{size_[0], size_[1], -1}, samples(samples_) {
    check(size[0] >= 1 && size[1] >= 1, "Each framebuffer dimension must be greater than zero (got %dx%d).", size[0],
          size[1]);
    check(samples >= 1, "Samples must be at least 1 (got %d)!", samples);
    glGenFramebuffers(1, &framebuffer);
    if (samples > 1) resolve_twin = std::make_unique<FBOBase>(size_, 1);
}

FBOBase::~FBOBase() {
    forget_framebuffer(this);
    resolve_twin.reset();
    for (auto& entry : attachments) {
        entry.second->detach();
        entry.second.reset();
    }
    glDeleteFramebuffers(1, &framebuffer);
}

bool FBOBase::attach_color_renderbuffer(int precision, int index) {
    check(index >= 0, "Color attachment target index must be nonnegative!");
    const bool free = attachments.find(index) == attachments.end();
    check(free, "A color attachment has already been attached to index %d!", index);
    // A negative key would collide with the depth attachments; an occupied one would drop
    // an attachment that GL still uses.
    if (index < 0 || !free) return is_complete();
    auto& attachment = attachments[index] = std::make_unique<AttachmentRenderbufferRGBA>(this, precision, index);
    attachment->attach();
    if (samples > 1 && resolve_twin) resolve_twin->attach_color_renderbuffer(precision, index);
    return is_complete();
}

bool FBOBase::attach_depth_renderbuffer(int precision) {
    const bool depth_free = attachments.find(DEPTH_KEY) == attachments.end();
    check(depth_free, "A depth attachment has already been attached!");
    const bool depth_stencil_free = attachments.find(DEPTH_STENCIL_KEY) == attachments.end();
    check(depth_stencil_free,
          "A depth-stencil attachment has already been attached!  FBOs cannot have both a depth and a depth-stencil "
          "attachment!");
    if (!depth_free || !depth_stencil_free) return is_complete();
    auto& attachment = attachments[DEPTH_KEY] = std::make_unique<AttachmentRenderbufferDepth>(this, precision);
    attachment->attach();
    if (samples > 1 && resolve_twin) resolve_twin->attach_depth_renderbuffer(precision);
    return is_complete();
}

bool FBOBase::is_complete() {
    push_write();
    bind_write_all(this);
    bool complete = false;
    switch (dimensionality) {
        case 2:
            complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            break;
        case 3:
            check(false, "Implementation error: not implemented!");
            break;
        default:
            check(false, "Implementation error!");
            break;
    }
    pop_write();
    if (!complete) return false;
    if (samples < 2) return true;
    return resolve_twin != nullptr && resolve_twin->is_complete();
}

AttachmentBase* FBOBase::get_color_attachment(int index) {
    check(index >= 0, "Color attachment target index must be nonnegative!");
    // Negative keys hold the depth attachments, which are no colour attachment.
    if (index < 0 || attachments.find(index) == attachments.end()) return nullptr;
    FBOBase* holder = samples >= 2 && resolve_twin ? resolve_twin.get() : this;
    const auto found = holder->attachments.find(index);
    return found != holder->attachments.end() ? found->second.get() : nullptr;
}

void FBOBase::resolve(int color_index) {
    check(resolve_twin != nullptr, "Cannot resolve a framebuffer object without a resolve twin!");
    if (resolve_twin == nullptr) return;
    // Buffers that a framebuffer lacks are ignored by the copy, so without a depth
    // attachment the stencil bit can ride along.
    const GLbitfield mask = attachments.find(DEPTH_KEY) == attachments.end()
                                ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT
                                : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    if (color_index == -1) {
        bind_read(this);
    } else {
        const bool present = color_index >= 0 && get_color_attachment(color_index) != nullptr;
        // Reports a missing attachment; the read binding must still be this object, so the
        // depth resolves and no other framebuffer's colour is copied into the twin.
        bind_read(this, color_index);
        if (!present) bind_read(this);
    }
    bind_write_all(resolve_twin.get());
    const Vec4i whole{0, 0, size[0], size[1]};
    copy_rectangles(whole, whole, mask, FILTER_NEAREST);
    bind_write(nullptr);
    bind_read(nullptr);
}

}  // namespace Orvel::FBO
