#pragma once

#include <vector>

namespace Brakel {

class Effector;
class JointBase;
class System;

namespace DOF {
class DOFBase;
}

namespace Solvers {

// Whether an effector's goal was written: only the initial +infinity x marks a goal nobody set
// (a NaN x counts as set).
bool goal_is_set(const Effector& effector);

// Reports through check why a chain is beyond a solver, in the classic solver's words, and
// returns whether it can be solved: at most max_effectors effectors and max_dofs supported
// degrees of freedom, every goal set.
bool check_solvable(int effector_count, int dof_count, bool goals_set, int max_effectors, int max_dofs);

// What one solver call needs of a System, gathered once per call: the effectors in row order
// (bodies in creation order, each body's in set order; effector k owns rows 3k..3k+2) and the
// columns (one per supported record, joints in creation order, X, Y, Z, slide within a joint).
struct SolverChain {
    explicit SolverChain(System& system);

    int rows() const { return 3 * static_cast<int>(effectors.size()); }
    int columns() const { return dof_count; }
    bool goals_set() const;

    // Distance from every effector's target-pose position to its goal, in row order.
    void errors(std::vector<float>& out) const;

    // Adds a step (radians for angles, converted to degrees; units for slides), one entry per
    // column, to the targets and wraps and clamps each record as JointBase::apply_step does.
    // A step with a non-finite entry, or one that would make a target non-finite, is not
    // applied at all; returns whether it was.
    bool apply_step(const float* step);

    const std::vector<JointBase*>& joints;
    std::vector<Effector*> effectors;
    std::vector<DOF::DOFBase*> records;  // the supported records in column order
    int dof_count = 0;
};

}  // namespace Solvers
}  // namespace Brakel
