#include "kinematics/solvers/registry.hpp"

#include "kinematics/solvers/ccd.hpp"
#include "kinematics/solvers/dls.hpp"
#include "kinematics/solvers/lm.hpp"
#include "kinematics/solvers/pinv.hpp"
#include "kinematics/solvers/sdls.hpp"
#include "kinematics/solvers/transpose.hpp"

namespace Brakel::Solvers {

namespace {

template <typename T>
std::unique_ptr<SolverBase> make() {
    return std::make_unique<T>();
}

}  // namespace

// Tints are distinct from each other and from the demo's own colours (cyan bodies, red joints,
// yellow effector, orange goal, green and red gauges).
const std::vector<Method>& methods() {
    static const std::vector<Method> table = {
        {"pinv", "the classic full pseudo-inverse step (SVD, no damping); at most 2 effectors and 8 degrees of freedom",
         true, {1.0f, 0.45f, 0.7f}, make<PseudoInverseSolver>},
        {"transpose", "Jacobian transpose with the best step length along it", true, {0.65f, 0.4f, 1.0f},
         make<TransposeSolver>},
        {"dls", "damped least squares with target clamping", true, {0.3f, 0.65f, 1.0f}, make<DampedLeastSquaresSolver>},
        {"sdls", "selectively damped least squares (Buss and Kim)", true, {0.6f, 1.0f, 0.3f},
         make<SelectivelyDampedSolver>},
        {"ccd", "cyclic coordinate descent, one degree of freedom at a time", false, {1.0f, 0.8f, 0.25f},
         make<CyclicCoordinateDescentSolver>},
        {"lm", "Levenberg-Marquardt with error-dependent damping and random restarts, for arms with limits and a time budget",
         true, {0.25f, 0.9f, 0.75f}, make<LevenbergMarquardtSolver>},
    };
    return table;
}

const Method* find_method(const std::string& name) {
    for (const Method& method : methods())
        if (name == method.name) return &method;
    return nullptr;
}

const std::vector<std::string>& solver_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const Method& method : methods()) list.push_back(method.name);
        return list;
    }();
    return names;
}

std::unique_ptr<SolverBase> make_solver(const std::string& name) {
    const Method* method = find_method(name);
    return method == nullptr ? nullptr : method->make();
}

}  // namespace Brakel::Solvers
