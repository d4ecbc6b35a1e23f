#pragma once

#include <cstdint>
#include <string>
#include <vector>

class OutputFile;

namespace App {

// Encodes `rgba` (width x height pixels, four bytes each, bottom row first as OpenGL reads
// them back) as an 8-bit RGB PNG, top row first, into `png`. Returns an empty string, or one
// line (starting with `name`) saying why it could not.
std::string encode_png(const std::string& name, int width, int height, const std::vector<std::uint8_t>& rgba,
                       std::vector<std::uint8_t>& png);

// Encodes as encode_png and writes the picture to `file` (open, not yet committed), which it
// commits. Returns an empty string, or one line saying why the file could not be written.
std::string write_png(OutputFile& file, const std::string& name, int width, int height,
                      const std::vector<std::uint8_t>& rgba);

// The same to `path`, which appears whole or not at all (see OutputFile).
std::string write_png(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace App
