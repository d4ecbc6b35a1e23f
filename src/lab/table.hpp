#pragma once

#include <string>
#include <vector>

#include "lab/summary.hpp"

namespace Lab {

// The summaries as an aligned text table: a header line, then one line per solver, the CPU
// time last. A figure with nothing to measure shows as "-"; a refused chain as the solver's
// message after its label.
std::string format_table(const std::vector<SolverSummary>& rows);

// What the columns mean, a few lines to print under the table.
std::string table_legend();

}  // namespace Lab
