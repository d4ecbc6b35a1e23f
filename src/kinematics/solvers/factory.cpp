#include "kinematics/solvers/ccd.hpp"
#include "kinematics/solvers/dls.hpp"
#include "kinematics/solvers/pinv.hpp"
#include "kinematics/solvers/sdls.hpp"
#include "kinematics/solvers/transpose.hpp"

namespace Brakel::Solvers {

const std::vector<std::string>& solver_names() {
    static const std::vector<std::string> names = {"pinv", "transpose", "dls", "sdls", "ccd"};
    return names;
}

std::unique_ptr<SolverBase> make_solver(const std::string& name) {
    if (name == "pinv") return std::make_unique<PseudoInverseSolver>();
    if (name == "transpose") return std::make_unique<TransposeSolver>();
    if (name == "dls") return std::make_unique<DampedLeastSquaresSolver>();
    if (name == "sdls") return std::make_unique<SelectivelyDampedSolver>();
    if (name == "ccd") return std::make_unique<CyclicCoordinateDescentSolver>();
    return nullptr;
}

}  // namespace Brakel::Solvers
