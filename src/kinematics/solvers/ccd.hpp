#pragma once

#include "kinematics/solvers/iterative_solver.hpp"

namespace Brakel::Solvers {

// `ccd`: cyclic coordinate descent. One iteration visits every supported degree of freedom once,
// from the tip to the root (joints in reverse creation order, slide, Z, Y, X within a joint),
// and moves it alone to where the effectors it carries come closest to their goals: a rotation
// by the closed-form angle about its exact axis, a slide by the mean projection of the errors on
// its axis; the record then wraps and clamps. A limited angle whose best value lies outside its
// limits takes the limit nearer to it around the circle, which is the better of the two. Needs
// no Jacobian, so `axes` is ignored.
class CyclicCoordinateDescentSolver : public IterativeSolver {
public:
    const char* name() const override { return "ccd"; }

protected:
    void iterate(KinematicChain& chain) override;
};

}  // namespace Brakel::Solvers
