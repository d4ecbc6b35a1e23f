#pragma once

#include <cmath>

#include "math/matrix.hpp"

inline Vec3f cross(const Vec3f& a, const Vec3f& b) {
    return Vec3f(a[1] * b[2] - a[2] * b[1],
                 a[2] * b[0] - a[0] * b[2],
                 a[0] * b[1] - a[1] * b[0]);
}

inline float length_squared(const Vec3f& v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

inline float length(const Vec3f& v) { return std::sqrt(length_squared(v)); }

// The zero vector stays zero rather than becoming NaN; a NaN length still divides through.
inline Vec3f normalize(const Vec3f& v) {
    const float l = length(v);
    if (l != 0.0f) return (1.0f / l) * v;
    return Vec3f(MatrixInit::Zeros);
}
