#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace App {

// Writes `rgba` (width x height pixels, four bytes each, bottom row first as OpenGL reads
// them back) to `path` as an 8-bit RGB PNG, top row first. Returns an empty string, or one
// line saying why the file could not be written.
std::string write_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace App
