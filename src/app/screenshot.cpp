#include "app/screenshot.hpp"

#include <GL/glew.h>

#include <cstdint>
#include <vector>

#include "app/png_file.hpp"
#include "base/printable.hpp"

namespace App {

std::string save_screenshot(OutputFile& file, const std::string& name, int width, int height) {
    if (width < 1 || height < 1) return printable(name) + ": the window has no pixels to save";
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return write_png(file, name, width, height, pixels);
}

}  // namespace App
