#pragma once

#include "kinematics/solver_sizes.hpp"

namespace Brakel {

class SingularValueDecomposition;

// Moore-Penrose pseudo-inverse V * S+ * transpose(U) from a singular value decomposition.
// Only exactly zero singular values are dropped: a tiny nonzero one yields a huge reciprocal.
// Decomposes with one JACOBIAN_ROWS x MAX_DOFS decomposition kept per thread, so repeated calls
// allocate nothing.
JacobianPseudoInverse pseudo_inverse(const Jacobian& J);

// The same with the caller's decomposition, which must be JACOBIAN_ROWS x MAX_DOFS.
JacobianPseudoInverse pseudo_inverse(const Jacobian& J, SingularValueDecomposition& decomposition);

}  // namespace Brakel
