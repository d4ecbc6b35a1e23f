#include "kinematics/pseudo_inverse.hpp"

#include "base/check.hpp"
#include "kinematics/svd.hpp"
#include "math/scalar.hpp"

namespace Brakel {

JacobianPseudoInverse pseudo_inverse(const Jacobian& J) {
    // Built on a thread's first call and reused by all its later ones.
    thread_local SingularValueDecomposition decomposition(JACOBIAN_ROWS, MAX_DOFS);
    return pseudo_inverse(J, decomposition);
}

JacobianPseudoInverse pseudo_inverse(const Jacobian& J, SingularValueDecomposition& decomposition) {
    constexpr int M = JACOBIAN_ROWS;
    constexpr int N = MAX_DOFS;
    if (decomposition.rows() != M || decomposition.columns() != N) {
        check(false, "Decomposition must be %dx%d for the pseudo-inverse (got %dx%d)!", M, N, decomposition.rows(),
              decomposition.columns());
        SingularValueDecomposition fitting(M, N);
        return pseudo_inverse(J, fitting);
    }

    Matrix<float, M, M> U;
    Matrix<float, M + N, 1> singular_values(MatrixInit::Zeros);  // room to spare; min(M, N) written
    Matrix<float, N, N> V;
    decomposition.compute(J.data(), U.data(), singular_values.data(), V.data());

    Jacobian Sigma(MatrixInit::Zeros);
    for (int i = 0; i < min_int(M, N); ++i) Sigma(i, i) = singular_values[i];

    Jacobian Sigma_recip;
    for (int i = 0; i < M; ++i)
        for (int j = 0; j < N; ++j) Sigma_recip(i, j) = Sigma(i, j) == 0.0f ? 0.0f : 1.0f / Sigma(i, j);
    const JacobianPseudoInverse Sigma_pseudoinverse = transpose(Sigma_recip);

    return (V * Sigma_pseudoinverse) * transpose(U);
}

}  // namespace Brakel
