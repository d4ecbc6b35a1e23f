#pragma once

#include <string>

namespace Lab {

// The plotting script: PREFIX/share/ikdemo/plot_lab.py beside an installed program, else the
// source tree's scripts/plot_lab.py.
std::string find_plot_script();

// The Python that runs it: $IKDEMO_PYTHON if set, else Debian's /usr/bin/python3 (where
// python3-matplotlib installs) if present, else python3 from PATH.
std::string find_python();

// Draws `png_path` from the CSV at `csv_path` with the script; its own messages go to standard
// error. On failure returns false with one line in `error`.
bool draw_plot(const std::string& csv_path, const std::string& png_path, float tolerance, const std::string& title,
               std::string& error);

}  // namespace Lab
