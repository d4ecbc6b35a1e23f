#pragma once

#include "kinematics/solvers/iterative_solver.hpp"

namespace Brakel::Solvers {

// `sdls`: selectively damped least squares (Buss and Kim, 2005). The Jacobian's singular value
// decomposition splits the pseudo-inverse step into one part per singular vector; each part is
// limited by how far its joint motion would swing the effectors compared with how far it moves
// them toward the goals, so a direction that is close to singular is damped and a well
// conditioned one is not. No damping constant: the only parameter is the largest change of any
// one degree of freedom per iteration, gamma_max (pi/4 as published).
class SelectivelyDampedSolver : public IterativeSolver {
public:
    SelectivelyDampedSolver();
    const char* name() const override { return "sdls"; }

protected:
    void iterate(SolverChain& chain) override;
};

}  // namespace Brakel::Solvers
