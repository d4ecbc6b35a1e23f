#pragma once

// Internal to the methods: includes Eigen's dense matrices.

#include <Eigen/Core>

#include "kinematics/solvers/solver.hpp"

namespace Brakel::Solvers {

class KinematicChain;

// The Jacobian of every goal's rows (rows() x columns(), axes as asked) and the error vector,
// resized to fit and rewritten: position rows from the columns' linear motion at the effector,
// orientation rows from their angular motion, both weighted by the goal's angle weight. A
// column that does not carry an effector leaves that effector's rows zero. False when an entry
// is not finite: no step can be made from them.
bool build_dense(KinematicChain& chain, Axes axes, Eigen::MatrixXd& J, Eigen::VectorXd& e);

// The error vector alone, weighted the same way.
bool build_error(KinematicChain& chain, Eigen::VectorXd& e);

// Shortens each goal's position rows, and separately its orientation rows, to at most
// `max_length` (Buss and Kim's target clamping): a far goal pulls no harder than one at that
// distance.
void clamp_errors(const KinematicChain& chain, Eigen::VectorXd& e, double max_length);

// Zeroes the column of every degree of freedom that sits at one of its limits while `step`
// pushes it further out, and returns how many it zeroed. The Jacobian knows nothing of limits:
// a step counting on a value that the clamp then holds still leaves the others short, every
// iteration again. Solved once more without those columns, the others make up for it.
int lock_columns_at_limits(const KinematicChain& chain, Eigen::MatrixXd& J, const Eigen::VectorXd& step);

// Runs `compute` (J, e -> step) and, while values at their limits would be pushed out, again
// with their columns locked; at most a few passes.
template <typename Compute>
Eigen::VectorXd step_within_limits(const KinematicChain& chain, Eigen::MatrixXd& J, const Eigen::VectorXd& e,
                                   Compute compute) {
    constexpr int MAX_PASSES = 4;
    Eigen::VectorXd step = compute(J, e);
    for (int pass = 1; pass < MAX_PASSES && lock_columns_at_limits(chain, J, step) > 0; ++pass) step = compute(J, e);
    return step;
}

}  // namespace Brakel::Solvers
