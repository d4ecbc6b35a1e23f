#include "kinematics/solvers/pinv.hpp"

#include "kinematics/effector.hpp"
#include "kinematics/pseudo_inverse.hpp"
#include "kinematics/solvers/jacobian_builder.hpp"
#include "kinematics/solvers/solver_chain.hpp"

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

void PseudoInverseSolver::iterate(SolverChain& chain) {
    const Step delT =
        pseudo_inverse_step(chain.joints, chain.effectors.data(), static_cast<int>(chain.effectors.size()), axes);
    chain.apply_step(delT.data());
}

}  // namespace Brakel::Solvers
