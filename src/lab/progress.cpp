#include "lab/progress.hpp"

#include <algorithm>

namespace Lab {

namespace {

constexpr int BAR_WIDTH = 30;

}  // namespace

ProgressBar::ProgressBar(std::FILE* stream, long total, bool enabled)
    : stream_(stream), total_(std::max(total, 1L)), enabled_(enabled) {}

ProgressBar::~ProgressBar() {
    if (!enabled_ || shown_percent_ < 0) return;
    // Blank the line so the table that follows starts clean.
    std::fprintf(stream_, "\r%*s\r", BAR_WIDTH + 40, "");
    std::fflush(stream_);
}

void ProgressBar::set_label(const std::string& label) {
    label_ = label;
    shown_percent_ = -1;
    draw();
}

void ProgressBar::advance() {
    ++done_;
    draw();
}

void ProgressBar::draw() {
    if (!enabled_) return;
    const int percent = static_cast<int>(std::min(100L, 100L * done_ / total_));
    if (percent == shown_percent_) return;
    shown_percent_ = percent;
    const int filled = percent * BAR_WIDTH / 100;
    std::fprintf(stream_, "\r[%s%s] %3d%% %-30.30s", std::string(filled, '#').c_str(),
                 std::string(BAR_WIDTH - filled, '.').c_str(), percent, label_.c_str());
    std::fflush(stream_);
}

}  // namespace Lab
