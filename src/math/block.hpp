#pragma once

#include "math/matrix.hpp"

// Copies rows [r0, r1) and columns [c0, c1) of `source` into `destination`, whose size must be
// exactly that block's. A bad request is reported and leaves `destination` unchanged.
template <typename T, int R, int C, int RD, int CD>
void copy_block(const Matrix<T, R, C>& source, int r0, int r1, int c0, int c1,
                Matrix<T, RD, CD>& destination) {
    const bool nonnegative = r0 >= 0 && r1 >= 0 && c0 >= 0 && c1 >= 0;
    check(nonnegative, "Indices must be nonnegative in matrix copy");
    const bool rows_match = r1 - r0 == RD;
    check(rows_match, "Dimension mismatch in matrix copy");
    const bool columns_match = c1 - c0 == CD;
    check(columns_match, "Dimension mismatch in matrix copy");
    if (!nonnegative || !rows_match || !columns_match) return;
    for (int i = r0; i < r1; ++i)
        for (int j = c0; j < c1; ++j) destination(i - r0, j - c0) = source(i, j);
}

// The upper-left 3x3 block (the rotation and scale part of a transform).
inline Mat3x3f submatrix3x3(const Mat4x4f& m) {
    return Mat3x3f(m(0, 0), m(0, 1), m(0, 2),
                   m(1, 0), m(1, 1), m(1, 2),
                   m(2, 0), m(2, 1), m(2, 2));
}

// The first three elements; w is dropped, not divided by.
inline Vec3f truncate(const Vec4f& v) { return Vec3f(v[0], v[1], v[2]); }
