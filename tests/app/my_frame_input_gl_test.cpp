// What the user's input does to the demonstration's state: camera, zoom, keys, close, resize.
#include <GL/glew.h>

#include <utility>
#include <vector>

#include "app/my_frame.hpp"
#include "demo_frame_fixture.hpp"
#include "graphics/framebuffers/attachment_renderbuffer_base.hpp"
#include "graphics/framebuffers/fbo_2d.hpp"
#include "kinematics/effector.hpp"
#include "math/vector.hpp"

namespace {

using Sarn::MessageKind;

using MyFrameInputTest = DemoFrameTest;

TEST_F(MyFrameInputTest, CameraStartsAtAzimuthAndElevationTwentyAtDistanceSix) {
    const Vec3f position = frame->get_camera_position();
    EXPECT_NEAR(position[0], 5.298f, 1e-3f);
    EXPECT_NEAR(position[1], 2.052f, 1e-3f);
    EXPECT_NEAR(position[2], 1.928f, 1e-3f);
}

TEST_F(MyFrameInputTest, RightDragOrbitsOneDegreePerPixelOnlyWhileTheButtonIsHeld) {
    send(MessageKind::MouseMove, 100, 100);  // moving without a button does nothing
    EXPECT_FLOAT_EQ(App::camera_angles[0], 20.0f);
    EXPECT_FLOAT_EQ(App::camera_angles[1], 20.0f);

    send(MessageKind::RightDown);
    send(MessageKind::MouseMove, 110, 95);
    EXPECT_FLOAT_EQ(App::camera_angles[0], 30.0f);
    EXPECT_FLOAT_EQ(App::camera_angles[1], 15.0f);

    send(MessageKind::RightUp);
    send(MessageKind::MouseMove, 300, 300);
    EXPECT_FLOAT_EQ(App::camera_angles[0], 30.0f);
    EXPECT_FLOAT_EQ(App::camera_angles[1], 15.0f);
}

TEST_F(MyFrameInputTest, EachWheelNotchScalesTheDistance) {
    struct Case {
        int wheel;
        float factor;
    };
    // +120 is a notch away from the user (zoom in), -120 toward the user (zoom out).
    for (const Case c : {Case{120, 0.9f}, Case{-120, 1.1111112f}}) {
        App::camera_distance = 6.0f;
        send_wheel(c.wheel);
        EXPECT_FLOAT_EQ(App::camera_distance, 6.0f * c.factor) << "wheel " << c.wheel;
        send_wheel(c.wheel);
        EXPECT_FLOAT_EQ(App::camera_distance, 6.0f * c.factor * c.factor) << "wheel " << c.wheel;
    }
    send(MessageKind::MouseMove, 50, 60);  // other events leave the distance alone
    EXPECT_FLOAT_EQ(App::camera_distance, 6.0f * 1.1111112f * 1.1111112f);
}

// The distance stops at 0.5 going in and at 90 going out, and one notch leaves either end by
// the usual factor.
TEST_F(MyFrameInputTest, TheZoomStopsAtHalfAUnitAndAtNinetyUnits) {
    struct Case {
        int wheel;
        float end, back_factor;
    };
    for (const Case c : {Case{120, 0.5f, 1.1111112f}, Case{-120, 90.0f, 0.9f}}) {
        App::camera_distance = 6.0f;
        for (int notch = 0; notch < 1000; ++notch) send_wheel(c.wheel);
        EXPECT_EQ(App::camera_distance, c.end) << "wheel " << c.wheel;
        send_wheel(-c.wheel);
        EXPECT_FLOAT_EQ(App::camera_distance, c.end * c.back_factor) << "wheel " << c.wheel;
    }
}

TEST_F(MyFrameInputTest, EscapeAndTheCloseButtonEndTheLoopAndOtherKeysDoNot) {
    send_key(MessageKind::KeyDown, 'A');
    send_key(MessageKind::KeyDown, App::KEY_SHIFT);
    EXPECT_TRUE(App::running);

    send_key(MessageKind::KeyDown, App::KEY_ESCAPE);
    EXPECT_FALSE(App::running);

    App::running = true;
    send(MessageKind::Close);
    EXPECT_FALSE(App::running);
    EXPECT_NE(frame->native_window, nullptr);  // the window stays until teardown
}

TEST_F(MyFrameInputTest, SRunsOneExtraSolverStepWhileTheEffectorIsAwayFromItsGoal) {
    for (int i = 0; i < 200; ++i) App::step_solver();
    const Vec3f rested = App::effector->get_position();
    send_key(MessageKind::KeyDown, App::KEY_S);
    EXPECT_EQ(App::effector->get_position(), rested) << "a step at the goal changes nothing";

    goal() = Vec3f(-1.0f, 1.0f, 1.0f);
    const float before = length(App::effector->get_position() - goal());
    send_key(MessageKind::KeyDown, App::KEY_S);
    const float after = length(App::effector->get_position() - goal());
    EXPECT_LT(after, before * 0.5f);
}

TEST_F(MyFrameInputTest, ResizeRebuildsTheFramebufferAtTheNewSize) {
    frame->set_size(800, 600);
    ASSERT_TRUE(pump_until([&] { return App::window_width == 800 && App::window_height == 600; }))
        << "no resize event arrived";
    EXPECT_EQ(frame->size.width, 800);
    EXPECT_EQ(frame->size.height, 600);
    iterate();
    ASSERT_NE(frame->fbo, nullptr);

    // Ask GL, not our bookkeeping, how large the storage behind the drawn image is.
    const Orvel::FBO::FBOBase* multisampled = frame->fbo;
    const Orvel::FBO::FBOBase* resolved = frame->fbo->resolve_twin.get();
    for (const Orvel::FBO::FBOBase* fbo : {multisampled, resolved}) {
        ASSERT_NE(fbo, nullptr);
        const auto* color = dynamic_cast<const Orvel::FBO::AttachmentRenderbufferBase*>(fbo->attachments.at(1).get());
        ASSERT_NE(color, nullptr);
        GLint width = 0;
        GLint height = 0;
        glBindRenderbuffer(GL_RENDERBUFFER, color->renderbuffer);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        EXPECT_EQ(width, 800);
        EXPECT_EQ(height, 600);
    }
}

// Records the size of every multisampled storage GL is asked for, through GLEW's entry point.
class StorageRecorder {
public:
    StorageRecorder() : real_(glRenderbufferStorageMultisample) {
        real = real_;
        sizes().clear();
        glRenderbufferStorageMultisample = &record;
    }
    ~StorageRecorder() { glRenderbufferStorageMultisample = real_; }
    static std::vector<std::pair<int, int>>& sizes() {
        static std::vector<std::pair<int, int>> recorded;
        return recorded;
    }

private:
    static void GLAPIENTRY record(GLenum target, GLsizei samples, GLenum format, GLsizei width, GLsizei height) {
        sizes().emplace_back(width, height);
        real(target, samples, format, width, height);
    }
    static inline PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC real = nullptr;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC real_;
};

// Dragging the window's border sends many sizes between two frames. Each new framebuffer
// costs the software renderer a first touch of every page (a second or more at 3000 x 2500),
// so only the size in force when the frame draws gets one; the picture is drawn at that size.
TEST_F(MyFrameInputTest, ABurstOfResizesBuildsOneFramebufferAtTheLastSize) {
    using Sizes = std::vector<std::pair<int, int>>;
    struct Case {
        const char* what;
        Sizes burst;
        Sizes built;  // colour, then depth
    };
    const Case cases[] = {
        {"a burst", {{800, 600}, {640, 480}, {900, 700}}, {{900, 700}, {900, 700}}},
        {"back to the size it has", {{500, 400}, {900, 700}}, {}},
        {"minimised between sizes", {{0, 0}, {300, 200}}, {{300, 200}, {300, 200}}},
    };
    for (const Case& c : cases) {
        StorageRecorder recorder;
        for (const auto& [width, height] : c.burst)
            send_size(width, height, width == 0 ? Sarn::SizeKind::MINIMIZED : Sarn::SizeKind::RESTORED);
        EXPECT_TRUE(StorageRecorder::sizes().empty()) << c.what << ": built before the frame";
        iterate();
        EXPECT_EQ(StorageRecorder::sizes(), c.built) << c.what;

        // Read back: the scene reaches the right quarter of the window at its new size.
        const std::vector<unsigned char> pixels = read_window();
        const int width = frame->size.width;
        const int height = frame->size.height;
        ASSERT_EQ(width, c.burst.back().first);
        int lit = 0;
        for (int y = 0; y < height; ++y)
            for (int x = width * 3 / 4; x < width; ++x) lit += pixels[(static_cast<size_t>(y) * width + x) * 4 + 1] > 0;
        EXPECT_GT(lit, 0) << c.what << ": nothing drawn in the right quarter";
    }
}

}  // namespace
