#pragma once

#include <functional>
#include <vector>

namespace Sarn {

// What the pixel-format choice looks at in one framebuffer configuration.
struct PixelFormatTraits {
    bool double_buffered = false;
    bool window_capable = false;  // can draw to a window (and has a visual for one)
    bool rgba = false;
    bool accelerated = false;     // not marked as a slow configuration
    int red_bits = 0;
    int green_bits = 0;
    int blue_bits = 0;
    int alpha_bits = 0;
    int depth_bits = 0;
    int stencil_bits = 0;
};

// True when the format is good enough for every window of the program.
bool is_satisfactory(const PixelFormatTraits& format);

// Index (0-based, in the server's order) of the first satisfactory format. When none
// qualifies the check "No satisfactory pixel format could be found!  Choosing some random
// one." fails and the last index is returned; -1 only for an empty list.
int choose_pixel_format(const std::vector<PixelFormatTraits>& formats);

// The same choice among `count` formats whose traits are read one at a time, in order, and
// only until one qualifies: a server may offer hundreds of configurations, each trait a
// library call.
int choose_pixel_format(int count, const std::function<PixelFormatTraits(int)>& traits_at);

}  // namespace Sarn
