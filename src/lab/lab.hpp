#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace Lab {

// Exit statuses of iklab.
constexpr int EXIT_DONE = 0;
constexpr int EXIT_FAILED = 1;       // the scene did not load, a file could not be written, the plot failed
constexpr int EXIT_USAGE_ERROR = 2;  // the command line is wrong

// The whole of iklab: reads `arguments` (without the program name), measures, prints the table
// on `out` and any error as one line starting "iklab: " on `err`; a progress bar goes to the
// process's standard error when `show_progress`. Returns the exit status.
int run_lab(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool show_progress);

}  // namespace Lab
