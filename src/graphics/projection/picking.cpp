#include "graphics/projection/picking.hpp"

#include <GL/glew.h>

#include "base/check.hpp"
#include "graphics/projection/view_rect.hpp"

namespace Orvel::Matrices {

#ifdef __EMSCRIPTEN__
void clear_for_picking() { glClear(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT); }

float read_depth(int x, int y) {
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    const double nearness = (rgba[0] * 65536.0 + rgba[1] * 256.0 + rgba[2]) / 16777215.0;
    return static_cast<float>(1.0 - nearness);
}
#else
void clear_for_picking() { glClear(GL_DEPTH_BUFFER_BIT); }

float read_depth(int x, int y) {
    float depth = 0.0f;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}
#endif

float read_depth(float x, float y) { return read_depth(nearest_int(x), nearest_int(y)); }

Vec3f unproject(const Mat4x4f& M, const Vec3f& window_point) {
    const float left = static_cast<float>(current_view_rect[0]);
    const float bottom = static_cast<float>(current_view_rect[1]);
    const float width = static_cast<float>(current_view_rect[2]);
    const float height = static_cast<float>(current_view_rect[3]);

    const float ndc_z = 2.0f * window_point[2] - 1.0f;
    const float ndc_y = (2.0f * (window_point[1] - bottom)) / height - 1.0f;
    const float ndc_x = (2.0f * (window_point[0] - left)) / width - 1.0f;
    Vec4f v = inverse(M) * Vec4f{ndc_x, ndc_y, ndc_z, 1.0f};
    check(v[3] != 0.0f, "Vertex w coordinate is zero!");
    v /= v[3];
    return Vec3f{v[0], v[1], v[2]};
}

}  // namespace Orvel::Matrices
