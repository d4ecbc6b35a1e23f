#pragma once

#include <string>

namespace Scenes {

// The whole file at `path`, or false with `error` set to "PATH: cannot read: REASON". Only a
// regular file is read: a named pipe or a device could block the program until someone writes
// to it, or never end. Reading stops a little past `max_bytes`, so that the caller can report
// a file that is too large without holding all of it.
bool read_file_text(const std::string& path, long max_bytes, std::string& text, std::string& error);

// Whether `name` ends with `suffix`.
bool ends_with(const std::string& name, const std::string& suffix);

}  // namespace Scenes
