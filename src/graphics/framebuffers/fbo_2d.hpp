#pragma once

#include "graphics/framebuffers/fbo_base.hpp"

namespace Orvel::FBO {

// A two-dimensional framebuffer object, the kind the application draws into.
class FBO2D : public FBOBase {
public:
    FBO2D(const Vec2i& size, int samples);
    ~FBO2D() override;
};

}  // namespace Orvel::FBO
