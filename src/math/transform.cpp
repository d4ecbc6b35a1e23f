#include "math/transform.hpp"

#include <cmath>

#include "math/degree_trig.hpp"
#include "math/scalar.hpp"
#include "math/vector.hpp"

Mat4x4f get_translate(float x, float y, float z) {
    return Mat4x4f(1, 0, 0, x,
                   0, 1, 0, y,
                   0, 0, 1, z,
                   0, 0, 0, 1);
}

Mat4x4f get_translate(const Vec3f& offset) { return get_translate(offset[0], offset[1], offset[2]); }

namespace {

Mat4x4f rotation_from(const Vec3f& axis, float c, float s) {
    const float x = axis[0];
    const float y = axis[1];
    const float z = axis[2];
    const float t = 1.0f - c;
    return Mat4x4f(t * x * x + c,     t * x * y - s * z, t * x * z + s * y, 0,
                   t * x * y + s * z, t * y * y + c,     t * y * z - s * x, 0,
                   t * x * z - s * y, t * y * z + s * x, t * z * z + c,     0,
                   0,                 0,                 0,                 1);
}

}  // namespace

Mat4x4f get_rotate(const Vec3f& axis, float angle) { return rotation_from(axis, std::cos(angle), std::sin(angle)); }

Mat4x4f get_rotate_degrees(const Vec3f& axis, float degrees_value) {
    return get_rotate(axis, radians(degrees_value));
}

Mat4x4f get_rotate_degrees(const Vec3f& axis, float degrees_value, Trig trig) {
    if (trig == Trig::Library) return get_rotate_degrees(axis, degrees_value);
    const CosSinF turn = cos_sin_degrees_f(degrees_value);
    return rotation_from(axis, turn.cos, turn.sin);
}

Mat4x4f get_look_at(const Vec3f& eye, const Vec3f& target, const Vec3f& up) {
    const Vec3f f = normalize(target - eye);
    const Vec3f s = normalize(cross(f, up));
    const Vec3f u = cross(s, f);
    const Mat4x4f rotation(s[0],  s[1],  s[2],  0,
                           u[0],  u[1],  u[2],  0,
                           -f[0], -f[1], -f[2], 0,
                           0,     0,     0,     1);
    return rotation * get_translate(-eye[0], -eye[1], -eye[2]);
}
