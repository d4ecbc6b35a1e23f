#pragma once

namespace Brakel {

// Singular value decomposition A = U * S * transpose(V) of the row-major m x n array `a`.
// Writes U (m x m, row-major) to `u`, the first min(m, n) singular values in descending order
// to `singular_values` and V (n x n, row-major) to `v`.
void singular_value_decomposition(const float* a, int m, int n, float* u, float* singular_values, float* v);

}  // namespace Brakel
