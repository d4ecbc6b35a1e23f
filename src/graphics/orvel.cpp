#include "graphics/orvel.hpp"

#include <GL/glew.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "graphics/framebuffers/binding_state.hpp"
#include "graphics/shading/builtin_programs.hpp"
#include "platform/opencl_probe.hpp"

namespace Orvel {

namespace {

// Held for the library's lifetime; no font is loaded through it yet.
FT_Library font_library = nullptr;

}  // namespace

void init() {
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (FT_Init_FreeType(&font_library) != 0) font_library = nullptr;
    Shading::create_builtin_registry();
    Sarn::probe_opencl_platforms();
    FBO::create_binding_states();
}

void deinit() {
    FBO::destroy_binding_states();
    Sarn::free_opencl_platforms();
    Shading::destroy_builtin_registry();
    if (font_library != nullptr) FT_Done_FreeType(font_library);
    font_library = nullptr;
}

}  // namespace Orvel
