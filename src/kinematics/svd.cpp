#include "kinematics/svd.hpp"

#include <cmath>
#include <limits>

#include <Eigen/SVD>

#include "kinematics/solver_sizes.hpp"

namespace Brakel {

namespace {

constexpr unsigned int FULL_U_AND_V = Eigen::ComputeFullU | Eigen::ComputeFullV;

// Row-major arrays in and out of Eigen's column-major matrices. Sizes known at compile time
// (M, N > 0) let the compiler unroll the transposing copies; 0 means "given at run time".
template <int M, int N>
bool copy_in(const float* a, int m, int n, Eigen::MatrixXf& A2) {
    if constexpr (M > 0) {
        m = M;
        n = N;
    }
    float* out = A2.data();
    bool finite = true;
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < n; ++c) {
            const float x = a[r * n + c];
            finite &= std::isfinite(x);
            out[c * m + r] = x;
        }
    return finite;
}

template <int M, int N>
void copy_out(const Eigen::JacobiSVD<Eigen::MatrixXf>& svd, int m, int n, float* u, float* singular_values, float* v) {
    if constexpr (M > 0) {
        m = M;
        n = N;
    }
    const float* U2 = svd.matrixU().data();
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < m; ++c) u[r * m + c] = U2[c * m + r];
    const float* values = svd.singularValues().data();
    for (int i = 0; i < (m < n ? m : n); ++i) singular_values[i] = values[i];
    const float* V2 = svd.matrixV().data();
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) v[r * n + c] = V2[c * n + r];
}

// Eigen refuses a matrix with a non-finite entry and leaves its outputs as they were
// (uninitialised in a new decomposition, the previous matrix's in a reused one), and Eigen 3.4
// keeps reporting that refusal for every later matrix of a reused decomposition. So such a
// matrix never reaches Eigen and its decomposition is all NaN.
void fill_nan(int m, int n, float* u, float* singular_values, float* v) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < m * m; ++i) u[i] = nan;
    for (int i = 0; i < (m < n ? m : n); ++i) singular_values[i] = nan;
    for (int i = 0; i < n * n; ++i) v[i] = nan;
}

}  // namespace

void singular_value_decomposition(const float* a, int m, int n, float* u, float* singular_values, float* v) {
    Eigen::MatrixXf A2(m, n);
    if (!copy_in<0, 0>(a, m, n, A2)) {
        fill_nan(m, n, u, singular_values, v);
        return;
    }
    const Eigen::JacobiSVD<Eigen::MatrixXf> svd(A2, FULL_U_AND_V);
    copy_out<0, 0>(svd, m, n, u, singular_values, v);
}

// Constructed with its size and options, JacobiSVD sizes all its matrices, those of its QR
// preconditioner included; compute() on a matrix of that size then only overwrites them.
struct SingularValueDecomposition::Workspace {
    Workspace(int m, int n) : A2(m, n), svd(m, n, FULL_U_AND_V) {}
    Eigen::MatrixXf A2;
    Eigen::JacobiSVD<Eigen::MatrixXf> svd;
};

SingularValueDecomposition::SingularValueDecomposition(int m, int n)
    : m_(m), n_(n), workspace_(std::make_unique<Workspace>(m, n)) {}

SingularValueDecomposition::~SingularValueDecomposition() = default;

void SingularValueDecomposition::compute(const float* a, float* u, float* singular_values, float* v) {
    // The solver's shape, JACOBIAN_ROWS x MAX_DOFS, is the one that runs every frame.
    const bool solver_shape = m_ == JACOBIAN_ROWS && n_ == MAX_DOFS;
    const bool finite = solver_shape ? copy_in<JACOBIAN_ROWS, MAX_DOFS>(a, m_, n_, workspace_->A2)
                                     : copy_in<0, 0>(a, m_, n_, workspace_->A2);
    if (!finite) {
        fill_nan(m_, n_, u, singular_values, v);
        return;
    }
    workspace_->svd.compute(workspace_->A2, FULL_U_AND_V);
    if (solver_shape)
        copy_out<JACOBIAN_ROWS, MAX_DOFS>(workspace_->svd, m_, n_, u, singular_values, v);
    else
        copy_out<0, 0>(workspace_->svd, m_, n_, u, singular_values, v);
}

}  // namespace Brakel
