// What the GLSL library functions compute on the driver: one point is drawn at the origin into
// a 1 x 1 float target with a fragment stage that writes a function's result, and the pixel is
// read back and compared with values worked out by hand from each function's rule.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/shading/shader_fragment.hpp"
#include "graphics/shading/shader_program.hpp"
#include "graphics/shading/shader_vertex.hpp"
#include "math/math.hpp"
#include "shading_gl_fixture.hpp"

using namespace Orvel::Shading;

namespace {

struct Rgba {
    float r, g, b, a;
};

class GlslLibraryGLTest : public ShadingGLTest {
protected:
    void SetUp() override {
        ShadingGLTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        glGenTextures(1, &target_);
        glBindTexture(GL_TEXTURE_2D, target_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, 1, 1);
        glGenVertexArrays(1, &vertex_array_);
        glBindVertexArray(vertex_array_);
        glGenTextures(1, &sampled_);
    }
    void TearDown() override {
        if (started()) {
            EXPECT_EQ(CheckRecorder::messages(), std::vector<std::string>{});
            ShaderProgram::use(nullptr);
            program_.reset();
            glBindVertexArray(0);
            glDeleteVertexArrays(1, &vertex_array_);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &framebuffer_);
            glDeleteTextures(1, &target_);
            glDeleteTextures(1, &sampled_);
        }
        ShadingGLTest::TearDown();
    }

    // A program whose fragment stage writes `expression` (a vec4) as output 0, with the
    // extra uniforms `declarations` and the library's sampler, light and material uniforms.
    void build(const std::string& declarations, const std::string& expression) {
        program_ = std::make_unique<ShaderProgram>();
        auto* fragment = new ShaderFragment(gl_context(), "\tCOLOR(0) = " + expression + ";\n");
        fragment->extra_text_1 = declarations;
        fragment->sampler_2d_count = 1;
        fragment->light_count = 1;
        fragment->material_2d_count = 1;
        fragment->material_3d_count = 1;
        program_->add_vertex_shader(new ShaderVertex(gl_context(), "", "", ""));
        program_->add_fragment_shader(fragment);
        // The library functions read variables that main assigns after them; the compiler's
        // warning about that is expected, its errors still end the run.
        glDebugMessageControl(GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DEBUG_TYPE_OTHER, GL_DONT_CARE, 0, nullptr, GL_FALSE);
        program_->build();
        glDebugMessageControl(GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DEBUG_TYPE_OTHER, GL_DONT_CARE, 0, nullptr, GL_TRUE);
        GLint linked = GL_FALSE;
        glGetProgramiv(program_->gl_program, GL_LINK_STATUS, &linked);
        ASSERT_EQ(linked, GL_TRUE) << program_->get_compile_log() << program_->get_link_log();
        ShaderProgram::use(program_.get());

        // The camera sits at (0, 0, 3) looking down -z; the projection keeps z = -3 inside the
        // clip volume, so the point at the origin covers the one pixel.
        const Mat4x4f view(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -3, 0, 0, 0, 1);
        const Mat4x4f projection(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0, 1);
        program_->set_matrices(projection, view, Mat4x4f(MatrixInit::Identity));
        attribute("_vec_vert_a", 0, 0, 0, 1);
        attribute("_vec_norm_a", 0, 0, 1, 0);
        attribute("_vec_tang_a", 1, 0, 0, 1);
        attribute("_color_a", 1, 1, 1, 1);
        attribute("_texcoord_a", 0, 0, 0, 1);
    }

    // Constant vertex attribute, when the program kept it.
    void attribute(const char* name, float x, float y, float z, float w) {
        const GLint location = glGetAttribLocation(program_->gl_program, name);
        if (location >= 0) glVertexAttrib4f(static_cast<GLuint>(location), x, y, z, w);
    }
    void uniform(const char* name, float x, float y, float z, float w = 0) {
        const GLint location = glGetUniformLocation(program_->gl_program, name);
        ASSERT_GE(location, 0) << name;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program_->gl_program, static_cast<GLuint>(location), 0, nullptr, &size, &type, nullptr);
        if (type == GL_FLOAT_VEC4) glUniform4f(location, x, y, z, w);
        else if (type == GL_FLOAT_VEC3) glUniform3f(location, x, y, z);
        else if (type == GL_FLOAT) glUniform1f(location, x);
        else if (type == GL_BOOL) glUniform1i(location, x != 0.0f);
        else FAIL() << name << " has an unexpected type " << type;
    }
    // The texture tex2D_0 samples: one texel.
    void texel(float r, float g, float b, float a) {
        const float value[4] = {r, g, b, a};
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sampled_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, value);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    Rgba draw() {
        glClearColor(0.25f, 0.25f, 0.25f, 0.25f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_POINTS, 0, 1);
        Rgba pixel{};
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_FLOAT, &pixel);
        return pixel;
    }

    std::unique_ptr<ShaderProgram> program_;

private:
    GLuint target_ = 0, framebuffer_ = 0, vertex_array_ = 0, sampled_ = 0;
};

}  // namespace

// -1 outside the light's map (behind the light, off the unit square), 1 lit, 0 shadowed;
// the caustic map reads the same way.
TEST_F(GlslLibraryGLTest, ShadowAndCausticMapsProjectThroughTheLight) {
    build("uniform vec4 light_vert_in;",
          "vec4(get_shadowmap(tex2D_0, light_vert_in), get_causticmap(tex2D_0, light_vert_in))");
    texel(0.5f, 0.125f, 0.75f, 1.0f);  // stored depth 0.5
    struct Case {
        float x, y, z, w;
        float shadow;
        bool caustic_inside;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 0.25f, 1.0f, 1.0f, true},    // nearer than the stored depth: lit
        {0.5f, 0.5f, 0.75f, 1.0f, 0.0f, true},    // farther: shadowed
        {1.0f, 0.0f, 0.25f, 1.0f, 1.0f, true},    // on the square's border: inside
        {1.0f, 1.0f, 1.0f, 2.0f, 1.0f, true},     // divided by w: (0.5, 0.5, 0.5); equal depth is lit
        {1.5f, 0.5f, 0.25f, 1.0f, -1.0f, false},  // off the square
        {0.5f, 0.5f, 0.25f, 0.0f, -1.0f, false},  // w = 0
        {-0.5f, -0.5f, -0.25f, -1.0f, -1.0f, false},  // behind the light although x/w is inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.z) + "," + std::to_string(c.w));
        uniform("light_vert_in", c.x, c.y, c.z, c.w);
        const Rgba pixel = draw();
        EXPECT_FLOAT_EQ(pixel.r, c.shadow);
        if (c.caustic_inside) {
            EXPECT_FLOAT_EQ(pixel.g, 0.5f);  // the texel's rgb
            EXPECT_FLOAT_EQ(pixel.b, 0.125f);
            EXPECT_FLOAT_EQ(pixel.a, 0.75f);
        } else {
            EXPECT_FLOAT_EQ(pixel.g, -1.0f);
            EXPECT_FLOAT_EQ(pixel.b, -1.0f);
            EXPECT_FLOAT_EQ(pixel.a, -1.0f);
        }
    }
}

// Ambient, diffuse and Blinn specular terms of both material kinds, against colours worked out
// by hand. The surface point is the origin, the camera is at (0, 0, 3); light colour
// (1, 0.5, 0.25), ambient (0.1, 0.2, 0.3), diffuse (0.5, 0.5, 0.5), specular (0.25, 0.5, 1),
// exponent 8, so colour * diffuse = (0.5, 0.25, 0.125) and colour * specular = 0.25 each.
// The 3D kind has no two-sided form.
TEST_F(GlslLibraryGLTest, BlinnModelForBothMaterials) {
    struct Case {
        const char* what;
        float light[3];
        float normal[3];
        bool two_sided;
        float expected[3];
    };
    const Case cases[] = {
        {"light overhead: d = s = 1", {0, 0, 2}, {0, 0, 1}, false, {0.85f, 0.70f, 0.675f}},
        {"light at 45 degrees: d = cos 45, s = cos 22.5, s^8 = 0.530790",
         {1, 0, 1}, {0, 0, 1}, false, {0.586251f, 0.509474f, 0.521086f}},
        {"light behind the surface: ambient only", {1, 0, -1}, {0, 0, 1}, false, {0.1f, 0.2f, 0.3f}},
        {"light behind, two-sided: -d = cos 45; -s = -cos 67.5 clamps to 0",
         {1, 0, -1}, {0, 0, 1}, true, {0.453553f, 0.376777f, 0.388388f}},
        {"facing away from light and camera: ambient only", {0, 0, 2}, {0, 0, -1}, false, {0.1f, 0.2f, 0.3f}},
        {"facing away, two-sided: lit as if it faced them, -d = -s = 1",
         {0, 0, 2}, {0, 0, -1}, true, {0.85f, 0.70f, 0.675f}},
    };
    for (const bool three_d : {false, true}) {
        const std::string material = three_d ? "mat3D_0" : "mat2D_0";
        build("", "vec4(get_light_blinn_model(" + material + ", light0), 1.0)");
        uniform((material + ".ambient").c_str(), 0.1f, 0.2f, 0.3f);
        uniform((material + ".refl_diff").c_str(), 0.5f, 0.5f, 0.5f);
        uniform((material + ".refl_spec").c_str(), 0.25f, 0.5f, 1.0f);
        uniform((material + ".refl_exp").c_str(), 8.0f, 0, 0);
        uniform("light0.color", 1.0f, 0.5f, 0.25f);
        for (const Case& c : cases) {
            if (three_d && c.two_sided) continue;
            SCOPED_TRACE(material + ": " + c.what);
            uniform("light0.pos", c.light[0], c.light[1], c.light[2]);
            attribute("_vec_norm_a", c.normal[0], c.normal[1], c.normal[2], 0);
            if (!three_d) uniform("mat2D_0.two_sided", c.two_sided ? 1.0f : 0.0f, 0, 0);
            const Rgba pixel = draw();
            EXPECT_NEAR(pixel.r, c.expected[0], 1e-4f);
            EXPECT_NEAR(pixel.g, c.expected[1], 1e-4f);
            EXPECT_NEAR(pixel.b, c.expected[2], 1e-4f);
        }
    }
}

// The tangent-space normal (red and green remapped, blue as stored) turned into object space
// through tangent, bitangent (cross(n, t) * t.w) and normal.
TEST_F(GlslLibraryGLTest, NormalMapUsesTheTangentFrame) {
    build("", "vec4(get_normalmap(tex2D_0, vec2(0.5)), 1.0)");
    attribute("_vec_tang_a", 0, 1, 0, 1);  // bitangent (-1, 0, 0)
    texel(0.75f, 0.25f, 1.0f, 1.0f);       // tangent space (0.5, -0.5, 1.0)
    // 0.5 t - 0.5 b + n = (0.5, 0.5, 1), of length sqrt(1.5).
    const Rgba pixel = draw();
    EXPECT_NEAR(pixel.r, 0.408248f, 1e-5f);
    EXPECT_NEAR(pixel.g, 0.408248f, 1e-5f);
    EXPECT_NEAR(pixel.b, 0.816497f, 1e-5f);
}
