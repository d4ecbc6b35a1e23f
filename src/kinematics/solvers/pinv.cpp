#include "kinematics/solvers/pinv.hpp"

#include <cstdio>

#include <Eigen/SVD>

#include "kinematics/effector.hpp"
#include "kinematics/pseudo_inverse.hpp"
#include "kinematics/solvers/dense_jacobian.hpp"
#include "kinematics/solvers/jacobian_builder.hpp"
#include "kinematics/solvers/system_chain.hpp"

namespace Brakel::Solvers {

Step pseudo_inverse_step(const std::vector<JointBase*>& joints, const Effector* const* effectors, int count, Axes axes) {
    ChainFrames frames(joints);
    // Every effector shares the same columns; the error rows take the same positions as the
    // Jacobian's, since the targets do not move between.
    Jacobian J(MatrixInit::Zeros);
    ErrorVector E(MatrixInit::Zeros);
    for (int k = 0; k < count; ++k) {
        const Effector& effector = *effectors[k];
        const int row = 3 * k;
        const Vec3f si = frames.effector_position(effector);
        fill_effector_rows(joints, frames, effector, si, axes, J.data() + row * MAX_DOFS, MAX_DOFS, 1);
        const Vec3f delta = effector.goal - si;
        for (int i = 0; i < 3; ++i) E[row + i] = delta[i];
    }
    return pseudo_inverse(J) * E;
}

namespace {

// A System whose goals are all positions: the classic single-precision path applies.
SystemChain* classic(KinematicChain& chain) {
    auto* system = dynamic_cast<SystemChain*>(&chain);
    if (system == nullptr) return nullptr;
    for (int k = 0; k < system->effectors(); ++k)
        if (system->goal(k).kind != GoalKind::Position) return nullptr;
    return system;
}

}  // namespace

std::string PseudoInverseSolver::refusal(KinematicChain& chain) const {
    std::string reason = IterativeSolver::refusal(chain);
    if (reason.empty() && chain.rows() > JACOBIAN_ROWS) {
        char line[96];
        std::snprintf(line, sizeof line, "Cannot solve for %d goal rows; the solver handles at most %d!", chain.rows(),
                      JACOBIAN_ROWS);
        reason = line;
    }
    return reason;
}

void PseudoInverseSolver::iterate(KinematicChain& chain) {
    if (SystemChain* system = classic(chain)) {
        const Step delT = pseudo_inverse_step(system->joints, system->effector_list.data(), system->effectors(), axes);
        system->apply_step(delT.data());
        return;
    }
    Eigen::MatrixXd J;
    Eigen::VectorXd e;
    if (!build_dense(chain, axes, J, e) || J.size() == 0) return;
    Eigen::JacobiSVD<Eigen::MatrixXd> svd(J, Eigen::ComputeThinU | Eigen::ComputeThinV);
    svd.setThreshold(static_cast<double>(std::max(J.rows(), J.cols())) * Eigen::NumTraits<double>::epsilon());
    const Eigen::VectorXd step = svd.solve(e);
    chain.apply_step(step.data());
}

}  // namespace Brakel::Solvers
