#include "math/inverse.hpp"

#include <cmath>

#include "math/block.hpp"
#include "math/row_operations.hpp"

namespace {

// Forward elimination to row-echelon form. Pivot ties keep the upper row; a column with no
// nonzero entry below the current pivot row is skipped without moving to the next row.
void eliminate_forward(AugmentedMatrix& a) {
    int h = 0;
    for (int c = 0; c < 8; ++c) {
        int pivot_row = h;
        float best = 0.0f;
        for (int i = h; i < 4; ++i) {
            const float magnitude = std::fabs(a(i, c));
            if (magnitude > best) {
                best = magnitude;
                pivot_row = i;
            }
        }
        if (best > 0.0f) {
            if (pivot_row != h) swap_rows(a, pivot_row, h);
            const float p = a(h, c);
            for (int i = h + 1; i < 4; ++i) {
                const float b = a(i, c);
                if (b == 0.0f) continue;
                scale_add_row(a, i, h, -b / p);
                a(i, c) = 0.0f;  // exactly zero, whatever rounding left
            }
            if (++h == 4) return;
        }
    }
}

// Back substitution to reduced row-echelon form; the column advances only past zero entries.
void substitute_back(AugmentedMatrix& a) {
    int h = 0;
    int c = 0;
    for (;;) {
        if (a(h, c) == 0.0f) {
            if (++c == 8) return;
            continue;
        }
        scale_row(a, h, 1.0f / a(h, c));
        for (int i = 0; i < 4; ++i) {
            if (i == h) continue;
            const float w = a(i, c);
            if (w != 0.0f) scale_add_row(a, i, h, -w);
        }
        if (++h == 4) return;
    }
}

}  // namespace

Mat4x4f inverse(const Mat4x4f& m) {
    AugmentedMatrix matrix_augmented;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            matrix_augmented(r, c) = m(r, c);
            matrix_augmented(r, c + 4) = r == c ? 1.0f : 0.0f;
        }
    }
    eliminate_forward(matrix_augmented);
    substitute_back(matrix_augmented);

    Mat4x4f result;
    copy_block(matrix_augmented, 0, 4, 4, 8, result);
    return result;
}
