#include "graphics/orvel.hpp"

#include <GL/glew.h>
#ifndef ORVEL_NO_FONTS
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

#include "graphics/framebuffers/binding_state.hpp"
#include "graphics/shading/builtin_programs.hpp"
#include "platform/opencl_probe.hpp"

namespace Orvel {

#ifndef ORVEL_NO_FONTS
namespace {

// Held for the library's lifetime; no font is loaded through it yet.
FT_Library font_library = nullptr;

}  // namespace
#endif

void init() {
#ifndef __EMSCRIPTEN__
    // WebGL 2 always filters cube maps across faces and has no switch for it.
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
#endif
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
#ifndef ORVEL_NO_FONTS
    if (FT_Init_FreeType(&font_library) != 0) font_library = nullptr;
#endif
    Shading::create_builtin_registry();
    Sarn::probe_opencl_platforms();
    FBO::create_binding_states();
}

void deinit() {
    FBO::destroy_binding_states();
    Sarn::free_opencl_platforms();
    Shading::destroy_builtin_registry();
#ifndef ORVEL_NO_FONTS
    if (font_library != nullptr) FT_Done_FreeType(font_library);
    font_library = nullptr;
#endif
}

}  // namespace Orvel
