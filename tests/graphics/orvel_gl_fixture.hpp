#pragma once

#include <GL/glew.h>

#include <array>
#include <memory>

#include "graphics/graphics.hpp"
#include "support/check_recorder.hpp"
#include "support/gl_context_fixture.hpp"

// The graphics library started once on the shared test context and stopped before the
// context goes (environments tear down in reverse order of registration).
class OrvelEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        if (!started) return;
        Orvel::deinit();
        started = false;
    }
    static inline bool started = false;
};

inline ::testing::Environment* const orvel_environment = ::testing::AddGlobalTestEnvironment(new OrvelEnvironment);

using Pixel = std::array<int, 4>;

// A GL test with the library started, failed checks recorded, the window's framebuffer
// bound and no program current at the start.
class OrvelGLTest : public GLContextTest {
protected:
    void SetUp() override {
        GLContextTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!OrvelEnvironment::started) {
            Orvel::init();
            OrvelEnvironment::started = true;
        }
        Orvel::FBO::bind_write(nullptr);
        Orvel::FBO::bind_read(nullptr);
        Orvel::Shading::ShaderProgram::use(nullptr);
        CheckRecorder::clear();
    }
    // Skipped tests have no context: nothing to put back.
    void TearDown() override {
        if (gl_context() == nullptr) return;
        Orvel::Shading::ShaderProgram::use(nullptr);
        Orvel::FBO::bind_write(nullptr);
        Orvel::FBO::bind_read(nullptr);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    const std::vector<std::string>& checks() const { return CheckRecorder::messages(); }

    CheckRecorder recorder_;

    // The demo's basic program: standard vertex stage, fragment colour from the vertex colour.
    std::unique_ptr<Orvel::Shading::ShaderProgram> make_color_program() {
        auto program = std::make_unique<Orvel::Shading::ShaderProgram>();
        program->add_vertex_shader(new Orvel::Shading::ShaderVertex(gl_context(), "", "", ""));
        program->add_fragment_shader(new Orvel::Shading::ShaderFragment(gl_context(), "\tCOLOR(0) = color;\n"));
        program->build();
        return program;
    }

    // A single-sampled colour target (RGBA8 at index 0, optional 32-bit depth), bound for
    // drawing and reading, cleared to black and depth 1, with its whole area as the viewport.
    std::unique_ptr<Orvel::FBO::FBO2D> make_target(int width, int height, bool depth) {
        auto target = std::make_unique<Orvel::FBO::FBO2D>(Vec2i(width, height), 1);
        EXPECT_TRUE(target->attach_color_renderbuffer(8, 0));
        if (depth) {
            EXPECT_TRUE(target->attach_depth_renderbuffer(32));
        }
        Orvel::FBO::bind_write_all(target.get());
        Orvel::FBO::bind_read(target.get(), 0);
        Orvel::Matrices::Projection3D(Vec4i(0, 0, width, height), 45.0f, 0.1f, 100.0f).set_viewport();
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return target;
    }

    // RGBA of one pixel of the framebuffer bound for reading, 0 to 255.
    static Pixel read_pixel(int x, int y) {
        unsigned char rgba[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    static GLint get_integer(GLenum name) {
        GLint value = -1;
        glGetIntegerv(name, &value);
        return value;
    }
};
