#include "kinematics/solvers/dense_jacobian.hpp"

#include "kinematics/dof.hpp"
#include "kinematics/effector.hpp"
#include "kinematics/solvers/jacobian_builder.hpp"
#include "kinematics/solvers/solver_chain.hpp"

namespace Brakel::Solvers {

bool build_dense(const SolverChain& chain, Axes axes, Eigen::MatrixXf& J, Eigen::VectorXf& e) {
    const int m = chain.rows();
    J.setZero(m, chain.columns());
    e.resize(m);
    ChainFrames frames(chain.joints);
    for (int k = 0; k < m / 3; ++k) {
        const Effector& effector = *chain.effectors[k];
        const Vec3f si = frames.effector_position(effector);
        // Column-major: element (r, c) at r + c * m. A chain without columns has no storage.
        if (J.size() > 0) fill_effector_rows(chain.joints, frames, effector, si, axes, J.data() + 3 * k, 1, m);
        for (int i = 0; i < 3; ++i) e[3 * k + i] = effector.goal[i] - si[i];
    }
    return J.allFinite() && e.allFinite();
}

void clamp_errors(Eigen::VectorXf& e, float max_length) {
    for (int row = 0; row + 2 < e.size(); row += 3) {
        const float length = e.segment<3>(row).norm();
        if (length > max_length) e.segment<3>(row) *= max_length / length;
    }
}

int lock_columns_at_limits(const SolverChain& chain, Eigen::MatrixXf& J, const Eigen::VectorXf& step) {
    int locked = 0;
    for (int j = 0; j < static_cast<int>(chain.records.size()); ++j) {
        const DOF::DOFBase& dof = *chain.records[j];
        if (!dof.constrained || step[j] == 0.0f || J.col(j).isZero(0.0f)) continue;
        const bool outward = step[j] > 0.0f ? dof.value_target >= dof.constraint_max : dof.value_target <= dof.constraint_min;
        if (!outward) continue;
        J.col(j).setZero();
        ++locked;
    }
    return locked;
}

}  // namespace Brakel::Solvers
