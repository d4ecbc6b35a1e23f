#include "kinematics/solvers/kinematic_chain.hpp"

namespace Brakel::Solvers {

int KinematicChain::first_row(int effector) const {
    int row = 0;
    for (int k = 0; k < effector; ++k) row += goal_rows(goal(k).kind);
    return row;
}

int KinematicChain::rows() const { return first_row(effectors()); }

}  // namespace Brakel::Solvers
