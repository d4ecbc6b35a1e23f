#pragma once

// Internal to the dynamic-size methods: includes Eigen, so no public header includes it.

#include <Eigen/Core>

#include "kinematics/solvers/solver.hpp"

namespace Brakel::Solvers {

struct SolverChain;

// The Jacobian of every effector's target-pose position (rows() x columns(), axes as asked) and
// the error vector goal - position, resized to fit and rewritten. False when an entry is not
// finite: no step can be made from them.
bool build_dense(const SolverChain& chain, Axes axes, Eigen::MatrixXf& J, Eigen::VectorXf& e);

// Shortens each effector's three rows of e to at most `max_length` (Buss and Kim's target
// clamping): a far goal pulls no harder than one at that distance.
void clamp_errors(Eigen::VectorXf& e, float max_length);




}  // namespace Brakel::Solvers
