#include "graphics/framebuffers/fbo_2d.hpp"

namespace Orvel::FBO {

FBO2D::FBO2D(const Vec2i& size_, int samples_) : FBOBase(size_, samples_) {}

FBO2D::~FBO2D() = default;

}  // namespace Orvel::FBO
