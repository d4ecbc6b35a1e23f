#pragma once

#include <string>
#include <vector>

namespace Sarn {

// Splits `text` at every character of `delimiters`. With max_splits other than -1 the parts
// beyond the limit are joined again, each join putting the whole `delimiters` text back. A
// text without any delimiter gives itself as the one part.
std::vector<std::string> split(const std::string& text, const std::string& delimiters,
                               int max_splits = -1);

// True when `pattern` occurs in `text`; an empty pattern always does.
bool contains(const std::string& text, const std::string& pattern);

// Replaces every occurrence of `pattern` in `text`, left to right; inserted replacements are
// not searched again. An empty pattern changes nothing.
void replace_all(std::string& text, const std::string& pattern, const std::string& replacement);

}  // namespace Sarn
