#include "kinematics/solvers/iterative_solver.hpp"

#include <algorithm>

#include "kinematics/solvers/solver_chain.hpp"

namespace Brakel::Solvers {

bool IterativeSolver::set_parameter(const std::string& name, float value) {
    for (Parameter& parameter : parameters_)
        if (parameter.name == name) {
            // A NaN would pass through clamp and poison every later step.
            if (value != value) return false;
            parameter.value = std::min(std::max(value, parameter.min), parameter.max);
            return true;
        }
    return false;
}

namespace {
bool all_within(const std::vector<float>& errors, float tolerance) {
    for (float error : errors)
        if (!(error <= tolerance)) return false;
    return true;
}
}  // namespace

void IterativeSolver::solve(System& system, int iterations, float tolerance, SolveReport* report) {
    SolverChain chain(system);
    std::vector<float> errors;
    if (report != nullptr) {
        *report = SolveReport();
        chain.errors(report->error_before);
        report->error_after = report->error_before;
    }
    if (iterations <= 0) return;
    if (!check_solvable(static_cast<int>(chain.effectors.size()), chain.dof_count, chain.goals_set(), max_effectors(),
                        max_dofs()))
        return;

    int run = 0;
    bool stopped = false;
    for (; run < iterations; ++run) {
        if (tolerance > 0.0f) {
            chain.errors(errors);
            if (all_within(errors, tolerance)) {
                stopped = true;
                break;
            }
        }
        iterate(chain);
    }
    if (report != nullptr) {
        report->iterations_run = run;
        report->stopped_at_tolerance = stopped;
        chain.errors(report->error_after);
    }
}

}  // namespace Brakel::Solvers
