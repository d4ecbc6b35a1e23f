#pragma once

#include <cstdio>
#include <string>

namespace Lab {

// A one-line progress bar redrawn in place ("\r"), for a terminal only: a disabled bar writes
// nothing. It redraws when the shown percentage changes, so a long run writes at most a few
// hundred short lines.
class ProgressBar {
public:
    ProgressBar(std::FILE* stream, long total, bool enabled);
    // Clears the line if anything was drawn.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // What is being done now, shown after the bar.
    void set_label(const std::string& label);
    // One more unit done.
    void advance();

private:
    void draw();

    std::FILE* stream_;
    long total_;
    bool enabled_;
    long done_ = 0;
    int shown_percent_ = -1;
    std::string label_;
};

}  // namespace Lab
