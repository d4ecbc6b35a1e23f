#include "graphics/framebuffers/copy.hpp"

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

void copy_framebuffer(GLbitfield mask, int filter) {
    copy_rectangles(rectangle_of(read_binding.framebuffer), rectangle_of(write_binding.framebuffer), mask, filter);
}

}  // namespace Orvel::FBO
