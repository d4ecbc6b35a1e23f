// Generated programs on the real driver: compile, link and validation status, uniform values
// and bindings read back from GL, the logs, and the built-in program.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "golden_sources.hpp"
#include "graphics/orvel.hpp"
#include "graphics/shading/builtin_programs.hpp"
#include "graphics/shading/shader_fragment.hpp"
#include "graphics/shading/shader_program.hpp"
#include "graphics/shading/shader_vertex.hpp"
#include "math/math.hpp"
#include "shading_gl_fixture.hpp"
#include "support/check_recorder.hpp"

using namespace Orvel::Shading;

namespace {

class ShaderProgramGLTest : public ShadingGLTest {
protected:
    ShaderProgram* make_program(const std::string& code_eye, const std::string& code_main) {
        auto* program = new ShaderProgram;
        program->add_vertex_shader(new ShaderVertex(gl_context(), "", "", code_eye));
        program->add_fragment_shader(new ShaderFragment(gl_context(), code_main));
        program->build();
        return program;
    }

    static GLint shader_status(const ShaderBase* shader) {
        GLint status = GL_FALSE;
        glGetShaderiv(shader->gl_shader, GL_COMPILE_STATUS, &status);
        return status;
    }
    static GLint program_status(const ShaderProgram* program, GLenum which) {
        GLint status = GL_FALSE;
        glGetProgramiv(program->gl_program, which, &status);
        return status;
    }
    static std::string driver_log(GLuint shader) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
        GLsizei written = 0;
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), &written, log.data());
        log.resize(static_cast<size_t>(written));
        return log;
    }

    // A uniform as the driver holds it, in our row-major layout.
    template <int N>
    static Matrix<float, N, N> read_uniform(const ShaderProgram* program, const char* name) {
        const GLint location = glGetUniformLocation(program->gl_program, name);
        EXPECT_GE(location, 0) << name;
        float column_major[N * N] = {};
        if (location >= 0) glGetUniformfv(program->gl_program, location, column_major);
        Matrix<float, N, N> m;
        for (int r = 0; r < N; ++r)
            for (int c = 0; c < N; ++c) m(r, c) = column_major[c * N + r];
        return m;
    }
};

template <int N>
void expect_near(const Matrix<float, N, N>& actual, const Matrix<float, N, N>& expected, const char* what) {
    for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c) EXPECT_NEAR(actual(r, c), expected(r, c), 1e-5f) << what << " (" << r << "," << c << ")";
}

}  // namespace

// The demo's three programs compile, link and validate, from exactly the golden sources of the
// driver's OpenGL version (shader_source_test checks every other version's without GL).
TEST_F(ShaderProgramGLTest, DemoProgramsCompileLinkAndValidate) {
    std::unique_ptr<ShaderProgram> basic(make_program("", golden::BASIC_CODE_MAIN));
    std::unique_ptr<ShaderProgram> points(make_program(golden::POINTS_CODE_EYE, golden::POINTS_CODE_MAIN));
    ShaderProgram* nop = get_program_nop(gl_context());
    ASSERT_NE(nop, nullptr);

    for (const ShaderProgram* program : {basic.get(), points.get(), nop}) {
        for (const ShaderBase* shader : program->shaders) {
            if (shader == nullptr) continue;
            EXPECT_EQ(shader_status(shader), GL_TRUE) << shader->kind_name << "\n" << driver_log(shader->gl_shader);
        }
        EXPECT_EQ(program_status(program, GL_LINK_STATUS), GL_TRUE) << program->get_link_log();
        glValidateProgram(program->gl_program);
        EXPECT_EQ(program_status(program, GL_VALIDATE_STATUS), GL_TRUE) << program->get_link_log();
        EXPECT_TRUE(program->valid);
    }
    // The attributes the mesh code feeds are active where the stages use them.
    EXPECT_GE(glGetAttribLocation(basic->gl_program, "_vec_vert_a"), 0);
    EXPECT_GE(glGetAttribLocation(basic->gl_program, "_color_a"), 0);

    const golden::Dialect* dialect = golden::dialect_for(gl_context()->gl_major, gl_context()->gl_minor);
    ASSERT_NE(dialect, nullptr) << "no golden sources for OpenGL " << gl_context()->gl_major << "."
                                << gl_context()->gl_minor;
    EXPECT_EQ(basic->shaders[0]->source, golden::basic_vertex(*dialect));
    EXPECT_EQ(basic->shaders[4]->source, golden::basic_fragment(*dialect));
    EXPECT_EQ(points->shaders[0]->source, golden::points_vertex(*dialect));
    EXPECT_EQ(points->shaders[4]->source, golden::points_fragment(*dialect));
    EXPECT_EQ(nop->shaders[0]->source, golden::basic_vertex(*dialect));
}

// Every library function, with the sampler, light and material uniforms they take, compiles
// and links against the standard variables.
TEST_F(ShaderProgramGLTest, LibraryGroupsCompileAndLink) {
    const char* const code_main =
        "\tvec3 light = get_light_blinn_model(mat2D_0, light0) + get_light_blinn_model(mat3D_0, light0);\n"
        "\tfloat shadow = get_shadowmap(tex2D_0, texcoord);\n"
        "\tvec3 caustic = get_causticmap(tex2D_1, texcoord);\n"
        "\tfloat cube_shadow = get_cubemap_shadowmap(texCube_0, vec3(0.0), 0.1, 10.0);\n"
        "\tvec4 env = get_cubemap_reflect(texCube_0, vec_norm_wld) + get_cubemap_refract(texCube_0, vec_norm_wld, 0.9);\n"
        "\tvec3 n = get_normalmap(tex2D_2, texcoord.xy);\n"
        "\tvec2 uv = get_parallaxmap(tex2D_3, texcoord.xy, 0.05, false) + get_parallaxocculsionmap(tex2D_3, texcoord.xy, 0.05, true, 4, 16);\n"
        "\tCOLOR(0) = vec4(light + caustic + n, shadow + cube_shadow) + env + vec4(uv, 0.0, 0.0);\n";
    ShaderProgram program;
    auto* fragment = new ShaderFragment(gl_context(), code_main);
    fragment->sampler_2d_count = 4;
    fragment->sampler_cube_count = 1;
    fragment->light_count = 1;
    fragment->material_2d_count = 1;
    fragment->material_3d_count = 1;
    program.add_vertex_shader(new ShaderVertex(gl_context(), "", "", ""));
    program.add_fragment_shader(fragment);
    // The functions sit ahead of main, where the variables they read are assigned, so the
    // compiler warns that they may be used uninitialised; errors still end the run.
    glDebugMessageControl(GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DEBUG_TYPE_OTHER, GL_DONT_CARE, 0, nullptr, GL_FALSE);
    program.build();
    glDebugMessageControl(GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DEBUG_TYPE_OTHER, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    EXPECT_EQ(shader_status(fragment), GL_TRUE) << driver_log(fragment->gl_shader);
    EXPECT_EQ(driver_log(fragment->gl_shader).find("error"), std::string::npos) << driver_log(fragment->gl_shader);
    EXPECT_EQ(program_status(&program, GL_LINK_STATUS), GL_TRUE) << program.get_link_log();
}

// The setters' values as the driver holds them, checked against independent products:
// the inverse view and the normal matrix undo V and the transposed model block.
TEST_F(ShaderProgramGLTest, MatrixUniformsReadBack) {
    // A fragment stage that keeps all seven uniforms active.
    std::unique_ptr<ShaderProgram> program(make_program(
        "", "\tCOLOR(0) = mat_P[0] + mat_V[0] + mat_Vinv[0] + mat_M[0] + vec4(mat_N[0], 0.0) + mat_VM[0] + mat_PVM[0];\n"));
    ShaderProgram::use(program.get());
    const Mat4x4f M(2, 0, 1, 1,
                    0, 3, 0, 2,
                    0, 1, 4, 3,
                    0, 0, 0, 1);
    const Mat4x4f V(0, -1, 0, 5,
                    1, 0, 0, 6,
                    0, 0, 1, 7,
                    0, 0, 0, 1);
    const Mat4x4f P(1, 0, 0, 0,
                    0, 2, 0, 0,
                    0, 0, -3, -4,
                    0, 0, -1, 0);
    program->set_matrices(P, V, M);

    expect_near(read_uniform<4>(program.get(), "mat_M"), M, "mat_M");
    expect_near(read_uniform<4>(program.get(), "mat_V"), V, "mat_V");
    expect_near(read_uniform<4>(program.get(), "mat_P"), P, "mat_P");
    expect_near(read_uniform<4>(program.get(), "mat_VM"), V * M, "mat_VM");
    expect_near(read_uniform<4>(program.get(), "mat_PVM"), P * (V * M), "mat_PVM");
    expect_near(read_uniform<4>(program.get(), "mat_Vinv") * V, Mat4x4f(MatrixInit::Identity), "mat_Vinv * V");
    const Mat3x3f model_block(M(0, 0), M(0, 1), M(0, 2), M(1, 0), M(1, 1), M(1, 2), M(2, 0), M(2, 1), M(2, 2));
    expect_near(read_uniform<3>(program.get(), "mat_N") * transpose(model_block), Mat3x3f(MatrixInit::Identity),
                "mat_N * transpose(M3)");
    EXPECT_EQ(CheckRecorder::messages(), std::vector<std::string>{});
}

// An upload to a program that is not current reaches neither it nor the bound program.
TEST_F(ShaderProgramGLTest, UploadToAProgramNotCurrentChangesNothing) {
    std::unique_ptr<ShaderProgram> bound(make_program("", golden::BASIC_CODE_MAIN));
    std::unique_ptr<ShaderProgram> other(make_program("", golden::BASIC_CODE_MAIN));
    ShaderProgram::use(bound.get());
    const Mat4x4f before(MatrixInit::Identity);
    bound->set_model_matrix(before);
    CheckRecorder::clear();

    const Mat4x4f M(1, 0, 0, 9, 0, 1, 0, 8, 0, 0, 1, 7, 0, 0, 0, 1);
    other->set_model_matrix(M);
    EXPECT_EQ(CheckRecorder::messages(), std::vector<std::string>{"Program must be current to pass uniform!"});
    expect_near(read_uniform<4>(bound.get(), "mat_M"), before, "bound mat_M");
    expect_near(read_uniform<4>(other.get(), "mat_M"), Mat4x4f(MatrixInit::Zeros), "other mat_M");

    ShaderProgram::use(other.get());
    other->set_model_matrix(M);
    expect_near(read_uniform<4>(other.get(), "mat_M"), M, "other mat_M once current");
}

// use binds in GL; a destroyed current program leaves nothing bound.
TEST_F(ShaderProgramGLTest, UseBindsTheProgram) {
    auto* program = make_program("", golden::BASIC_CODE_MAIN);
    GLint bound = -1;
    ShaderProgram::use(program);
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(program->gl_program));

    ShaderProgram::use(nullptr);
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(bound, 0);

    ShaderProgram::use(program);
    delete program;
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(current_program, nullptr);
}

// The compile log carries each stage's driver log under its heading, in slot order; a GLSL
// error leaves the program compiled and linked but not valid, visible only in the logs.
TEST_F(ShaderProgramGLTest, LogsCarryTheDriverMessages) {
    std::unique_ptr<ShaderProgram> good(make_program("", golden::BASIC_CODE_MAIN));
    EXPECT_EQ(good->get_compile_log(), "#### Orvel Compile Log ####\n#### vertex shader ####\n" +
                                           driver_log(good->shaders[0]->gl_shader) + "#### fragment shader ####\n" +
                                           driver_log(good->shaders[4]->gl_shader) + "\n");
    const std::string link_log = good->get_link_log();
    EXPECT_EQ(link_log.substr(0, 25), "#### Orvel Link Log ####\n");
    EXPECT_EQ(link_log.back(), '\n');

    // The compiler's error report would end a debug context; this test wants the error.
    glDebugMessageControl(GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
    ShaderProgram broken;
    auto* fragment = new ShaderFragment(gl_context(), "");
    fragment->set_source("#version 450\nvoid main(void) { undefined_name = 1.0; }\n");
    broken.add_vertex_shader(new ShaderVertex(gl_context(), "", "", ""));
    broken.add_fragment_shader(fragment);
    broken.build();
    glDebugMessageControl(GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);

    EXPECT_EQ(shader_status(fragment), GL_FALSE);
    EXPECT_TRUE(broken.compiled && broken.linked);
    EXPECT_FALSE(broken.valid);
    const std::string compile_log = broken.get_compile_log();
    const size_t heading = compile_log.find("#### fragment shader ####\n");
    ASSERT_NE(heading, std::string::npos);
    EXPECT_NE(compile_log.find("undefined_name", heading), std::string::npos) << compile_log;
    EXPECT_EQ(program_status(&broken, GL_LINK_STATUS), GL_FALSE);
}

// "nop" is built once: the first call prints both logs, later calls print nothing and return
// the same program.
TEST_F(ShaderProgramGLTest, BuiltinNopPrintsItsLogsOnce) {
    testing::internal::CaptureStdout();
    ShaderProgram* nop = get_program_nop(gl_context());
    const std::string first = testing::internal::GetCapturedStdout();
    ASSERT_NE(nop, nullptr);
    const std::string compile_log = nop->get_compile_log();
    EXPECT_EQ(first, "Builtin shader compile:\n" + compile_log + "\nBuiltin shader link:\n" + nop->get_link_log() + "\n");
    const std::string heading = "#### vertex shader ####\n";
    EXPECT_EQ(compile_log.find(heading), 28u);
    EXPECT_EQ(compile_log.find(" shader ####\n", 28 + heading.size()), std::string::npos);  // one stage only
    EXPECT_EQ(nop->shaders[ShaderProgram::SLOT_FRAGMENT], nullptr);

    testing::internal::CaptureStdout();
    EXPECT_EQ(get_program_nop(gl_context()), nop);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    ShaderProgram::use(nop);
    nop->set_matrices(Mat4x4f(MatrixInit::Identity), Mat4x4f(MatrixInit::Identity), Mat4x4f(MatrixInit::Identity));
    GLint bound = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(nop->gl_program));
}

// Stage limits come from the stage's own queries (OpenGL 4 minimums).
TEST_F(ShaderProgramGLTest, StageLimits) {
    ShaderVertex vertex(gl_context(), "", "", "");
    ShaderFragment fragment(gl_context(), "");
    EXPECT_GE(vertex.get_max_uniform_components(), 1024);
    EXPECT_GE(vertex.get_max_varying_components(), 64);
    EXPECT_GE(fragment.get_max_uniform_components(), 1024);
    EXPECT_GE(fragment.get_max_varying_components(), 128);
}
