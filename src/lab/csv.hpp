#pragma once

#include <string>
#include <vector>

#include "lab/trial.hpp"

class OutputFile;

namespace Lab {

// Writes every goal's error after every iteration to `file` (open, not yet committed), which
// it commits: a header line "solver,goal,kind,iteration,error", then one line per solver, goal
// (numbered from 0 within its kind), kind ("reachable" or "unreachable") and iteration (0 =
// before the first). Errors keep all of a float's digits. Refused runs have no lines. On
// failure returns false with one line in `error`.
bool write_csv(OutputFile& file, const std::vector<SolverRun>& runs, std::string& error);

// The same to `path`, which appears whole or not at all (see OutputFile).
bool write_csv(const std::string& path, const std::vector<SolverRun>& runs, std::string& error);

}  // namespace Lab
