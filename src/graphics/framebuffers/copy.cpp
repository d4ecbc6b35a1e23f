#include "graphics/framebuffers/copy.hpp"

#include <algorithm>
#include <cstdlib>

#include "base/check.hpp"
#include "graphics/framebuffers/binding_state.hpp"
#include "graphics/framebuffers/fbo_base.hpp"
#include "graphics/projection/view_rect.hpp"

namespace Orvel::FBO {

namespace {

// A framebuffer object's whole area; the window's is the rectangle last made the viewport.
Vec4i rectangle_of(const FBOBase* framebuffer) {
    if (framebuffer == nullptr) return Matrices::current_view_rect;
    return Vec4i{0, 0, framebuffer->size[0], framebuffer->size[1]};
}

}  // namespace

void copy_rectangles(const Vec4i& rect_src, const Vec4i& rect_dst, GLbitfield mask, int filter) {
    check(std::abs(rect_src[2]) == std::abs(rect_dst[2]) && std::abs(rect_src[3]) == std::abs(rect_dst[3]),
          "Absolute value of dimensions do not match (got read (%d,%d) write (%d,%d))!", rect_src[2], rect_src[3],
          rect_dst[2], rect_dst[3]);
    check(filter == FILTER_NEAREST || filter == FILTER_LINEAR, "Invalid framebuffer copy filter!");
    glBlitFramebuffer(rect_src[0], rect_src[1], rect_src[0] + rect_src[2], rect_src[1] + rect_src[3], rect_dst[0],
                      rect_dst[1], rect_dst[0] + rect_dst[2], rect_dst[1] + rect_dst[3], mask,
                      filter == FILTER_NEAREST ? GL_NEAREST : GL_LINEAR);
}

int rectangles_around(const Vec4i& whole, const Vec4i& hole, Vec4i (&pieces)[4]) {
    const int left = whole[0], bottom = whole[1], right = whole[0] + whole[2], top = whole[1] + whole[3];
    const int x0 = std::clamp(hole[0], left, right), x1 = std::clamp(hole[0] + hole[2], left, right);
    const int y0 = std::clamp(hole[1], bottom, top), y1 = std::clamp(hole[1] + hole[3], bottom, top);
    int count = 0;
    if (x1 <= x0 || y1 <= y0) {
        if (whole[2] > 0 && whole[3] > 0) pieces[count++] = whole;
        return count;
    }
    const Vec4i candidates[4] = {Vec4i{left, bottom, whole[2], y0 - bottom}, Vec4i{left, y1, whole[2], top - y1},
                                 Vec4i{left, y0, x0 - left, y1 - y0}, Vec4i{x1, y0, right - x1, y1 - y0}};
    for (const Vec4i& piece : candidates)
        if (piece[2] > 0 && piece[3] > 0) pieces[count++] = piece;
    return count;
}

void copy_framebuffer_around(const Vec4i& hole, GLbitfield mask, int filter) {
    const Vec4i src = rectangle_of(read_binding.framebuffer), dst = rectangle_of(write_binding.framebuffer);
    Vec4i pieces[4];
    const int count = rectangles_around(dst, hole, pieces);
    for (int i = 0; i < count; ++i) {
        const Vec4i& piece = pieces[i];
        copy_rectangles(Vec4i{piece[0] - dst[0] + src[0], piece[1] - dst[1] + src[1], piece[2], piece[3]}, piece, mask,
                        filter);
    }
}

void copy_framebuffer(GLbitfield mask, int filter) {
    copy_rectangles(rectangle_of(read_binding.framebuffer), rectangle_of(write_binding.framebuffer), mask, filter);
}

}  // namespace Orvel::FBO
