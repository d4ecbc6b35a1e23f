#include <array>

#include "kinematics/effector.hpp"
#include "kinematics/joint.hpp"
#include "kinematics/rigid_body.hpp"
#include "kinematics/solvers/jacobian_builder.hpp"
#include "kinematics/solvers/pinv.hpp"
#include "kinematics/solvers/system_chain.hpp"
#include "kinematics/system.hpp"

namespace Brakel {

namespace {

// The effectors in row order: bodies in creation order, each body's in set order. Kept on the
// stack; `count` goes on past MAX_EFFECTORS so that an oversized chain can be reported.
struct Effectors {
    std::array<const Effector*, MAX_EFFECTORS> items;
    int count = 0;
    bool goals_set = true;

    explicit Effectors(const std::vector<RigidBody*>& rigids) {
        for (const RigidBody* rigid : rigids)
            for (const Effector* effector : rigid->effectors) {
                if (count < MAX_EFFECTORS) items[count] = effector;
                ++count;
                goals_set = goals_set && Solvers::goal_is_set(*effector);
            }
    }
};

int count_supported_dofs(const std::vector<JointBase*>& joints) {
    int count = 0;
    for (const JointBase* joint : joints) count += Solvers::supported_dofs(*joint);
    return count;
}

}  // namespace

// The fixed matrices have room for MAX_EFFECTORS and MAX_DOFS, and an unset goal would turn
// every target into NaN; such a chain is refused before anything changes.
void System::solve(int iterations) {
    const Effectors effectors(rigids);
    if (iterations <= 0 || !Solvers::check_solvable(effectors.count, count_supported_dofs(joints), effectors.goals_set,
                                                    MAX_EFFECTORS, MAX_DOFS))
        return;

    for (int iteration = 0; iteration < iterations; ++iteration) {
        const Step delT = Solvers::pseudo_inverse_step(joints, effectors.items.data(), effectors.count, Solvers::Axes::Rotated);
        int j = 0;
        for (JointBase* joint : joints) joint->apply_step(delT, j);
    }
}

}  // namespace Brakel
