#include "kinematics/solvers/dls.hpp"

#include <Eigen/Cholesky>

#include "kinematics/solvers/dense_jacobian.hpp"
#include "kinematics/solvers/kinematic_chain.hpp"

namespace Brakel::Solvers {

namespace {
enum { DLS_LAMBDA, DLS_CLAMP };
}

DampedLeastSquaresSolver::DampedLeastSquaresSolver() {
    parameters_ = {
        {"lambda", "damping: larger is steadier near singular poses, smaller converges faster", 0.3f, 1e-3f, 10.0f},
        {"clamp", "longest error per effector taken into one step (world units)", 0.3f, 1e-3f, 100.0f},
    };
}

void DampedLeastSquaresSolver::iterate(KinematicChain& chain) {
    Eigen::MatrixXd J;
    Eigen::VectorXd e;
    if (!build_dense(chain, axes, J, e)) return;
    clamp_errors(chain, e, parameter(DLS_CLAMP));
    const double lambda = parameter(DLS_LAMBDA);
    const Eigen::VectorXd step = step_within_limits(chain, J, e, [lambda](const Eigen::MatrixXd& J, const Eigen::VectorXd& e) {
        // lambda > 0 makes J J^T + lambda^2 I positive definite, whatever J.
        Eigen::MatrixXd A = J * J.transpose();
        A.diagonal().array() += lambda * lambda;
        return Eigen::VectorXd(J.transpose() * A.llt().solve(e));
    });
    chain.apply_step(step.data());
}

}  // namespace Brakel::Solvers
