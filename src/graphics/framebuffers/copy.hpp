#pragma once

#include <GL/glew.h>

#include "math/math.hpp"

namespace Orvel::FBO {

// Filters of copy_framebuffer.
constexpr int FILTER_NEAREST = 1;
constexpr int FILTER_LINEAR = 2;

// Copies the buffers in `mask` (GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT,
// GL_STENCIL_BUFFER_BIT) from the read binding to the write binding. A framebuffer object
// contributes its whole area, the window current_view_rect; the sizes must match.
void copy_framebuffer(GLbitfield mask, int filter);

// The copy itself between two rectangles (left, bottom, width, height).
void copy_rectangles(const Vec4i& rect_src, const Vec4i& rect_dst, GLbitfield mask, int filter);

// The parts of `whole` outside `hole` (both left, bottom, width, height), as at most four
// rectangles that do not overlap: the rows below the hole and above it, then left and right
// of it. Returns how many; a hole that misses `whole` leaves it in one piece.
int rectangles_around(const Vec4i& whole, const Vec4i& hole, Vec4i (&pieces)[4]);

// copy_framebuffer but for `hole` in the write binding's coordinates, which something opaque
// drawn afterwards covers: a multisampled copy resolves every pixel it copies, and the
// software renderer pays for each.
void copy_framebuffer_around(const Vec4i& hole, GLbitfield mask, int filter);

}  // namespace Orvel::FBO
