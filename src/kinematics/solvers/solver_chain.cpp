#include "kinematics/solvers/solver_chain.hpp"

#include <cmath>
#include <limits>

#include "base/check.hpp"
#include "kinematics/effector.hpp"
#include "kinematics/joint.hpp"
#include "kinematics/rigid_body.hpp"
#include "kinematics/solvers/jacobian_builder.hpp"
#include "kinematics/system.hpp"
#include "math/scalar.hpp"
#include "math/vector.hpp"

namespace Brakel::Solvers {

bool goal_is_set(const Effector& effector) { return effector.goal[0] != std::numeric_limits<float>::infinity(); }

bool check_solvable(int effector_count, int dof_count, bool goals_set, int max_effectors, int max_dofs) {
    const bool effectors_fit = effector_count <= max_effectors;
    check(effectors_fit, "Cannot solve for %d effectors; the solver handles at most %d!", effector_count, max_effectors);
    const bool dofs_fit = dof_count <= max_dofs;
    check(dofs_fit, "Cannot solve for %d degrees of freedom; the solver handles at most %d!", dof_count, max_dofs);
    check(goals_set, "Did not set an effector's goal!");
    return effectors_fit && dofs_fit && goals_set;
}

SolverChain::SolverChain(System& system) : joints(system.joints) {
    for (const RigidBody* rigid : system.rigids)
        for (Effector* effector : rigid->effectors) effectors.push_back(effector);
    for (JointBase* joint : joints)
        for (DOF::DOFBase* record : {static_cast<DOF::DOFBase*>(&joint->dof_x), static_cast<DOF::DOFBase*>(&joint->dof_y),
                                     static_cast<DOF::DOFBase*>(&joint->dof_z), static_cast<DOF::DOFBase*>(&joint->dof_slide)})
            if (record->supported) records.push_back(record);
    dof_count = static_cast<int>(records.size());
}

bool SolverChain::goals_set() const {
    for (const Effector* effector : effectors)
        if (!goal_is_set(*effector)) return false;
    return true;
}

void SolverChain::errors(std::vector<float>& out) const {
    ChainFrames frames(joints);
    out.resize(effectors.size());
    for (size_t k = 0; k < effectors.size(); ++k)
        out[k] = length(effectors[k]->goal - frames.effector_position(*effectors[k]));
}

bool SolverChain::apply_step(const float* step) {
    int j = 0;
    for (const JointBase* joint : joints) {
        const JointBase::DOFBase* records[4] = {&joint->dof_x, &joint->dof_y, &joint->dof_z, &joint->dof_slide};
        for (int r = 0; r < 4; ++r) {
            if (!records[r]->supported) continue;
            const float moved = records[r]->value_target + (r < 3 ? degrees(step[j]) : step[j]);
            if (!std::isfinite(step[j]) || !std::isfinite(moved)) return false;
            ++j;
        }
    }
    j = 0;
    for (JointBase* joint : joints) joint->apply_step(step, j);
    return true;
}

}  // namespace Brakel::Solvers
