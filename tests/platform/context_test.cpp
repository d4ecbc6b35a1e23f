#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "platform/context.hpp"
#include "platform/frame_base.hpp"
#include "platform/native_window.hpp"
#include "support/check_recorder.hpp"
#include "support/display.hpp"

using Sarn::Context;

namespace {

// The driver's own numbers, read without the parser under test.
void driver_version(GLenum name, int& major, int& minor) {
    const char* text = reinterpret_cast<const char*>(glGetString(name));
    ASSERT_NE(text, nullptr);
    while (*text != '\0' && (*text < '0' || *text > '9')) ++text;
    ASSERT_EQ(std::sscanf(text, "%d.%d", &major, &minor), 2) << text;
}

}  // namespace

class ContextTest : public CheckedTest {};

TEST_F(ContextTest, CoreProfileRecordsTheDriversVersions) {
    IKDEMO_NEED_DISPLAY();
    Sarn::init();
    {
        Context context(4, 0, false);
        EXPECT_TRUE(checks().empty()) << checks().front();
        ASSERT_NE(context.gl_context, nullptr);
        EXPECT_EQ(context.current_window, context.hidden_window);
        EXPECT_EQ(context.current_frame, nullptr);

        int major = 0, minor = 0;
        driver_version(GL_VERSION, major, minor);
        EXPECT_EQ(context.gl_major, major);
        EXPECT_EQ(context.gl_minor, minor);
        driver_version(GL_SHADING_LANGUAGE_VERSION, major, minor);
        EXPECT_EQ(context.glsl_major, major);
        EXPECT_EQ(context.glsl_minor, minor);
        // Integer queries agree and prove the profile and version asked for.
        GLint gl_major = 0, gl_minor = 0, profile = 0, flags = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &gl_major);
        glGetIntegerv(GL_MINOR_VERSION, &gl_minor);
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
        glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
        EXPECT_EQ(context.gl_major, gl_major);
        EXPECT_EQ(context.gl_minor, gl_minor);
        EXPECT_GE(gl_major * 10 + gl_minor, 40);
        EXPECT_NE(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0);
        EXPECT_EQ(flags & GL_CONTEXT_FLAG_DEBUG_BIT, 0);

        // GLEW loaded core entry points for it: a vertex array object works.
        GLuint vertex_array = 0;
        glGenVertexArrays(1, &vertex_array);
        EXPECT_NE(vertex_array, 0u);
        glDeleteVertexArrays(1, &vertex_array);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        EXPECT_EQ(context.hidden_window->class_name, "window" + std::to_string(Sarn::NativeWindow::counter - 1));
        context.set_vsync(false);
        context.set_vsync(true);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    Sarn::deinit();
}

TEST_F(ContextTest, MakeCurrentBookkeeping) {
    IKDEMO_NEED_DISPLAY();
    Sarn::init();
    {
        Context context(3, 3, false);
        Sarn::Frame::FrameBase frame(nullptr, Sarn::Flags::STYLE_BORDER | Sarn::Flags::STYLE_TITLED,
                                     Sarn::Flags::BUTTON_CLOSE);
        context.make_current(&frame);
        EXPECT_EQ(context.current_frame, &frame);
        EXPECT_EQ(context.current_window, frame.native_window);
        context.make_current(&frame);  // already there: nothing changes
        EXPECT_EQ(context.current_window, frame.native_window);

        // Drawing into the frame and presenting works on it.
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        frame.update(true);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        context.make_current(static_cast<Sarn::Frame::FrameBase*>(nullptr));
        EXPECT_EQ(context.current_frame, nullptr);
        EXPECT_EQ(context.current_window, nullptr);

        context.make_current(&frame);
        EXPECT_EQ(context.current_frame, &frame);
    }
    Sarn::deinit();
}

TEST_F(ContextTest, DestroyingTheCurrentFrameMovesTheContextToItsHiddenWindow) {
    IKDEMO_NEED_DISPLAY();
    Sarn::init();
    {
        Context context(3, 3, false);
        auto* frame = new Sarn::Frame::FrameBase(nullptr, Sarn::Flags::STYLE_BORDER, Sarn::Flags::BUTTON_NONE);
        context.make_current(frame);
        delete frame;
        EXPECT_EQ(context.current_window, nullptr);
        EXPECT_EQ(context.current_frame, nullptr);
        // GL objects can still be released after the frame is gone.
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glDeleteBuffers(1, &buffer);
        glFinish();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    Sarn::deinit();
}

// The debug tests end the program on purpose: each runs in a child process.
class ContextDeathTest : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ContextDeathTest, DebugContextPrintsNotificationsAndEndsOnAnError) {
    IKDEMO_NEED_DISPLAY();
    EXPECT_EXIT(
        {
            Sarn::init();
            Context context(4, 3, true);
            GLint flags = 0;
            glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
            if ((flags & GL_CONTEXT_FLAG_DEBUG_BIT) == 0) std::exit(3);
            // The lines go to stdout; the death test watches stderr, so send stdout there.
            std::fflush(stdout);
            dup2(2, 1);
            glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_MARKER, 7,
                                 GL_DEBUG_SEVERITY_NOTIFICATION, -1, "still running");
            std::fprintf(stderr, "after notification\n");
            glEnable(0xFFFF);  // GL_INVALID_ENUM: a high-severity API error
            std::fprintf(stderr, "not reached\n");
            std::exit(0);
        },
        testing::ExitedWithCode(EXIT_FAILURE),
        "Sarn context 0x[0-9A-F]+ received notification \\(command stream annotation\\) from a user: "
        "\"still running\"\n"
        "after notification\n"
        "Sarn context 0x[0-9A-F]+ received [a-z]+ severity issue \\(error\\) from OpenGL API: \"[^\n]*\"\n$");
}

// A display number can be taken by another server at any time; a name that is not a display
// number cannot, so no server answers it.
TEST_F(ContextDeathTest, NoDisplayIsOneClearLine) {
    EXPECT_EXIT(
        {
            setenv("DISPLAY", ":no-server", 1);
            Sarn::init();
            Context context(4, 0, false);
            std::exit(0);
        },
        testing::ExitedWithCode(EXIT_FAILURE), "^X11: cannot open display \":no-server\"[^\n]*\n$");
}

TEST_F(ContextDeathTest, UnavailableVersionIsOneClearLine) {
    IKDEMO_NEED_DISPLAY();
    // An X error raised by the driver must be caught, not end the program through Xlib.
    EXPECT_EXIT(
        {
            Sarn::init();
            Context context(9, 9, false);
            std::exit(0);
        },
        testing::ExitedWithCode(EXIT_FAILURE),
        "^GLX: display \"[^\"]+\" cannot create an OpenGL 9\\.9 core-profile context[^\n]*\n$");
}
