#pragma once

#include <vector>

namespace App::Lab {

// The colours of the error plot, as 0xRRGGBB, so that tests can find them on screen.
constexpr unsigned ERROR_CURVE_RGB = 0xFFB030;      // the error curve, amber
constexpr unsigned ERROR_TOLERANCE_RGB = 0x40E060;  // the tolerance line, green

// The decades the plot's log scale spans for `errors` and `tolerance`: from one decade below
// the smaller of the tolerance and the least non-zero error (at most 1e-7 down) to the decade
// above the largest error, and never less than two decades.
struct LogScale {
    int low = -4;   // exponent at the plot's bottom edge
    int high = 0;   // exponent at its top edge
};
LogScale log_scale(const std::vector<float>& errors, float tolerance);

// Draws `errors` (oldest first) as a curve on a log scale, `width` x `height` pixels at the
// cursor of the current ImGui window, with the tolerance as a horizontal line, the scale's
// ends written at its left edge and a caption above it (`caption`, or one naming the shown
// method's error). An error of zero sits on the bottom edge.
void draw_error_plot(const std::vector<float>& errors, float tolerance, float width, float height,
                     const char* caption = nullptr);

}  // namespace App::Lab
