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
    return choose_pixel_format(static_cast<int>(formats.size()),
                               [&formats](int index) { return formats[static_cast<std::size_t>(index)]; });
}

int choose_pixel_format(int count, const std::function<PixelFormatTraits(int)>& traits_at) {
    for (int index = 0; index < count; ++index) {
        if (is_satisfactory(traits_at(index))) return index;
    }
    check(false, "No satisfactory pixel format could be found!  Choosing some random one.");
    return count - 1;
}

}  // namespace Sarn
