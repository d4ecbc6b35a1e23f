// What the GLSL library functions compute on the driver: one point is drawn at the origin into
// a 1 x 1 float target with a fragment stage that writes a function's result, and the pixel is
// read back and compared with the same formula evaluated here.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "graphics/orvel.hpp"
#include "graphics/shading/shader_fragment.hpp"
#include "graphics/shading/shader_program.hpp"
#include "graphics/shading/shader_vertex.hpp"
#include "math/math.hpp"
#include "support/gl_context_fixture.hpp"

using namespace Orvel::Shading;

namespace {

struct Rgba {
    float r, g, b, a;
};

class GlslLibraryGLTest : public GLContextTest {
protected:
    void SetUp() override {
        GLContextTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Orvel::init();
        started_ = true;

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
        if (!started_) return;
        ShaderProgram::use(nullptr);
        program_.reset();
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vertex_array_);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &target_);
        glDeleteTextures(1, &sampled_);
        Orvel::deinit();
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
    bool started_ = false;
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

namespace {

struct Vec {
    float x, y, z;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(Vec a, Vec b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
Vec operator*(Vec a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec normalized(Vec a) { return a * (1.0f / std::sqrt(dot(a, a))); }

}  // namespace

// Ambient, diffuse and Blinn specular terms for a light in front of and behind the surface,
// one- and two-sided, against the formulas evaluated here. Surface at the origin facing +z,
// camera at (0, 0, 3).
TEST_F(GlslLibraryGLTest, BlinnModelForBothMaterials) {
    const Vec color{1.0f, 0.5f, 0.25f}, ambient{0.1f, 0.2f, 0.3f}, diffuse{0.5f, 0.5f, 0.5f}, specular{0.25f, 0.5f, 1.0f};
    const float exponent = 8.0f;
    const Vec n{0, 0, 1}, camera{0, 0, 3};

    struct Case {
        Vec light;
        bool two_sided;
    };
    const Case cases[] = {{{0, 0, 2}, false}, {{1, 0, 1}, false}, {{1, 0, -1}, false}, {{1, 0, -1}, true}, {{0.5f, 0, -2}, true}};
    for (const bool three_d : {false, true}) {
        const std::string material = three_d ? "mat3D_0" : "mat2D_0";
        build("", "vec4(get_light_blinn_model(" + material + ", light0), 1.0)");
        uniform((material + ".ambient").c_str(), ambient.x, ambient.y, ambient.z);
        uniform((material + ".refl_diff").c_str(), diffuse.x, diffuse.y, diffuse.z);
        uniform((material + ".refl_spec").c_str(), specular.x, specular.y, specular.z);
        uniform((material + ".refl_exp").c_str(), exponent, 0, 0);
        uniform("light0.color", color.x, color.y, color.z);
        for (const Case& c : cases) {
            if (three_d && c.two_sided) continue;
            SCOPED_TRACE(material + " light at " + std::to_string(c.light.x) + "," + std::to_string(c.light.z) +
                         (c.two_sided ? " two-sided" : ""));
            uniform("light0.pos", c.light.x, c.light.y, c.light.z);
            if (!three_d) uniform("mat2D_0.two_sided", c.two_sided ? 1.0f : 0.0f, 0, 0);

            const Vec L = normalized(c.light), V = normalized(camera), H = normalized(L + V);
            const float d = dot(n, L), s = dot(H, n);
            const float d_used = d > 0 ? d : c.two_sided ? -d : 0.0f;
            const float s_used = d > 0 ? s : c.two_sided ? -s : 0.0f;
            const float spec = (d > 0 || c.two_sided) ? std::pow(std::min(std::max(s_used, 0.0f), 1.0f), exponent) : 0.0f;
            const Vec expected = ambient + color * diffuse * d_used + color * specular * spec;

            const Rgba pixel = draw();
            EXPECT_NEAR(pixel.r, expected.x, 1e-4f);
            EXPECT_NEAR(pixel.g, expected.y, 1e-4f);
            EXPECT_NEAR(pixel.b, expected.z, 1e-4f);
        }
    }
}

// The tangent-space normal (red and green remapped, blue as stored) turned into object space
// through tangent, bitangent (cross(n, t) * t.w) and normal.
TEST_F(GlslLibraryGLTest, NormalMapUsesTheTangentFrame) {
    build("", "vec4(get_normalmap(tex2D_0, vec2(0.5)), 1.0)");
    attribute("_vec_tang_a", 0, 1, 0, 1);  // bitangent (-1, 0, 0)
    texel(0.75f, 0.25f, 1.0f, 1.0f);       // tangent space (0.5, -0.5, 1.0)
    const Vec expected = normalized(Vec{0.5f, 0.5f, 1.0f});
    const Rgba pixel = draw();
    EXPECT_NEAR(pixel.r, expected.x, 1e-5f);
    EXPECT_NEAR(pixel.g, expected.y, 1e-5f);
    EXPECT_NEAR(pixel.b, expected.z, 1e-5f);
}
