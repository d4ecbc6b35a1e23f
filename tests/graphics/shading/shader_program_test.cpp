// Program bookkeeping checked against the GL calls it makes, on recording stubs of the GL
// entry points (gl_stub.hpp): stage order, use, the location cache, the matrix uploads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gl_stub.hpp"
#include "graphics/shading/builtin_programs.hpp"
#include "graphics/shading/shader_fragment.hpp"
#include "graphics/shading/shader_program.hpp"
#include "graphics/shading/shader_vertex.hpp"
#include "math/math.hpp"
#include "platform/context.hpp"
#include "support/check_recorder.hpp"

using namespace Orvel::Shading;
using Calls = std::vector<std::string>;

namespace {

class ShaderProgramTest : public CheckedTest {
protected:
    void TearDown() override { ShaderProgram::use(nullptr); }

    // A program with both stages, built and current; the call record starts empty after it.
    ShaderProgram* make_current_program() {
        auto* program = new ShaderProgram;
        program->add_vertex_shader(new ShaderVertex(&context, "", "", ""));
        program->add_fragment_shader(new ShaderFragment(&context, ""));
        program->build();
        ShaderProgram::use(program);
        GLStub::clear_calls();
        clear_checks();
        return program;
    }

    // What GL received for `location`, turned back into our row-major layout.
    static std::vector<float> uploaded_row_major(const GLStub::Upload& upload) {
        const int n = upload.values.size() == 16 ? 4 : 3;
        std::vector<float> rows(upload.values.size());
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) rows[r * n + c] = upload.values[c * n + r];
        return rows;
    }
    // The uploads among the recorded calls (the first lookups of each name are left out).
    static Calls upload_calls() {
        Calls uploads;
        for (const std::string& call : GLStub::calls())
            if (call.rfind("glUniform", 0) == 0) uploads.push_back(call);
        return uploads;
    }
    static void expect_near(const std::vector<float>& actual, const std::vector<float>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6f) << "element " << i;
    }
    static std::vector<float> elements(const Mat4x4f& m) { return {m.data(), m.data() + 16}; }
    static std::vector<float> elements(const Mat3x3f& m) { return {m.data(), m.data() + 9}; }

    GLStub gl;
    Sarn::Context context{Sarn::Context::Detached{}, 4, 5};
};

Mat4x4f sample_model() {
    return Mat4x4f(2, 0, 0, 1,
                   0, 3, 0, 2,
                   0, 0, 4, 3,
                   0, 0, 0, 1);
}
Mat4x4f sample_view() {
    return Mat4x4f(0, -1, 0, 5,
                   1, 0, 0, 6,
                   0, 0, 1, 7,
                   0, 0, 0, 1);
}
Mat4x4f sample_projection() {
    return Mat4x4f(1, 0, 0, 0,
                   0, 2, 0, 0,
                   0, 0, -3, -4,
                   0, 0, -1, 0);
}

}  // namespace

// Stages are generated, compiled and then attached in slot order; link validates.
TEST_F(ShaderProgramTest, BuildRunsTheStagesInSlotOrder) {
    ShaderProgram program;  // GL name 1
    auto* vertex = new ShaderVertex(&context, "", "", "");
    auto* fragment = new ShaderFragment(&context, "");
    program.add_fragment_shader(fragment);
    program.add_vertex_shader(vertex);
    GLStub::clear_calls();
    program.build();
    EXPECT_EQ(GLStub::calls(), (Calls{"glCreateShader()=2", "glShaderSource(2)", "glCompileShader(2)",
                                      "glCreateShader()=3", "glShaderSource(3)", "glCompileShader(3)",
                                      "glAttachShader(1,2)", "glAttachShader(1,3)", "glLinkProgram(1)",
                                      "glValidateProgram(1)"}));
    EXPECT_TRUE(program.compiled);
    EXPECT_TRUE(program.linked);
    EXPECT_TRUE(program.valid);
    EXPECT_TRUE(checks().empty());

    GLStub::clear_calls();
    program.unlink();
    EXPECT_EQ(GLStub::calls(), (Calls{"glDetachShader(1,2)", "glDetachShader(1,3)"}));
    EXPECT_FALSE(program.compiled || program.linked || program.valid);
    EXPECT_TRUE(vertex->compiled && fragment->compiled);
}

// A shader belongs to one program: a second owner is refused, so it is deleted exactly once.
TEST_F(ShaderProgramTest, AddShaderRefusesSecondOwnerAndBadSlots) {
    ShaderProgram first;
    ShaderProgram second;
    auto* vertex = new ShaderVertex(&context, "", "", "");
    first.add_vertex_shader(vertex);
    second.add_vertex_shader(vertex);
    EXPECT_EQ(checks(), Calls{"Cannot add shader to more than one program"});
    EXPECT_EQ(second.shaders[ShaderProgram::SLOT_VERTEX], nullptr);
    EXPECT_EQ(vertex->parent, &first);

    clear_checks();
    auto* other = new ShaderVertex(&context, "", "", "");
    first.add_shader(other, 5);
    first.add_shader(other, -1);
    EXPECT_EQ(checks(), (Calls{"Cannot add shader; slot 5 does not exist!", "Cannot add shader; slot -1 does not exist!"}));
    second.add_shader(other, 2);
    EXPECT_EQ(other->parent, &second);
}

// use: no GL call for the current program; null unbinds; an unfinished program is reported
// (in this order) and still bound.
TEST_F(ShaderProgramTest, UseTracksTheCurrentProgram) {
    ShaderProgram program;  // GL name 1
    GLStub::clear_calls();
    ShaderProgram::use(&program);
    ShaderProgram::use(&program);
    EXPECT_EQ(GLStub::calls(), Calls{"glUseProgram(1)"});
    EXPECT_EQ(current_program, &program);
    EXPECT_EQ(checks(), (Calls{"Cannot use program; program is not compiled!", "Cannot use program; program is not linked!",
                               "Cannot use program; program is not valid!"}));

    ShaderProgram::use(nullptr);
    ShaderProgram::use(nullptr);
    EXPECT_EQ(GLStub::calls(), (Calls{"glUseProgram(1)", "glUseProgram(0)"}));
    EXPECT_EQ(current_program, nullptr);
}

// A destroyed current program no longer counts as current, so a new program at the same
// address is really bound.
TEST_F(ShaderProgramTest, DestroyingTheCurrentProgramUnbindsIt) {
    auto* program = make_current_program();
    delete program;
    EXPECT_EQ(current_program, nullptr);
    ASSERT_FALSE(GLStub::calls().empty());
    EXPECT_NE(std::find(GLStub::calls().begin(), GLStub::calls().end(), "glUseProgram(0)"), GLStub::calls().end());
}

// Lookups cache every name, also misses (reported once); probes cache only hits, so a name
// cached as -1 probes true.
TEST_F(ShaderProgramTest, LocationCacheAndProbes) {
    GLStub::names() = {{"mat_M", 3}, {"_vec_vert_a", 0}};
    ShaderProgram program;
    GLStub::clear_calls();

    EXPECT_EQ(program.get_uniform_location("mat_M"), 3);
    EXPECT_EQ(program.get_uniform_location("mat_M"), 3);
    EXPECT_EQ(program.get_attribute_location("_vec_vert_a"), 0);
    EXPECT_EQ(program.get_uniform_location("missing"), -1);
    EXPECT_EQ(program.get_uniform_location("missing"), -1);
    EXPECT_EQ(program.get_attribute_location("_color_a"), -1);
    EXPECT_EQ(GLStub::calls(), (Calls{"glGetUniformLocation(mat_M)", "glGetAttribLocation(_vec_vert_a)",
                                      "glGetUniformLocation(missing)", "glGetAttribLocation(_color_a)"}));
    EXPECT_EQ(checks(), (Calls{"Could not get the location of the uniform \"missing\"!",
                               "Could not get the location of the attribute \"_color_a\"!"}));

    GLStub::clear_calls();
    EXPECT_TRUE(program.has_uniform("missing"));  // cached as -1
    EXPECT_TRUE(program.has_attribute("_vec_vert_a"));
    EXPECT_FALSE(program.has_uniform("mat_N"));
    EXPECT_FALSE(program.has_uniform("mat_N"));
    EXPECT_EQ(GLStub::calls(), (Calls{"glGetUniformLocation(mat_N)", "glGetUniformLocation(mat_N)"}));
    EXPECT_EQ(program.locations.count("mat_N"), 0u);
    EXPECT_EQ(checks().size(), 2u);  // probes report nothing
}

// Immediate mode feeds the vertex record once per face: the locations are asked of GL once
// per link, and only the attributes the program has are fed, at their own locations.
TEST_F(ShaderProgramTest, VertexAttributesAreLookedUpOncePerLink) {
    GLStub::names() = {{"_vec_vert_a", 2}, {"_color_a", 5}};
    ShaderProgram* program = make_current_program();
    __glewEnableVertexAttribArray = [](GLuint index) {
        GLStub::calls().push_back("glEnableVertexAttribArray(" + std::to_string(index) + ")");
    };
    __glewVertexAttribPointer = [](GLuint index, GLint size, GLenum, GLboolean, GLsizei stride, const void* offset) {
        GLStub::calls().push_back("glVertexAttribPointer(" + std::to_string(index) + "," + std::to_string(size) + "," +
                                  std::to_string(stride) + "," +
                                  std::to_string(reinterpret_cast<std::uintptr_t>(offset)) + ")");
    };
    const Calls feed = {"glEnableVertexAttribArray(2)", "glVertexAttribPointer(2,4,84,0)",
                        "glEnableVertexAttribArray(5)", "glVertexAttribPointer(5,4,84,64)"};

    program->bind_vertex_attributes(true, true, true, true, true);
    Calls first = {"glGetAttribLocation(_vec_vert_a)", "glGetAttribLocation(_vec_norm_a)",
                   "glGetAttribLocation(_texcoord_a)", "glGetAttribLocation(_vec_tang_a)",
                   "glGetAttribLocation(_color_a)"};
    first.insert(first.end(), feed.begin(), feed.end());
    EXPECT_EQ(GLStub::calls(), first);

    GLStub::clear_calls();
    program->bind_vertex_attributes(true, true, true, true, true);
    EXPECT_EQ(GLStub::calls(), feed);
    GLStub::clear_calls();
    program->bind_vertex_attributes(true, false, false, false, false);
    EXPECT_EQ(GLStub::calls(), (Calls{feed[0], feed[1]}));

    // Relinking may change what the program has: the next feed asks again.
    program->unlink();
    program->compile_shaders();
    program->link();
    GLStub::clear_calls();
    program->bind_vertex_attributes(true, true, true, true, true);
    EXPECT_EQ(std::count_if(GLStub::calls().begin(), GLStub::calls().end(),
                            [](const std::string& c) { return c.rfind("glGetAttribLocation", 0) == 0; }),
              3);  // the three it lacks; the two it has are in the name cache
    EXPECT_TRUE(checks().empty());

    __glewEnableVertexAttribArray = nullptr;
    __glewVertexAttribPointer = nullptr;
    delete program;
}

// After each setter, the seven matrix uniforms hold the stored matrices and their products,
// whichever uploads the setter made: each uniform is read as the last value sent to it. The
// inverse view and the normal matrix are written out by hand.
TEST_F(ShaderProgramTest, MatrixSettersLeaveEveryUniformCurrent) {
    const std::map<std::string, int> locations = {{"mat_P", 0}, {"mat_V", 1}, {"mat_Vinv", 2}, {"mat_M", 3},
                                                  {"mat_N", 4}, {"mat_VM", 5}, {"mat_PVM", 6}};
    GLStub::names() = locations;
    const Mat4x4f M = sample_model(), V = sample_view(), P = sample_projection();
    const Mat4x4f I(MatrixInit::Identity);
    const Mat3x3f N(0.5f, 0, 0, 0, 1.0f / 3.0f, 0, 0, 0, 0.25f);  // inverse transpose of M's upper block
    const Mat4x4f Vinv(0, 1, 0, -6,
                       -1, 0, 0, 5,
                       0, 0, 1, -7,
                       0, 0, 0, 1);
    struct Held {
        Mat4x4f P, V, Vinv, M;
        Mat3x3f N;
    };
    // What one uniform holds now: the last value uploaded to it.
    const auto expect = [&locations](const char* name, const std::vector<float>& values) {
        SCOPED_TRACE(name);
        const int location = locations.at(name);
        const std::vector<GLStub::Upload>& uploads = GLStub::uploads();
        const auto last = std::find_if(uploads.rbegin(), uploads.rend(),
                                       [location](const GLStub::Upload& u) { return u.location == location; });
        ASSERT_NE(last, uploads.rend()) << "never uploaded";
        expect_near(uploaded_row_major(*last), values);
    };
    const auto expect_held = [&expect](const Held& expected) {
        expect("mat_P", elements(expected.P));
        expect("mat_V", elements(expected.V));
        expect("mat_Vinv", elements(expected.Vinv));
        expect("mat_M", elements(expected.M));
        expect("mat_N", elements(expected.N));
        expect("mat_VM", elements(expected.V * expected.M));
        expect("mat_PVM", elements(expected.P * (expected.V * expected.M)));
    };

    // A fresh program's view and projection are identity, so its products start as M.
    ShaderProgram* program = make_current_program();
    program->set_model_matrix(M);
    {
        SCOPED_TRACE("the model on a fresh program");
        expect("mat_M", elements(M));
        expect("mat_N", elements(N));
        expect("mat_VM", elements(M));
        expect("mat_PVM", elements(M));
    }
    program->set_view_matrix(V);
    program->set_projection_matrix(P);
    {
        SCOPED_TRACE("model, view, projection in turn");
        expect_held({P, V, Vinv, M, N});
    }
    program->set_model_matrix(I);
    {
        SCOPED_TRACE("the model changed last");
        expect_held({P, V, Vinv, I, Mat3x3f(MatrixInit::Identity)});
    }
    program->set_view_matrix(I);
    {
        SCOPED_TRACE("the view changed last");
        expect_held({P, I, I, I, Mat3x3f(MatrixInit::Identity)});
    }
    delete program;

    program = make_current_program();
    program->set_matrices(P, V, M);
    {
        SCOPED_TRACE("set_matrices on a fresh program");
        expect_held({P, V, Vinv, M, N});
    }
    EXPECT_TRUE(checks().empty());
    delete program;
}

// Probing first, the setters skip what the program lacks without a report; a name cached as
// -1 probes true and then ends its upload quietly.
TEST_F(ShaderProgramTest, MatrixSettersSkipMissingUniforms) {
    GLStub::names() = {{"mat_M", 3}, {"mat_VM", 5}, {"mat_PVM", 6}};
    ShaderProgram* program = make_current_program();
    program->set_model_matrix(sample_model());
    EXPECT_EQ(GLStub::calls(), (Calls{"glGetUniformLocation(mat_M)", "glUniformMatrix4fv(3)", "glGetUniformLocation(mat_N)",
                                      "glGetUniformLocation(mat_VM)", "glUniformMatrix4fv(5)",
                                      "glGetUniformLocation(mat_PVM)", "glUniformMatrix4fv(6)"}));
    EXPECT_TRUE(checks().empty());

    EXPECT_EQ(program->get_uniform_location("mat_N"), -1);
    GLStub::clear_calls();
    program->set_model_matrix(sample_model());
    EXPECT_EQ(GLStub::calls(), (Calls{"glUniformMatrix4fv(3)", "glUniformMatrix4fv(5)", "glUniformMatrix4fv(6)"}));

    GLStub::clear_calls();
    clear_checks();
    program->set_uniform_mat4("mat_unknown", sample_model());
    program->set_uniform_mat4("mat_unknown", sample_model());
    EXPECT_EQ(GLStub::calls(), Calls{"glGetUniformLocation(mat_unknown)"});
    EXPECT_EQ(checks(), Calls{"Could not get the location of the uniform \"mat_unknown\"!"});
    delete program;
}

// An upload to a program that is not current would land in the bound program: it is
// reported and skipped, while the stored matrix still changes.
TEST_F(ShaderProgramTest, UploadsNeedTheProgramCurrent) {
    GLStub::names() = {{"mat_M", 3}};
    ShaderProgram* current = make_current_program();
    ShaderProgram other;
    GLStub::clear_calls();
    other.set_model_matrix(sample_model());
    EXPECT_EQ(upload_calls(), Calls{});
    EXPECT_EQ(checks(), Calls{"Program must be current to pass uniform!"});
    EXPECT_EQ(other.matrix_M, sample_model());
    delete current;
}

// Without the registry (before Orvel::init) there is no built-in program, and nothing is built.
TEST_F(ShaderProgramTest, BuiltinProgramNeedsTheRegistry) {
    GLStub::clear_calls();
    EXPECT_EQ(get_program_nop(&context), nullptr);
    EXPECT_EQ(checks(), Calls{"Cannot get built-in program; the registry does not exist!"});
    EXPECT_TRUE(GLStub::calls().empty());
}
