#pragma once

#include <string>
#include <vector>

#include "lab/trial.hpp"

namespace Lab {

// Writes every goal's error after every iteration to `path`: a header line
// "solver,goal,kind,iteration,error", then one line per solver, goal (numbered from 0 within
// its kind), kind ("reachable" or "unreachable") and iteration (0 = before the first). Errors
// keep all of a float's digits. Refused runs have no lines. On failure returns false with one
// line in `error`.
bool write_csv(const std::string& path, const std::vector<SolverRun>& runs, std::string& error);

}  // namespace Lab
