#pragma once

#include "math/math.hpp"

namespace Orvel::Matrices {

// The rectangle (left, bottom, width, height) last applied to the viewport by a projection's
// set_viewport. (0, 0, -1, -1) until the first one: the negative size marks "no view yet".
// Unprojection and framebuffer copies to the window read it.
extern Vec4i current_view_rect;

}  // namespace Orvel::Matrices
