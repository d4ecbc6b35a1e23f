#pragma once

#include "kinematics/solvers/iterative_solver.hpp"

namespace Brakel::Solvers {

// `sdls`: selectively damped least squares (Buss and Kim, 2005). The Jacobian's singular value
// decomposition splits the pseudo-inverse step into one part per singular vector; each part is
// limited by how far its joint motion would swing the effectors compared with how far it moves
// them toward the goals, so a direction that is close to singular is damped and a well
// conditioned one is not. No damping constant: gamma_max (pi/4 as published) bounds the change
// of any one degree of freedom per iteration. Each effector's error is first shortened to at
// most `clamp`, the target clamping of the same paper: without it a goal far out of reach
// makes the step about a well-conditioned axis overshoot by the ratio of the goal's distance
// to the chain's reach, and the pi/4 bound alone leaves the chain swinging between two poses.
// Records held at a limit that the step would push further are taken out, as in dls.
class SelectivelyDampedSolver : public IterativeSolver {
public:
    SelectivelyDampedSolver();
    const char* name() const override { return "sdls"; }

protected:
    void iterate(KinematicChain& chain) override;
};

}  // namespace Brakel::Solvers
