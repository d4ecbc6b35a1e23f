#pragma once

#include <string>

namespace App::Lab {

// The file of the best match fontconfig gives for `pattern` (e.g. "DejaVu Sans"), or an
// empty string when fontconfig finds no scalable font of that family.
std::string find_font_file(const std::string& pattern);

}  // namespace App::Lab
