#pragma once

#include <string>
#include <vector>

#include "kinematics/solvers/solver.hpp"

namespace Brakel::Solvers {

struct SolverChain;

// What every method shares: the size and goal checks, the iteration loop with its tolerance
// test, the report, and a parameter table. A method supplies one iteration.
class IterativeSolver : public SolverBase {
public:
    std::vector<Parameter> parameters() const override { return parameters_; }
    bool set_parameter(const std::string& name, float value) override;
    void solve(System& system, int iterations, float tolerance = 0.0f, SolveReport* report = nullptr) final;

protected:
    // The largest chain the method takes.
    virtual int max_effectors() const { return MAX_SOLVER_EFFECTORS; }
    virtual int max_dofs() const { return MAX_SOLVER_DOFS; }
    // One iteration: moves the targets of the chain's supported records, or leaves them.
    virtual void iterate(SolverChain& chain) = 0;

    // The value of parameter `index` in the order the constructor added them.
    float parameter(int index) const { return parameters_[index].value; }
    std::vector<Parameter> parameters_;
};

}  // namespace Brakel::Solvers
