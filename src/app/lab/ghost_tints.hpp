#pragma once

#include <string>

#include "math/matrix.hpp"

namespace App::Lab {

// Opacity of a ghost chain drawn over the scene.
constexpr float GHOST_ALPHA = 0.55f;

// The tint a method's ghost chain is drawn in, the same in every run so the legend can be
// learnt: distinct from each other and from the demo's own colours (cyan bodies, red joints,
// yellow effector, orange goal, green and red gauges).
Vec3f ghost_tint(const std::string& method);

}  // namespace App::Lab
