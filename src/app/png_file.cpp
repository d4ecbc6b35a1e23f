#include "app/png_file.hpp"

#include <png.h>

#include <cstring>

namespace App {

std::string write_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    if (width < 1 || height < 1 || rgba.size() != static_cast<size_t>(width) * height * 4)
        return path + ": no picture to write (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    // The window's alpha means nothing on screen, so the file keeps the colour only.
    std::vector<std::uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) std::memcpy(&rgb[3 * i], &rgba[4 * i], 3);
    image.format = PNG_FORMAT_RGB;
    // A negative stride walks the rows from the last one, which turns the picture upright.
    const png_int_32 stride = -static_cast<png_int_32>(3 * width);
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), stride, nullptr)) {
        const std::string reason = image.message;
        png_image_free(&image);
        return path + ": " + reason;
    }
    return "";
}

}  // namespace App
