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

// Zeroes the column of every record that sits at one of its limits while `step` pushes it
// further out, and returns how many it zeroed. The Jacobian knows nothing of limits: a step
// counting on a record that the clamp then holds still leaves the others short, every
// iteration again. Solved once more without those columns, the others make up for it.
int lock_columns_at_limits(const SolverChain& chain, Eigen::MatrixXf& J, const Eigen::VectorXf& step);

// Runs `compute` (J, e -> step) and, while records at their limits would be pushed out, again
// with their columns locked; at most a few passes.
template <typename Compute>
Eigen::VectorXf step_within_limits(const SolverChain& chain, Eigen::MatrixXf& J, const Eigen::VectorXf& e,
                                   Compute compute) {
    constexpr int MAX_PASSES = 4;
    Eigen::VectorXf step = compute(J, e);
    for (int pass = 1; pass < MAX_PASSES && lock_columns_at_limits(chain, J, step) > 0; ++pass) step = compute(J, e);
    return step;
}

}  // namespace Brakel::Solvers
