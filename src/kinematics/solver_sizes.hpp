#pragma once

#include "math/matrix.hpp"

namespace Brakel {

// The solver works on fixed-size matrices: three rows per effector and one column per
// supported degree of freedom, which bounds the chains it can handle.
constexpr int MAX_EFFECTORS = 2;
constexpr int MAX_DOFS = 8;
constexpr int JACOBIAN_ROWS = 3 * MAX_EFFECTORS;

using Jacobian = Matrix<float, JACOBIAN_ROWS, MAX_DOFS>;
using ErrorVector = Matrix<float, JACOBIAN_ROWS, 1>;
using JacobianPseudoInverse = Matrix<float, MAX_DOFS, JACOBIAN_ROWS>;
using Step = Matrix<float, MAX_DOFS, 1>;

}  // namespace Brakel
