#include "kinematics/solvers/transpose.hpp"

#include <cmath>

#include "kinematics/solvers/dense_jacobian.hpp"
#include "kinematics/solvers/kinematic_chain.hpp"

namespace Brakel::Solvers {

namespace {

// alpha J^T e, or zero where J J^T e is zero.
Eigen::VectorXd transpose_step(const Eigen::MatrixXd& J, const Eigen::VectorXd& e) {
    Eigen::VectorXd step = J.transpose() * e;
    const Eigen::VectorXd response = J * step;  // J J^T e
    const double numerator = e.dot(response);
    const double denominator = response.squaredNorm();
    const double alpha = numerator / denominator;
    if (!(denominator > 0.0) || !std::isfinite(alpha)) return Eigen::VectorXd::Zero(J.cols());
    step *= alpha;
    return step;
}

}  // namespace

void TransposeSolver::iterate(KinematicChain& chain) {
    Eigen::MatrixXd J;
    Eigen::VectorXd e;
    if (!build_dense(chain, axes, J, e)) return;
    const Eigen::VectorXd step = step_within_limits(chain, J, e, transpose_step);
    chain.apply_step(step.data());
}

}  // namespace Brakel::Solvers
