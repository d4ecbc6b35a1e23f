#include "kinematics/solvers/transpose.hpp"

#include <cmath>

#include "kinematics/solvers/dense_jacobian.hpp"
#include "kinematics/solvers/solver_chain.hpp"

namespace Brakel::Solvers {

void TransposeSolver::iterate(SolverChain& chain) {
    Eigen::MatrixXf J;
    Eigen::VectorXf e;
    if (!build_dense(chain, axes, J, e)) return;
    const Eigen::VectorXf step = J.transpose() * e;
    const Eigen::VectorXf response = J * step;  // J J^T e
    const float numerator = e.dot(response);
    const float denominator = response.squaredNorm();
    if (!(denominator > 0.0f) || !std::isfinite(numerator / denominator)) return;
    const Eigen::VectorXf scaled = (numerator / denominator) * step;
    chain.apply_step(scaled.data());
}

}  // namespace Brakel::Solvers
