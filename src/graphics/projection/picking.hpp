#pragma once

#include "math/math.hpp"

namespace Orvel::Matrices {

// Clears what read_depth reads before the picking surfaces are drawn: the depth buffer, and in
// the browser build also the colour buffer, where the picking program writes the depth.
void clear_for_picking();

// The depth (0 at the near plane, 1 at the far plane or where nothing was drawn after a
// clear) of window pixel (x, y), origin bottom-left, read from the framebuffer bound for
// reading. WebGL 2 cannot read depth back, so the browser build reads the colour that the
// built-in picking program ("nop" in an OpenGL ES context) wrote: 1 - depth in 24 bits, red
// highest, so that the black of a cleared buffer reads as the far plane.
float read_depth(int x, int y);
// The same at the pixel nearest to (x, y).
float read_depth(float x, float y);

// The world point at window point (x, y, depth) for the projection-view matrix M, mapping the
// window through current_view_rect. A point that maps to w = 0 is reported.
Vec3f unproject(const Mat4x4f& M, const Vec3f& window_point);

// What drawing the quad `corners` (world points, as the triangles (0, 1, 2) and (0, 2, 3)) after
// a clear, reading the depth under window point (x, y) back and unprojecting it through M would
// give, found without drawing: where the ray under (x, y) meets the quad between the near and far
// planes, or the far plane's point where it misses. A read that waits for the GPU costs a browser
// a round trip to its GPU process every frame that picks.
Vec3f cast_onto_quad(const Mat4x4f& M, const Vec3f (&corners)[4], float x, float y);

}  // namespace Orvel::Matrices
