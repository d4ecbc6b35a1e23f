#pragma once

#include "kinematics/solvers/iterative_solver.hpp"

namespace Brakel::Solvers {

// `dls`: damped least squares, J^T (J J^T + lambda^2 I)^-1 e, after shortening each effector's
// error to at most `clamp` (Buss and Kim's target clamping). The damping keeps the step bounded
// near singular poses, at the price of slower progress where the chain is well conditioned;
// the clamp keeps a far goal from pulling the linearisation beyond where it holds. A record held
// at a limit that the step would push further is taken out and the step solved again without it
// (lock_columns_at_limits), so the others make up for it.
class DampedLeastSquaresSolver : public IterativeSolver {
public:
    DampedLeastSquaresSolver();
    const char* name() const override { return "dls"; }

protected:
    void iterate(KinematicChain& chain) override;
};

}  // namespace Brakel::Solvers
