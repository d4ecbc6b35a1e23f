#pragma once

#include <string>

class OutputFile;

namespace App {

// Saves what the window's back buffer holds now (width x height pixels from the bottom-left
// corner of the default framebuffer, which must be bound for reading) as a PNG into `file`
// (opened before the frames ran, named `name`), and commits it. Returns an empty string, or
// one line saying why it was not saved.
std::string save_screenshot(OutputFile& file, const std::string& name, int width, int height);

}  // namespace App
