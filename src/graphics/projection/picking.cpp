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

// Moeller and Trumbore's ray-triangle test, on the segment from the near to the far plane.
Vec3f cast_onto_quad(const Mat4x4f& M, const Vec3f (&corners)[4], float x, float y) {
    const Vec3f near_point = unproject(M, Vec3f(x, y, 0.0f));
    const Vec3f far_point = unproject(M, Vec3f(x, y, 1.0f));
    const Vec3f d = far_point - near_point;
    const auto dot = [](const Vec3f& a, const Vec3f& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    for (const int c : {1, 2}) {
        const Vec3f& a = corners[0];
        const Vec3f e1 = corners[c] - a, e2 = corners[c + 1] - a;
        const Vec3f p = cross(d, e2);
        const float det = dot(e1, p);
        // Seen edge on, the quad covers no pixel.
        if (det == 0.0f) continue;
        const Vec3f s = near_point - a;
        const float u = dot(s, p) / det;
        if (u < 0.0f || u > 1.0f) continue;
        const Vec3f q = cross(s, e1);
        const float v = dot(d, q) / det;
        if (v < 0.0f || u + v > 1.0f) continue;
        const float t = dot(e2, q) / det;
        if (t < 0.0f || t > 1.0f) continue;
        return near_point + t * d;
    }
    return far_point;
}

}  // namespace Orvel::Matrices
