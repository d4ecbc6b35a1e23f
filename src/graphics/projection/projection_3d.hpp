#pragma once

#include "graphics/projection/projection_base.hpp"

namespace Orvel::Matrices {

// A symmetric perspective view with a vertical field of view in degrees.
class Projection3D : public ProjectionBase {
public:
    Projection3D(const Vec4i& screen_rect, float fov, float near, float far);
    ~Projection3D() override;

    float fov;
};

}  // namespace Orvel::Matrices
