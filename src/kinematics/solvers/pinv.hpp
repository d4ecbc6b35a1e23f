#pragma once

#include <string>
#include <vector>

#include "kinematics/solver_sizes.hpp"
#include "kinematics/solvers/iterative_solver.hpp"

namespace Brakel {

class Effector;
class JointBase;

namespace Solvers {

// One undamped pseudo-inverse step on the fixed MAX_EFFECTORS x MAX_DOFS matrices: the Jacobian
// of the effectors' target-pose positions (axes as asked) and their errors, inverted through the
// singular value decomposition, times the errors. The caller has checked the sizes.
// System::solve is this step with Rotated axes, applied `iterations` times.
Step pseudo_inverse_step(const std::vector<JointBase*>& joints, const Effector* const* effectors, int count, Axes axes);

// `pinv`: the classic method, System::solve's full pseudo-inverse step, with its size limits
// and refusal messages. On a System's position goals every iteration is the classic step in
// single precision: with Rotated axes (the default) exactly one iteration of System::solve; a
// step that is not finite is skipped, where System::solve would write it. Any other chain (a
// robot, or goals with orientation rows) takes the same undamped step in double precision, with
// at most JACOBIAN_ROWS rows; singular values below rounding are taken as zero there.
class PseudoInverseSolver : public IterativeSolver {
public:
    PseudoInverseSolver() { axes = Axes::Rotated; }
    const char* name() const override { return "pinv"; }
    std::string refusal(KinematicChain& chain) const override;

protected:
    int max_effectors() const override { return MAX_EFFECTORS; }
    int max_dofs() const override { return MAX_DOFS; }
    void iterate(KinematicChain& chain) override;
};

}  // namespace Solvers
}  // namespace Brakel
