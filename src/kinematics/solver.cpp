#include <limits>

#include "base/check.hpp"
#include "kinematics/effector.hpp"
#include "kinematics/joint.hpp"
#include "kinematics/pseudo_inverse.hpp"
#include "kinematics/rigid_body.hpp"
#include "kinematics/system.hpp"

namespace Brakel {

namespace {

int supported_dofs(const JointBase& joint) {
    return joint.dof_x.supported + joint.dof_y.supported + joint.dof_z.supported + joint.dof_slide.supported;
}

int count_supported_dofs(const std::vector<JointBase*>& joints) {
    int count = 0;
    for (const JointBase* joint : joints) count += supported_dofs(*joint);
    return count;
}

// Whether `joint` lies on the path from the effector's body up to the root, i.e. moves it.
bool moves(const JointBase& joint, const Effector& effector) {
    for (const RigidBody* body = effector.rigid; body->joint_parent != nullptr; body = body->joint_parent->rigid_parent)
        if (body->joint_parent == &joint) return true;
    return false;
}

bool goal_is_set(const Effector& effector) {
    // A NaN x counts as set: only the initial +infinity marks a goal nobody wrote.
    return effector.goal[0] != std::numeric_limits<float>::infinity();
}

// The fixed matrices have room for MAX_EFFECTORS and MAX_DOFS, and an unset goal would turn
// every target into NaN; such a chain is refused before anything changes.
bool can_solve(const std::vector<Effector*>& effectors, const std::vector<JointBase*>& joints) {
    const int effector_count = static_cast<int>(effectors.size());
    const bool effectors_fit = effector_count <= MAX_EFFECTORS;
    check(effectors_fit, "Cannot solve for %d effectors; the solver handles at most %d!", effector_count, MAX_EFFECTORS);
    const int dof_count = count_supported_dofs(joints);
    const bool dofs_fit = dof_count <= MAX_DOFS;
    check(dofs_fit, "Cannot solve for %d degrees of freedom; the solver handles at most %d!", dof_count, MAX_DOFS);
    bool goals_set = true;
    for (const Effector* effector : effectors) goals_set = goals_set && goal_is_set(*effector);
    check(goals_set, "Did not set an effector's goal!");
    return effectors_fit && dofs_fit && goals_set;
}

}  // namespace

void System::solve(int iterations) {
    const std::vector<Effector*> effectors = gather_effectors();
    if (iterations <= 0 || !can_solve(effectors, joints)) return;

    for (int iteration = 0; iteration < iterations; ++iteration) {
        // Every effector shares the same columns: a degree of freedom's column is its rank among
        // the supported records, joints in creation order, X, Y, Z, slide within a joint.
        Jacobian J(MatrixInit::Zeros);
        int row = 0;
        for (const Effector* effector : effectors) {
            const Vec3f si = effector->get_position_target();
            int j = 0;
            for (const JointBase* joint : joints) {
                // A joint that does not carry the effector leaves its columns zero in the
                // effector's rows; otherwise effectors short of the chain's end get a step
                // computed for motions they do not have.
                if (moves(*joint, *effector))
                    joint->fill_jacobian(J, row, j, si);
                else
                    j += supported_dofs(*joint);
            }
            row += 3;
        }

        ErrorVector E(MatrixInit::Zeros);
        for (int k = 0; k < static_cast<int>(effectors.size()); ++k) {
            const Vec3f delta = effectors[k]->goal - effectors[k]->get_position_target();
            for (int i = 0; i < 3; ++i) E[3 * k + i] = delta[i];
        }

        const JacobianPseudoInverse inverse = pseudo_inverse(J);
        const Step delT = inverse * E;

        int j = 0;
        for (JointBase* joint : joints) joint->apply_step(delT, j);
    }
}

}  // namespace Brakel
