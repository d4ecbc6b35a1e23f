/*
 * Builds the vertex stage's GLSL on top of ShaderBase's preamble. It emits the attribute keyword
 * for the GL version, the standard declarations and the extra texts. Then comes a main that
 * interleaves the standard statements with code_obj, code_wld and code_eye, writes the outputs and
 * sets gl_Position and gl_PointSize.
 */
#include "graphics/shading/shader_vertex.hpp"

#include <GL/glew.h>

namespace Orvel::Shading {

ShaderVertex::ShaderVertex(const Sarn::Context* context, const std::string& code_obj,
                           const std::string& code_wld, const std::string& code_eye)
    : ShaderBase(context, GL_VERTEX_SHADER, "vertex") {
    set_code_obj(code_obj);
    set_code_wld(code_wld);
    set_code_eye(code_eye);
}

int ShaderVertex::get_max_uniform_components() const {
    GLint value = 0;
    glGetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS, &value);
    return value;
}

int ShaderVertex::get_max_varying_components() const {
    GLint value = 0;
    glGetIntegerv(GL_MAX_VERTEX_OUTPUT_COMPONENTS, &value);
    return value;
}

void ShaderVertex::set_code_obj(const std::string& text) {
    if (can_set_code()) code_obj = text;
}

void ShaderVertex::set_code_wld(const std::string& text) {
    if (can_set_code()) code_wld = text;
}

void ShaderVertex::set_code_eye(const std::string& text) {
    if (can_set_code()) code_eye = text;
}

void ShaderVertex::generate() {
    ShaderBase::generate();
    // GL 3 and later spell vertex inputs as in; older GL uses attribute.
    source += gl_major() >= 3 ? "#define ATTR in\n" : "#define ATTR attribute\n";
    source += "\n";

    emit_variables(0, -1, 1);
    for (const std::string* extra : {&extra_text_2, &extra_text_1})
        if (!extra->empty()) source += "\n" + *extra + "\n";
    source += "void main(void) {\n\t";

    emit_variables(1, 0, 1);
    // User code for each space sits between that space's emit and the next one, so it can adjust
    // values before the following space derives from them.
    if (!code_obj.empty()) source += "\n" + code_obj + "\n";
    source += "\t";
    emit_variables(1, 1, 1);
    if (!code_wld.empty()) source += "\n" + code_wld + "\n";
    source += "\t";
    emit_variables(1, 2, 1);
    source += code_eye.empty() ? "\n" : "\n" + code_eye + "\n";
    source += "\t";
    emit_variables(3, -1, 1);
    // gl_Position is taken from vec_vert_eye after code_eye runs, so eye-space edits move the
    // vertex.
    source += "\n\tgl_Position = mat_P * vec_vert_eye;\n\tgl_PointSize = point_size;\n}\n";
}

}  // namespace Orvel::Shading
