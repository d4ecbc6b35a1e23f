#pragma once

#include <memory>

namespace Brakel {

// Singular value decomposition A = U * S * transpose(V) of the row-major m x n array `a`.
// Writes U (m x m, row-major) to `u`, the first min(m, n) singular values in descending order
// to `singular_values` and V (n x n, row-major) to `v`. A matrix with a non-finite entry has no
// decomposition: all three outputs are filled with NaN. Builds a new decomposition, and with it
// its working storage, on every call.
void singular_value_decomposition(const float* a, int m, int n, float* u, float* singular_values, float* v);

// The same decomposition for matrices of one size, kept for repeated use: its working storage is
// allocated once, by the constructor, so compute() allocates nothing. Every compute() rewrites
// all of that storage before reading it, so each result equals what a new decomposition gives
// for the same matrix, bit for bit.
class SingularValueDecomposition {
public:
    SingularValueDecomposition(int m, int n);
    ~SingularValueDecomposition();
    SingularValueDecomposition(const SingularValueDecomposition&) = delete;
    SingularValueDecomposition& operator=(const SingularValueDecomposition&) = delete;

    int rows() const { return m_; }
    int columns() const { return n_; }

    // `a` is rows() x columns(), row-major; the outputs are singular_value_decomposition's.
    void compute(const float* a, float* u, float* singular_values, float* v);

private:
    struct Workspace;  // Eigen stays out of this header
    int m_;
    int n_;
    std::unique_ptr<Workspace> workspace_;
};

}  // namespace Brakel
