#pragma once

#include <string>

class OutputFile;

namespace Lab {

// The plotting script: PREFIX/share/ikdemo/plot_lab.py beside an installed program, else the
// source tree's scripts/plot_lab.py.
std::string find_plot_script();

// The Python that runs it: $IKDEMO_PYTHON if set, else Debian's /usr/bin/python3 (where
// python3-matplotlib installs) if present, else python3 from PATH.
std::string find_python();

// Whether a plot can be drawn at all (the script, Python and matplotlib are there), asked
// before a long run rather than after it. On failure returns false with one line in `error`.
bool check_plotting(std::string& error);

// Draws a PNG from the CSV at `csv_path` with the script into `png` (open, not yet committed),
// which it commits. The script draws into a private temporary file first, so `png` gets a
// whole picture or nothing, under exactly the name it was given. On failure returns false
// with one line in `error` (the script's own last line when it failed).
bool draw_plot(const std::string& csv_path, OutputFile& png, float tolerance, const std::string& title,
               std::string& error);

// The same to `png_path`, which appears whole or not at all (see OutputFile).
bool draw_plot(const std::string& csv_path, const std::string& png_path, float tolerance, const std::string& title,
               std::string& error);

}  // namespace Lab
