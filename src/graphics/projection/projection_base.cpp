#include "graphics/projection/projection_base.hpp"

#include <GL/glew.h>

#include "base/check.hpp"
#include "graphics/projection/view_rect.hpp"

namespace Orvel::Matrices {

ProjectionBase::ProjectionBase(const Vec4i& screen_rect, float near_, float far_, bool orthographic_)
    : left(screen_rect[0]),
      bottom(screen_rect[1]),
      width(screen_rect[2]),
      height(screen_rect[3]),
      size{screen_rect[2], screen_rect[3]},
      view_rect(screen_rect),
      near(near_),
      far(far_),
      // A minimised window has no area; an aspect of 1 keeps the matrix finite.
      aspect(width > 0 && height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f),
      orthographic(orthographic_) {
    check(left >= 0, "Screen rect left must be nonnegative (got %d)!", left);
    check(bottom >= 0, "Screen rect bottom must be nonnegative (got %d)!", bottom);
    check(width > 0, "Screen rect width must be positive (got %d)!", width);
    check(height > 0, "Screen rect height must be positive (got %d)!", height);
    check(near <= far, "Near clip plane (got %f) must be no greater than the far clip plane (got %f)!",
          static_cast<double>(near), static_cast<double>(far));
}

ProjectionBase::~ProjectionBase() = default;

void ProjectionBase::set_viewport() const {
    // GL refuses negative sizes and would keep the old viewport; apply and record an empty
    // one instead, so current_view_rect always matches the viewport.
    Vec4i applied = view_rect;
    if (applied[2] < 0) applied[2] = 0;
    if (applied[3] < 0) applied[3] = 0;
    glViewport(applied[0], applied[1], applied[2], applied[3]);
    glScissor(applied[0], applied[1], applied[2], applied[3]);
    current_view_rect = applied;
}

Mat4x4f ProjectionBase::get_matrix() const {
    const float l = frustum_left, r = frustum_right, b = frustum_bottom, t = frustum_top;
    const float n = near, f = far;
    if (orthographic) {
        return Mat4x4f{2.0f / (r - l), 0.0f, 0.0f, -(r + l) / (r - l),  //
                       0.0f, 2.0f / (t - b), 0.0f, -(t + b) / (t - b),  //
                       0.0f, 0.0f, -2.0f / (f - n), -(f + n) / (f - n),  //
                       0.0f, 0.0f, 0.0f, 1.0f};
    }
    return Mat4x4f{2.0f * n / (r - l), 0.0f, (r + l) / (r - l), 0.0f,  //
                   0.0f, 2.0f * n / (t - b), (t + b) / (t - b), 0.0f,  //
                   0.0f, 0.0f, -(f + n) / (f - n), -2.0f * f * n / (f - n),  //
                   0.0f, 0.0f, -1.0f, 0.0f};
}

}  // namespace Orvel::Matrices
