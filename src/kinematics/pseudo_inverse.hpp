#pragma once

#include "kinematics/solver_sizes.hpp"

namespace Brakel {

// Moore-Penrose pseudo-inverse V * S+ * transpose(U) from a singular value decomposition.
// Only exactly zero singular values are dropped: a tiny nonzero one yields a huge reciprocal.
JacobianPseudoInverse pseudo_inverse(const Jacobian& J);

}  // namespace Brakel
