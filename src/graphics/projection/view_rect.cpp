#include "graphics/projection/view_rect.hpp"

namespace Orvel::Matrices {

// Set during static initialisation; nothing in the library reads it before main runs.
Vec4i current_view_rect{0, 0, -1, -1};

}  // namespace Orvel::Matrices
