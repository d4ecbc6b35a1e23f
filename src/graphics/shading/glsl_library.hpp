#pragma once

#include <string>

namespace Orvel::Shading {

// The GLSL functions a fragment stage pulls in by naming one of them in its code text: the
// groups light, shadow map, cube map, normal map, parallax and caustic, in that order, each at
// most once. Any occurrence of a trigger name counts (also inside a comment or a longer
// identifier). The functions read the fragment stage's standard variables.
std::string glsl_library_for(const std::string& code_main);

}  // namespace Orvel::Shading
