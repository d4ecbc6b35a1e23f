// Left-dragging moves the goal to the point under the cursor: on the ground, with Shift on the
// vertical plane through the goal that faces the camera, always inside [-10, 10]^3. Expected
// points come from an independent camera model, not from the graphics layer's unprojection.
#include <algorithm>
#include <cmath>

#include "demo_frame_fixture.hpp"
#include "graphics/framebuffers/fbo_2d.hpp"
#include "orbit_camera_model.hpp"

namespace {

using Sarn::MessageKind;

class MyFramePickingTest : public DemoFrameTest {
protected:
    OrbitCameraModel camera() const {
        return OrbitCameraModel(App::camera_angles[0], App::camera_angles[1], App::camera_distance,
                                frame->size.width, frame->size.height);
    }

    // Puts the cursor on the pixel where `p` appears and returns that pixel (bottom-left origin).
    void point_at(V3 p, int& px, int& py) {
        double wx = 0;
        double wy = 0;
        camera().project(p, wx, wy);
        px = static_cast<int>(std::floor(wx));
        py = static_cast<int>(std::floor(wy));
        EXPECT_TRUE(px >= 0 && py >= 0 && px < frame->size.width && py < frame->size.height)
            << "the test's target point is off screen";
        send(MessageKind::MouseMove, px, frame->size.height - 1 - py);
    }

    void expect_goal_near(V3 expected, double tolerance, const char* what) {
        EXPECT_NEAR(goal()[0], expected.x, tolerance) << what;
        EXPECT_NEAR(goal()[1], expected.y, tolerance) << what;
        EXPECT_NEAR(goal()[2], expected.z, tolerance) << what;
    }
};

TEST_F(MyFramePickingTest, LeftDragPutsTheGoalOnTheGroundUnderTheCursor) {
    const V3 targets[] = {{2.0, 0.0, -1.0}, {-3.0, 0.0, 2.5}, {0.4, 0.0, 0.7}, {-4.5, 0.0, -4.5}};
    send(MessageKind::LeftDown);
    for (const V3 target : targets) {
        int px = 0;
        int py = 0;
        point_at(target, px, py);
        iterate();
        const V3 expected = camera().hit(px + 0.5, py + 0.5, V3{0, 0, 0}, V3{0, 1, 0});
        expect_goal_near(expected, 2e-3, "ground point");
        EXPECT_NEAR(goal()[1], 0.0f, 1e-3f);
    }

    // Released, the cursor no longer moves the goal.
    const Vec3f held = goal();
    send(MessageKind::LeftUp);
    int px = 0;
    int py = 0;
    point_at(V3{-1.0, 0.0, -1.0}, px, py);
    iterate();
    EXPECT_EQ(goal(), held);
}

// A click whose press, motion and release all arrive between two frames (a quick click, a
// touchpad tap) still picks, once, at the press position.
TEST_F(MyFramePickingTest, AClickWithinOneFramePicksOnceAtThePressPosition) {
    int px = 0;
    int py = 0;
    point_at(V3{-2.0, 0.0, 1.0}, px, py);
    send(MessageKind::LeftDown);
    send(MessageKind::MouseMove, px + 40, frame->size.height - 1 - py + 30);
    send(MessageKind::LeftUp);
    iterate();
    const V3 expected = camera().hit(px + 0.5, py + 0.5, V3{0, 0, 0}, V3{0, 1, 0});
    expect_goal_near(expected, 2e-3, "press position");

    // Picked once: the next frames leave the goal alone.
    const Vec3f picked = goal();
    point_at(V3{1.0, 0.0, -2.0}, px, py);
    iterate();
    iterate();
    EXPECT_EQ(goal(), picked);
}

TEST_F(MyFramePickingTest, ShiftDragKeepsTheGoalOnTheVerticalPlaneFacingTheCamera) {
    const V3 ground{1.5, 0.0, 1.5};  // the goal's ground position at start
    const Vec3f eye = frame->get_camera_position();
    const V3 normal = unit(V3{eye[0], 0.0, eye[2]});
    const V3 along = cross(V3{0, 1, 0}, normal);  // horizontal, within the plane

    send_key(MessageKind::KeyDown, App::KEY_SHIFT);
    send(MessageKind::LeftDown);
    for (const V3 offset : {V3{0, 1.5, 0}, V3{0, 2.0, 0}, 1.0 * along + V3{0, 0.5, 0}, V3{0, 1.8, 0} - 1.0 * along}) {
        int px = 0;
        int py = 0;
        point_at(ground + offset, px, py);
        iterate();
        const V3 expected = camera().hit(px + 0.5, py + 0.5, ground, normal);
        expect_goal_near(expected, 3e-3, "point on the vertical plane");
        const V3 g{goal()[0], goal()[1], goal()[2]};
        EXPECT_NEAR(dot(g - ground, normal), 0.0, 2e-3) << "the goal left the plane";
        EXPECT_GT(goal()[1], 0.2f) << "the goal should rise above the ground";
    }
}

TEST_F(MyFramePickingTest, DraggingOverTheSkyClampsTheGoalIntoTheCube) {
    send(MessageKind::LeftDown);
    for (const int x : {5, 512, 1018}) {
        send(MessageKind::MouseMove, x, 3);
        iterate();
        // The cursor misses the ground square, so the point lies on the far plane, 100 units
        // away and a little above the horizon.
        float largest = 0.0f;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(goal()[i], -10.0f);
            EXPECT_LE(goal()[i], 10.0f);
            largest = std::max(largest, std::fabs(goal()[i]));
        }
        EXPECT_FLOAT_EQ(largest, 10.0f) << "cursor at x = " << x;
        EXPECT_GT(goal()[1], 2.0f) << "cursor at x = " << x;
    }
}

// While a button is held the window system keeps reporting the pointer beyond the window; the
// goal then follows the nearest pixel on the window's edge.
TEST_F(MyFramePickingTest, ACursorBeyondTheWindowPicksAtTheNearestEdgePixel) {
    struct Case {
        int outside_x, outside_y, edge_x, edge_y;
    };
    send(MessageKind::LeftDown);
    for (const Case c : {Case{-40, 600, 0, 600}, Case{300, 900, 300, 767}, Case{1200, 700, 1023, 700}}) {
        send(MessageKind::MouseMove, c.edge_x, c.edge_y);
        iterate();
        const Vec3f at_edge = goal();
        goal() = Vec3f(1.5f, 0.0f, 1.5f);
        send(MessageKind::MouseMove, c.outside_x, c.outside_y);
        iterate();
        EXPECT_EQ(goal(), at_edge) << "cursor at (" << c.outside_x << ", " << c.outside_y << ")";
    }
}

// Minimised, the window has no pixels to draw or pick from; the goal must not turn into NaN
// or jump, and picking works again once the window is restored.
TEST_F(MyFramePickingTest, AMinimisedWindowNeitherDrawsNorMovesTheGoal) {
    send(MessageKind::MouseMove, 600, 500);
    send(MessageKind::LeftDown);
    send_size(0, 0, Sarn::SizeKind::MINIMIZED);
    EXPECT_EQ(App::window_width, 0);
    EXPECT_EQ(frame->fbo->size[0], 1024) << "an empty framebuffer would be incomplete";
    const Vec3f before = goal();
    iterate();
    EXPECT_EQ(goal(), before);

    send_size(1024, 768, Sarn::SizeKind::RESTORED);
    iterate();
    EXPECT_NEAR(goal()[1], 0.0f, 1e-3f) << "picking on the ground again";
    EXPECT_NE(goal(), before);
}

}  // namespace
