#pragma once

#include "math/matrix.hpp"

namespace Brakel {
class System;
}

namespace App::Lab {

// Draws `system`'s bodies, joints and effectors as a translucent ghost in one flat `tint`
// over what the framebuffer holds, with App's programs (their projection and view already
// set). Ghosts test against the depth buffer but leave it alone, so the chain drawn before
// them stays in front and ghosts never hide each other.
void draw_ghost(const Brakel::System& system, const Vec3f& tint, float alpha);

}  // namespace App::Lab
