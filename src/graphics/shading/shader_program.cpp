/*
 * Owns one GL program and up to five shader stages, which are kept in slots and deleted with it.
 * Stages are added first; build then runs generation, compilation with attachment, and linking, in
 * that order. unlink detaches the stages so the program can be rebuilt. use records the bound
 * program in current_program, and the uniform setters check it because glUniform writes into the
 * bound program. Locations are cached per name, and the three matrix setters share matrix_M,
 * matrix_V and matrix_P to derive the product uniforms.
 */
#include "graphics/shading/shader_program.hpp"

#include <GL/glew.h>

#include <vector>

#include "base/check.hpp"
#include "graphics/objects/immediate.hpp"
#include "graphics/objects/vertex_stream.hpp"
#include "graphics/shading/shader_base.hpp"
#include "graphics/shading/shader_fragment.hpp"
#include "graphics/shading/shader_vertex.hpp"

namespace Orvel::Shading {

ShaderProgram* current_program = nullptr;

ShaderProgram::ShaderProgram() { gl_program = glCreateProgram(); }

ShaderProgram::~ShaderProgram() {
    // unlink is reached only when something was attached or linked, so a program that never
    // compiled skips its report.
    if (linked || compiled) unlink();
    for (ShaderBase*& shader : shaders) {
        delete shader;
        shader = nullptr;
    }
    // This runs before glDeleteProgram, so GL does not keep the deleted program alive as the bound
    // one.
    if (current_program == this) use(nullptr);
    glDeleteProgram(gl_program);
}

void ShaderProgram::add_shader(ShaderBase* shader, int slot) {
    if (slot < 0 || slot >= SLOT_COUNT) {
        check(false, "Cannot add shader; slot %d does not exist!", slot);
        return;
    }
    if (shader == nullptr) {
        check(false, "Cannot add shader; shader is null!");
        return;
    }
    check(shaders[slot] == nullptr,
          "Cannot add shader; this program already has a shader defined for this unit.");
    // check only reports; the return below is what refuses a shader that already has a parent, and
    // the caller keeps ownership.
    check(shader->parent == nullptr, "Cannot add shader to more than one program");
    // Both programs would delete it.
    if (shader->parent != nullptr) return;
    shaders[slot] = shader;
    shader->parent = this;
}

void ShaderProgram::add_vertex_shader(ShaderVertex* shader) { add_shader(shader, SLOT_VERTEX); }

void ShaderProgram::add_fragment_shader(ShaderFragment* shader) {
    add_shader(shader, SLOT_FRAGMENT);
}

void ShaderProgram::generate_shaders() {
    for (ShaderBase* shader : shaders)
        if (shader != nullptr && !shader->generated) shader->generate();
}

void ShaderProgram::compile_shaders() {
    for (ShaderBase* shader : shaders)
        if (shader != nullptr && !shader->compiled) shader->compile();
    // Attachment waits until every stage has compiled, and it also covers stages compiled in an
    // earlier call.
    for (ShaderBase* shader : shaders)
        if (shader != nullptr) shader->attach();
    // This is set whenever the method runs, whatever the individual compile results are; the
    // compile log shows those.
    compiled = true;
}

void ShaderProgram::link() {
    check(compiled, "Cannot link program; program not compiled!");
    check(!linked, "Cannot link program; program already linked!");
    glLinkProgram(gl_program);
    // Relinking can move attribute locations, so the cached vertex locations and the stream built
    // on them are discarded.
    vertex_attributes_found = false;
    vertex_stream.reset();
    // A failed link shows in the link log and in validation; it does not stop anything here.
    GLint status = GL_FALSE;
    glGetProgramiv(gl_program, GL_LINK_STATUS, &status);
    linked = true;
    glValidateProgram(gl_program);
    status = GL_FALSE;
    glGetProgramiv(gl_program, GL_VALIDATE_STATUS, &status);
    // use() checks this flag, so a program that failed to link or validate is reported when it is
    // made current.
    valid = status == GL_TRUE;
}

void ShaderProgram::build() {
    generate_shaders();
    compile_shaders();
    link();
}

void ShaderProgram::unlink() {
    check(compiled, "Cannot unlink/decompile program; program already not compiled!");
    // Only a compiled program has its stages attached; detaching others is a GL error.
    if (compiled)
        for (ShaderBase* shader : shaders)
            if (shader != nullptr) shader->detach();
    compiled = false;
    linked = false;
    valid = false;
}

void ShaderProgram::use(ShaderProgram* program) {
    // The early return also skips the flush, because an unchanged program needs no split of
    // pending faces.
    if (program == current_program) return;
    // Faces finished so far are drawn with the program they were finished under.
    Objects::flush_faces();
    // current_program is recorded before the null test, so unbinding also resets it.
    current_program = program;
    if (program == nullptr) {
        glUseProgram(0);
        return;
    }
    check(program->compiled, "Cannot use program; program is not compiled!");
    check(program->linked, "Cannot use program; program is not linked!");
    check(program->valid, "Cannot use program; program is not valid!");
    glUseProgram(program->gl_program);
}

int ShaderProgram::lookup_location(const std::string& name, bool attribute) {
    const auto cached = locations.find(name);
    // A cached -1 is returned as it is, so a missing name is queried and reported only once.
    if (cached != locations.end()) return cached->second;

    const GLint location = attribute ? glGetAttribLocation(gl_program, name.c_str())
                                     : glGetUniformLocation(gl_program, name.c_str());
    check(location != -1, "Could not get the location of the %s \"%s\"!",
          attribute ? "attribute" : "uniform", name.c_str());
    // GL returns -1 for an unknown or inactive name; any lower value is unexpected.
    check(location >= -1, "Invalid location %d!", location);
    locations[name] = location;
    return location;
}

bool ShaderProgram::probe_location(const std::string& name, bool attribute) {
    if (locations.count(name) == 0) {
        const GLint location = attribute ? glGetAttribLocation(gl_program, name.c_str())
                                         : glGetUniformLocation(gl_program, name.c_str());
        // Misses are not cached here, unlike in lookup_location, so probing a missing name queries
        // GL each time.
        if (location == -1) return false;
        locations[name] = location;
    }
    return true;
}

int ShaderProgram::get_attribute_location(const std::string& name) {
    return lookup_location(name, true);
}

int ShaderProgram::get_uniform_location(const std::string& name) {
    return lookup_location(name, false);
}

bool ShaderProgram::has_attribute(const std::string& name) { return probe_location(name, true); }

bool ShaderProgram::has_uniform(const std::string& name) { return probe_location(name, false); }

void ShaderProgram::set_uniform_mat3(const std::string& name, const Mat3x3f& matrix,
                                     bool column_major) {
    const int location = get_uniform_location(name);
    // -1 means the lookup has already reported the name, so there is nothing to upload.
    if (location == -1) return;
    check(current_program == this, "Program must be current to pass uniform!");
    // This is checked after the lookup, so a name the program lacks returns before this report.
    if (current_program != this) return;
    // GL reads column-major; our matrices are row-major.
    const Mat3x3f upload = column_major ? matrix : transpose(matrix);
    // Faces finished so far are drawn with the value they were finished under.
    Objects::flush_faces();
    // GL_FALSE is passed because any transpose was already done above.
    glUniformMatrix3fv(location, 1, GL_FALSE, upload.data());
}

void ShaderProgram::set_uniform_mat4(const std::string& name, const Mat4x4f& matrix,
                                     bool column_major) {
    const int location = get_uniform_location(name);
    if (location == -1) return;
    check(current_program == this, "Program must be current to pass uniform!");
    if (current_program != this) return;
    const Mat4x4f upload = column_major ? matrix : transpose(matrix);
    // Faces finished so far are drawn with the value they were finished under.
    Objects::flush_faces();
    glUniformMatrix4fv(location, 1, GL_FALSE, upload.data());
}

void ShaderProgram::set_model_matrix(const Mat4x4f& M) {
    matrix_M = M;
    // Products are formed as P*V*M, so a vertex goes through M first, then V, then P.
    const Mat4x4f VM = matrix_V * matrix_M;
    if (has_uniform("mat_M")) set_uniform_mat4("mat_M", matrix_M);
    // The normal matrix is the inverse transpose of M cut to 3x3. For an M that scales x by 2,
    // mat_N scales x by 0.5, which keeps normals perpendicular to the stretched surface.
    if (has_uniform("mat_N")) set_uniform_mat3("mat_N", submatrix3x3(inverse(transpose(matrix_M))));
    if (has_uniform("mat_VM")) set_uniform_mat4("mat_VM", VM);
    if (has_uniform("mat_PVM")) set_uniform_mat4("mat_PVM", matrix_P * VM);
}

void ShaderProgram::set_view_matrix(const Mat4x4f& V) {
    matrix_V = V;
    const Mat4x4f VM = matrix_V * matrix_M;
    if (has_uniform("mat_V")) set_uniform_mat4("mat_V", matrix_V);
    // mat_Vinv lets a stage recover the camera position, as the camera_pos statement does.
    if (has_uniform("mat_Vinv")) set_uniform_mat4("mat_Vinv", inverse(matrix_V));
    if (has_uniform("mat_VM")) set_uniform_mat4("mat_VM", VM);
    if (has_uniform("mat_PVM")) set_uniform_mat4("mat_PVM", matrix_P * VM);
}

void ShaderProgram::set_projection_matrix(const Mat4x4f& P) {
    matrix_P = P;
    const Mat4x4f VM = matrix_V * matrix_M;
    if (has_uniform("mat_P")) set_uniform_mat4("mat_P", matrix_P);
    if (has_uniform("mat_VM")) set_uniform_mat4("mat_VM", VM);
    if (has_uniform("mat_PVM")) set_uniform_mat4("mat_PVM", matrix_P * VM);
}

void ShaderProgram::set_matrices(const Mat4x4f& P, const Mat4x4f& V, const Mat4x4f& M) {
    // Each setter uploads mat_VM and mat_PVM, so they go up three times; only the last upload has
    // all three new matrices.
    set_model_matrix(M);
    set_view_matrix(V);
    set_projection_matrix(P);
}

std::string ShaderProgram::get_compile_log() const {
    std::string log = "#### Orvel Compile Log ####\n";
    for (const ShaderBase* shader : shaders) {
        if (shader == nullptr) continue;
        // kind_name is the text each stage passed to ShaderBase, such as vertex or fragment.
        log += "#### " + shader->kind_name + " shader ####\n";
        // A stage without a GL object has no log.
        if (shader->compiled) log += get_info_log(shader->gl_shader);
    }
    return log + "\n";
}

std::string ShaderProgram::get_link_log() const {
    return "#### Orvel Link Log ####\n" + get_info_log(gl_program) + "\n";
}

std::string get_info_log(unsigned int object) {
    // The object kind picks which query family reads the log length and the log text.
    const bool shader = glIsShader(object) == GL_TRUE;
    // Asking for the log of something that is neither is a GL error.
    if (!shader && glIsProgram(object) != GL_TRUE) {
        check(false, "Info log length is 0!");
        return "";
    }
    GLint length = 0;
    if (shader) glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    else glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    check(length >= 1, "Info log length is 0!");
    if (length < 1) return "";

    // GL's length counts the terminating null but written does not, so the string holds only the
    // text.
    std::vector<GLchar> buffer(static_cast<size_t>(length));
    GLsizei written = 0;
    if (shader) glGetShaderInfoLog(object, length, &written, buffer.data());
    else glGetProgramInfoLog(object, length, &written, buffer.data());
    return std::string(buffer.data(), static_cast<size_t>(written));
}

}  // namespace Orvel::Shading
