#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kinematics/solvers/solver.hpp"

namespace Brakel::Solvers {

// One row per method: everything the command lines, the panel, the tables, the plots, the
// benchmarks and the tests need to know of it, so no list of names is written anywhere else.
struct Method {
    const char* name;     // what --solver takes and the tables print
    const char* summary;  // one line for help texts
    bool uses_jacobian;   // whether `axes` means anything to it
    float tint[3];        // its colour in ghosts and plots, the same everywhere
    std::unique_ptr<SolverBase> (*make)();
};

// The methods in the order tables list them.
const std::vector<Method>& methods();
// The row called `name`, or null.
const Method* find_method(const std::string& name);

// The methods' names in table order.
const std::vector<std::string>& solver_names();
// A new solver with its default parameters, or null for an unknown name.
std::unique_ptr<SolverBase> make_solver(const std::string& name);

}  // namespace Brakel::Solvers
