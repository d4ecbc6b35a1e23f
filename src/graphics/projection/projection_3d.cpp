#include "graphics/projection/projection_3d.hpp"

#include <cmath>

namespace Orvel::Matrices {

Projection3D::Projection3D(const Vec4i& screen_rect, float fov_, float near_, float far_)
    : ProjectionBase(screen_rect, near_, far_, false), fov(fov_) {
    // pi / 180 in double precision rounded to float, as the rest of the system converts.
    constexpr float k = static_cast<float>(3.14159265358979323846 / 180.0);
    const float half_angle = (fov * 0.5f) * k;
    const float top = std::tan(half_angle) * near;
    const float right = top * aspect;
    frustum_left = -right;
    frustum_right = right;
    frustum_bottom = -top;
    frustum_top = top;
}

Projection3D::~Projection3D() = default;

}  // namespace Orvel::Matrices
