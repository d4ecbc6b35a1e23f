#pragma once

#include "kinematics/solvers/iterative_solver.hpp"

namespace Brakel::Solvers {

// `transpose`: the Jacobian-transpose step alpha * J^T e, with alpha = <e, J J^T e> /
// <J J^T e, J J^T e>, the length that would land exactly if the chain were linear along that
// direction. A zero J J^T e (the effectors cannot move toward their goals) makes no step. Records
// held at a limit that the step would push further are taken out, as in dls.
class TransposeSolver : public IterativeSolver {
public:
    const char* name() const override { return "transpose"; }

protected:
    void iterate(KinematicChain& chain) override;
};

}  // namespace Brakel::Solvers
