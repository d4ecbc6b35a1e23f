/*
 * Builds the fragment stage's GLSL on top of ShaderBase's preamble. It emits output macros chosen
 * by GL version, the standard declarations, the library functions that code_main names and the
 * extra texts. Then comes main, which runs the standard variable text, sets a default colour and
 * runs code_main.
 */
#include "graphics/shading/shader_fragment.hpp"

#include <GL/glew.h>

#include "graphics/shading/glsl_library.hpp"

namespace Orvel::Shading {

ShaderFragment::ShaderFragment(const Sarn::Context* context, const std::string& code_main)
    : ShaderBase(context, GL_FRAGMENT_SHADER, "fragment") {
    set_code_main(code_main);
}

int ShaderFragment::get_max_uniform_components() const {
    GLint value = 0;
    glGetIntegerv(GL_MAX_FRAGMENT_UNIFORM_COMPONENTS, &value);
    return value;
}

int ShaderFragment::get_max_varying_components() const {
    GLint value = 0;
    glGetIntegerv(GL_MAX_FRAGMENT_INPUT_COMPONENTS, &value);
    return value;
}

void ShaderFragment::set_code_main(const std::string& text) {
    if (can_set_code()) code_main = text;
}

void ShaderFragment::generate() {
    ShaderBase::generate();
    // GL 3 and later write a declared array of eight outputs, while older GL writes gl_FragData,
    // so COLOR(i) works in either.
    source += gl_major() >= 3 ? "#define COLOR(I) out_color[I]\nout vec4 out_color[8];\n"
                              : "#define COLOR(I) gl_FragData[I]\n";
    source += "#define DEPTH gl_FragDepth\n\n";

    emit_variables(0, -1, 1);
    // Library functions come before main so that code_main can call them.
    source += glsl_library_for(code_main);
    for (const std::string* extra : {&extra_text_2, &extra_text_1})
        if (!extra->empty()) source += "\n" + *extra + "\n";
    source += "void main(void) {\n\t";

    emit_variables(1, -1, 0);
    // Output 0 defaults to opaque black.
    source += "\n\tCOLOR(0) = vec4(0.0,0.0,0.0,1.0);\n";
    // code_main runs after the default, so it can overwrite COLOR(0).
    if (!code_main.empty()) source += "\n" + code_main;
    source += "}\n";
}

}  // namespace Orvel::Shading
