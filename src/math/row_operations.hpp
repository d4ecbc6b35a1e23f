#pragma once

#include "math/matrix.hpp"

// Elementary row operations on the 4x8 augmented matrix [M | I] that inverse() reduces.
// Each touches all eight columns. A bad row index is reported and the operation is refused,
// leaving the matrix unchanged.
using AugmentedMatrix = Matrix<float, 4, 8>;

// Row r *= x.
void scale_row(AugmentedMatrix& a, int r, float x);

// Row d += x * row s.
void scale_add_row(AugmentedMatrix& a, int d, int s, float x);

// Exchanges rows i and k.
void swap_rows(AugmentedMatrix& a, int i, int k);
