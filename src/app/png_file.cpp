#include "app/png_file.hpp"

#include <png.h>

#include <cstring>

#include "base/output_file.hpp"
#include "base/printable.hpp"

namespace App {

std::string encode_png(const std::string& name, int width, int height, const std::vector<std::uint8_t>& rgba,
                       std::vector<std::uint8_t>& png) {
    if (width < 1 || height < 1 || rgba.size() != static_cast<size_t>(width) * height * 4)
        return printable(name) + ": no picture to write (" + std::to_string(width) + " x " + std::to_string(height) + ")";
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
    // Encoded in memory, so that the file itself is written by OutputFile, which never leaves
    // half a picture behind nor removes a file it did not make (libpng's own writer does both).
    png_alloc_size_t size = 0;
    if (png_image_write_get_memory_size(image, size, 0, rgb.data(), stride, nullptr)) {
        png.resize(size);
        if (png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), stride, nullptr)) {
            png.resize(size);
            return "";
        }
    }
    const std::string reason = image.message;
    png_image_free(&image);
    return printable(name) + ": " + reason;
}

std::string write_png(OutputFile& file, const std::string& name, int width, int height,
                      const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint8_t> png;
    std::string error = encode_png(name, width, height, rgba, png);
    if (!error.empty()) return error;
    if (!file.write(png.data(), png.size(), error) || !file.commit(error)) return error;
    return "";
}

std::string write_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    if (width < 1 || height < 1 || rgba.size() != static_cast<size_t>(width) * height * 4)
        return printable(path) + ": no picture to write (" + std::to_string(width) + " x " + std::to_string(height) + ")";
    OutputFile file;
    std::string error;
    if (!file.open(path, error)) return error;
    return write_png(file, path, width, height, rgba);
}

}  // namespace App
