#include "graphics/shading/shader_base.hpp"

#include <GL/glew.h>

#include "base/check.hpp"
#include "graphics/shading/shader_program.hpp"
#include "platform/context.hpp"

namespace Orvel::Shading {

namespace {

// The GLSL version that matches the driver's OpenGL version. Without a known pair the
// version line carries no number and the driver rejects the source.
struct GlslVersion {
    int gl_major;
    int gl_minor;
    const char* glsl;
};
constexpr GlslVersion GLSL_VERSIONS[] = {
    {2, 0, "110"}, {2, 1, "120"}, {3, 0, "130"}, {3, 1, "140"}, {3, 2, "150"}, {3, 3, "330"},
    {4, 0, "400"}, {4, 1, "410"}, {4, 2, "420"}, {4, 3, "430"}, {4, 4, "440"}, {4, 5, "450"},
    // Current desktop drivers (Mesa's hardware drivers, NVIDIA, AMD) report 4.6 for any
    // core-profile request.
    {4, 6, "460"},
};

// OpenGL ES (WebGL 2 is ES 3.0) has its own GLSL versions, and its fragment stage has no
// default float precision, so the line after the version sets one for every stage.
constexpr GlslVersion GLSL_ES_VERSIONS[] = {
    {3, 0, "300 es\nprecision highp float;"},
    {3, 1, "310 es\nprecision highp float;"},
    {3, 2, "320 es\nprecision highp float;"},
};

const char* glsl_version_for(int gl_major, int gl_minor, bool es) {
    if (es) {
        for (const GlslVersion& v : GLSL_ES_VERSIONS)
            if (v.gl_major == gl_major && v.gl_minor == gl_minor) return v.glsl;
    } else {
        for (const GlslVersion& v : GLSL_VERSIONS)
            if (v.gl_major == gl_major && v.gl_minor == gl_minor) return v.glsl;
    }
    check(false, "Implementation error!");
    return "";
}

const char* const STRUCT_DECLARATIONS =
    "\nstruct Light { vec3 pos; vec3 color; vec3 spot_dir; float spot_exp; float spot_coscutoff; "
    "vec3 atten; };\n"
    "struct Material2D { vec3 ambient; vec3 refl_diff; vec3 refl_spec; float refl_exp; bool "
    "two_sided; };\n"
    "struct Material3D { vec3 ambient; vec3 refl_diff; vec3 refl_spec; float refl_exp; vec3 "
    "trans_spec; float ior; float alpha; };\n";

const char* const UNIFORM_MATRICES =
    "uniform mat4 mat_P; uniform mat4 mat_V; uniform mat4 mat_Vinv; uniform mat4 mat_M; uniform "
    "mat3 mat_N; uniform mat4 mat_VM; uniform mat4 mat_PVM;\n"
    "uniform mat4 mat_V_cubexn,mat_V_cubexp,mat_V_cubeyn,mat_V_cubeyp,mat_V_cubezn,mat_V_cubezp;\n";

// "uniform <type> <prefix>0,<prefix>1,...;\n", or nothing for a count of zero.
std::string uniform_array(int count, const char* head, const char* prefix) {
    if (count <= 0) return "";
    std::string text = head;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ",";
        text += prefix + std::to_string(i);
    }
    return text + ";\n";
}

}  // namespace

ShaderBase::ShaderBase(const Sarn::Context* context, int stage_type, const std::string& kind_name)
    : kind_name(kind_name),
      stage_type(stage_type),
      context(context),
      variables(ShaderVariable::standard_set()) {
    check(context != nullptr, "Cannot create shader; context is null!");
}

ShaderBase::~ShaderBase() {
    if (compiled) decompile();
}

int ShaderBase::gl_major() const { return context ? context->gl_major : -1; }
int ShaderBase::gl_minor() const { return context ? context->gl_minor : -1; }

bool ShaderBase::parent_has_slot(int slot) const {
    return parent != nullptr && parent->shaders[slot] != nullptr;
}

bool ShaderBase::can_set_code() const {
    check(!generated, "Cannot set string; shader is already generated!");
    return !generated;
}

void ShaderBase::set_source(const std::string& text) {
    check(!generated, "Cannot set string; shader is already generated!");
    generated = true;
    check(!text.empty(), "Shader source must not be empty!");
    source = text;
}

void ShaderBase::generate() {
    check(parent != nullptr, "Shader must be attached to a parent program to be generated.");
    check(!generated, "Cannot generate shader; shader is already generated!");
    generated = true;

    source = std::string("#version ") + glsl_version_for(gl_major(), gl_minor(), context != nullptr && context->gl_es);
    source += STRUCT_DECLARATIONS;
    source += uniform_array(sampler_1d_count, "uniform sampler1D ", "tex1D_");
    source += uniform_array(sampler_2d_count, "uniform sampler2D ", "tex2D_");
    source += uniform_array(sampler_3d_count, "uniform sampler3D ", "tex3D_");
    source += uniform_array(sampler_cube_count, "uniform samplerCube ", "texCube_");
    // GLSL names a declared struct type without the word struct ("uniform struct Light x;"
    // is a syntax error).
    source += uniform_array(light_count, "uniform Light ", "light");
    source += uniform_array(material_2d_count, "uniform Material2D ", "mat2D_");
    source += uniform_array(material_3d_count, "uniform Material3D ", "mat3D_");
}

void ShaderBase::emit_variables(int section, int space, int newlines) {
    if (section == 0) source += UNIFORM_MATRICES;

    const bool has_geometry = parent_has_slot(ShaderProgram::SLOT_GEOMETRY);
    for (const ShaderVariable& variable : variables) {
        switch (stage_type) {
            case GL_VERTEX_SHADER: {
                const bool plural = variable.per_vertex && has_geometry;
                source += variable.vertex_form(section, space,
                                               plural ? variable.plural_name() : variable.name,
                                               has_geometry ? "_vg" : "_vf");
                break;
            }
            case GL_GEOMETRY_SHADER:
                source += variable.geometry_form(
                    section, space, variable.per_vertex ? variable.plural_name() : variable.name);
                break;
            case GL_FRAGMENT_SHADER: {
                const char* suffix = has_geometry ? "_gf"
                                     : parent_has_slot(ShaderProgram::SLOT_VERTEX) ? "_vf"
                                                                                   : "";
                source += variable.fragment_form(section, suffix);
                break;
            }
            default:
                check(false, "Implementation error or not implemented!");
                break;
        }
    }
    source.append(newlines > 0 ? newlines : 0, '\n');
}

void ShaderBase::compile() {
    check(generated, "Cannot compile shader; shader source is not generated!");
    check(!compiled, "Cannot compile shader; shader is already compiled!");
    check(!source.empty(), "Implementation error: shader source empty!");
    // An empty source has no last character to test.
    if (!source.empty())
        check(source.back() == '\n', "Each shader element should end with a newline character.");

    gl_shader = glCreateShader(static_cast<GLenum>(stage_type));
    const GLchar* text = source.c_str();
    glShaderSource(gl_shader, 1, &text, nullptr);
    glCompileShader(gl_shader);
    // The status has no effect here: a failed compile shows in the program's compile log.
    GLint status = GL_FALSE;
    glGetShaderiv(gl_shader, GL_COMPILE_STATUS, &status);
    compiled = true;
}

void ShaderBase::decompile() {
    check(compiled, "Cannot decompile shader; shader is already not compiled!");
    check(parent == nullptr || !parent->compiled,
          "Cannot decompile shader; shader is being used in a compiled program!");
    // The name of a stage that is not compiled may already belong to another object.
    if (!compiled) return;
    glDeleteShader(gl_shader);
    compiled = false;
}

void ShaderBase::attach() {
    check(parent != nullptr, "Cannot attach shader to nullptr parent!");
    if (parent != nullptr) glAttachShader(parent->gl_program, gl_shader);
}

void ShaderBase::detach() {
    check(parent != nullptr, "Cannot detach shader from nullptr parent!");
    if (parent != nullptr) glDetachShader(parent->gl_program, gl_shader);
}

}  // namespace Orvel::Shading
