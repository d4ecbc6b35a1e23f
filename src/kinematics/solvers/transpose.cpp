#include "kinematics/solvers/transpose.hpp"

#include <cmath>

#include "kinematics/solvers/dense_jacobian.hpp"
#include "kinematics/solvers/solver_chain.hpp"

namespace Brakel::Solvers {

namespace {

// alpha J^T e, or zero where J J^T e is zero.
Eigen::VectorXf transpose_step(const Eigen::MatrixXf& J, const Eigen::VectorXf& e) {
    Eigen::VectorXf step = J.transpose() * e;
    const Eigen::VectorXf response = J * step;  // J J^T e
    const float numerator = e.dot(response);
    const float denominator = response.squaredNorm();
    const float alpha = numerator / denominator;
    if (!(denominator > 0.0f) || !std::isfinite(alpha)) return Eigen::VectorXf::Zero(J.cols());
    step *= alpha;
    return step;
}

}  // namespace

void TransposeSolver::iterate(SolverChain& chain) {
    Eigen::MatrixXf J;
    Eigen::VectorXf e;
    if (!build_dense(chain, axes, J, e)) return;
    const Eigen::VectorXf step = step_within_limits(chain, J, e, transpose_step);
    chain.apply_step(step.data());
}

}  // namespace Brakel::Solvers
