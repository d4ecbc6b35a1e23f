#pragma once

#include "math/matrix.hpp"

// Builders of 4x4 transforms for column vectors (p' = M * p, translation in the last column).

Mat4x4f get_translate(float x, float y, float z);
Mat4x4f get_translate(const Vec3f& offset);

// Right-handed rotation by `angle` radians about `axis`, which must already be a unit vector.
Mat4x4f get_rotate(const Vec3f& axis, float angle);

// The same rotation with the angle given in degrees.
Mat4x4f get_rotate_degrees(const Vec3f& axis, float degrees_value);

// Where a rotation's cosine and sine come from: the C library's cosf and sinf of the angle in
// radians (the demo's own, whose last bits vary with the C library), or cos_sin_degrees_f
// of the angle in degrees (the same bits in every build).
enum class Trig { Library, Portable };

Mat4x4f get_rotate_degrees(const Vec3f& axis, float degrees_value, Trig trig);

// View matrix looking from `eye` toward `target` down its -Z axis with +Y up. An `up` parallel
// to the viewing direction gives a degenerate matrix without any report.
Mat4x4f get_look_at(const Vec3f& eye, const Vec3f& target, const Vec3f& up);
