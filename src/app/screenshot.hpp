#pragma once

#include <string>

namespace App {

// Saves what the window's back buffer holds now (width x height pixels from the bottom-left
// corner of the default framebuffer, which must be bound for reading) as a PNG at `path`.
// Returns an empty string, or one line saying why it was not saved.
std::string save_screenshot(const std::string& path, int width, int height);

}  // namespace App
