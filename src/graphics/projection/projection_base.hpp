#pragma once

#include "math/math.hpp"

namespace Orvel::Matrices {

// A view: a screen rectangle (left, bottom, width, height, window pixels from the bottom-left
// corner) and a frustum that maps eye space to clip space. Derived classes set the frustum.
class ProjectionBase {
public:
    ProjectionBase(const Vec4i& screen_rect, float near, float far, bool orthographic);
    virtual ~ProjectionBase();

    // Makes the view rectangle the viewport and scissor box and records it in current_view_rect.
    void set_viewport() const;

    // The projection matrix (row-major, acting on column vectors).
    Mat4x4f get_matrix() const;

    int left;
    int bottom;
    int width;
    int height;
    Vec2i size;
    Vec4i view_rect;
    float frustum_left = 0.0f;
    float frustum_right = 0.0f;
    float frustum_bottom = 0.0f;
    float frustum_top = 0.0f;
    float near;
    float far;
    float aspect;
    bool orthographic;
};

}  // namespace Orvel::Matrices
