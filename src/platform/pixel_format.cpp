#include "platform/pixel_format.hpp"

#include "base/check.hpp"

namespace Sarn {

bool is_satisfactory(const PixelFormatTraits& format) {
    return format.double_buffered && format.window_capable && format.rgba && format.accelerated &&
           format.stencil_bits >= 8 && (format.depth_bits == 24 || format.depth_bits == 32) &&
           format.red_bits >= 8 && format.green_bits >= 8 && format.blue_bits >= 8 &&
           format.alpha_bits >= 8;
}

int choose_pixel_format(const std::vector<PixelFormatTraits>& formats) {
    for (std::size_t index = 0; index < formats.size(); ++index) {
        if (is_satisfactory(formats[index])) return static_cast<int>(index);
    }
    check(false, "No satisfactory pixel format could be found!  Choosing some random one.");
    return static_cast<int>(formats.size()) - 1;
}

}  // namespace Sarn
