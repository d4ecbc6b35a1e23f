// The goal's rings on screen against a camera written out here from its basis vectors: which
// ring the pointer is on, and how a drag around one turns the goal. The turn's oracle is the
// world: a drag from where ring point A shows to where ring point B shows turns A onto B when
// the ring faces the eye (the sweep on screen then equals the turn in the world).
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/lab/goal_rings.hpp"

namespace {

using App::Lab::GoalHandle;
using App::Lab::RingDrag;
using App::Lab::ScreenView;
using Eigen::Vector2d;
using Eigen::Vector3d;

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;

// A pinhole camera at `eye` looking at `target`, 45 degrees vertical field of view: the matrix
// the window would use, and its own projection from the basis vectors.
struct Camera {
    Camera(Vector3d eye, Vector3d target, Vector3d up_hint) : eye(eye) {
        forward = (target - eye).normalized();
        right = forward.cross(up_hint).normalized();
        up = right.cross(forward);
    }

    ScreenView view() const {
        const double near = 0.1, far = 100.0;
        Eigen::Matrix4d v = Eigen::Matrix4d::Identity();
        v.row(0) << right.transpose(), -right.dot(eye);
        v.row(1) << up.transpose(), -up.dot(eye);
        v.row(2) << -forward.transpose(), forward.dot(eye);
        Eigen::Matrix4d p = Eigen::Matrix4d::Zero();
        p(0, 0) = 1.0 / (tan_half * aspect);
        p(1, 1) = 1.0 / tan_half;
        p(2, 2) = (far + near) / (near - far);
        p(2, 3) = 2.0 * far * near / (near - far);
        p(3, 2) = -1.0;
        ScreenView out;
        out.view_projection = p * v;
        out.width = WIDTH;
        out.height = HEIGHT;
        out.eye = eye;
        return out;
    }

    // Window pixel (top-left origin) where `p` appears.
    Vector2d pixel(const Vector3d& p) const {
        const Vector3d d = p - eye;
        const double depth = d.dot(forward);
        const double x = d.dot(right) / (depth * tan_half * aspect);
        const double y = d.dot(up) / (depth * tan_half);
        return {(x + 1.0) * 0.5 * WIDTH, (1.0 - y) * 0.5 * HEIGHT};
    }

    Vector3d eye, forward, right, up;
    double tan_half = std::tan(22.5 * M_PI / 180.0);
    double aspect = static_cast<double>(WIDTH) / HEIGHT;
};

// A handle at the origin with radius 0.5, seen from 5 units up its Z axis.
const Camera FRONT({0, 0, 5}, {0, 0, 0}, {0, 1, 0});
GoalHandle unit_handle() {
    GoalHandle handle;
    handle.radius = 0.5;
    return handle;
}

// The point of ring Z at `degrees` from the X axis.
Vector3d on_ring_z(double degrees) {
    const double a = degrees * M_PI / 180.0;
    return 0.5 * Vector3d(std::cos(a), std::sin(a), 0.0);
}

struct HitCase {
    const char* name;
    Vector2d pointer;
    int ring;  // -1: none
};

std::vector<HitCase> hit_cases() {
    const Vector2d centre = FRONT.pixel({0, 0, 0});
    const Vector2d on_z = FRONT.pixel(on_ring_z(45));
    const Vector2d outward = (on_z - centre).normalized();
    return {
        {"OnRingZ", on_z, 2},
        {"NearRingZ", on_z + 4.0 * outward, 2},
        {"OffEveryRing", on_z + 12.0 * outward, -1},
        // Ring X stands edge-on: a vertical line through the centre; ring Y a horizontal one.
        {"OnRingXEdgeOn", FRONT.pixel({0, 0.25, 0}), 0},
        {"OnRingYEdgeOn", FRONT.pixel({-0.25, 0, 0}), 1},
        {"FarAway", {10, 10}, -1},
    };
}

class RingHitTest : public testing::TestWithParam<HitCase> {};

TEST_P(RingHitTest, FindsTheRingUnderThePointer) {
    EXPECT_EQ(App::Lab::ring_under_pointer(unit_handle(), FRONT.view(), GetParam().pointer, App::Lab::RING_HIT_PIXELS),
              GetParam().ring);
}

INSTANTIATE_TEST_SUITE_P(Pointers, RingHitTest, testing::ValuesIn(hit_cases()),
                         [](const testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

TEST(RingHitTest, RingBehindTheEyeIsNeverHit) {
    // The eye inside ring Z, looking along +Y, off every ring's plane: ring Z's point (0,-10,0)
    // lies behind it. Projected regardless, it would land in the upper right, where no ring is.
    GoalHandle handle = unit_handle();
    handle.radius = 10.0;
    const Camera inside({1, -3, 1}, {1, 10, 1}, {0, 0, 1});
    const Vector2d mirrored = inside.pixel({0, -10, 0});
    ASSERT_GT(mirrored.x(), WIDTH / 2);
    ASSERT_LT(mirrored.y(), HEIGHT / 2);
    EXPECT_EQ(App::Lab::ring_under_pointer(handle, inside.view(), mirrored, App::Lab::RING_HIT_PIXELS), -1);
}

struct TurnCase {
    const char* name;
    Camera camera;
    Eigen::Quaterniond goal;  // the goal's orientation
    int axis;                 // the ring dragged
    std::vector<double> path; // ring angles (degrees, about the ring's axis) the pointer visits
    double turn;              // the whole turn expected, degrees
};

std::vector<TurnCase> turn_cases() {
    const Eigen::Quaterniond identity = Eigen::Quaterniond::Identity();
    // The goal turned so that its own Z axis points along world -Y: the ring is about that.
    const Eigen::Quaterniond tipped(Eigen::AngleAxisd(M_PI / 2, Vector3d::UnitX()));
    return {
        // Paths start off the axes, where the edge-on rings cross the one dragged.
        {"QuarterTurnFacingTheEye", FRONT, identity, 2, {30, 120}, 90},
        {"BackwardsFacingTheEye", FRONT, identity, 2, {30, -30}, -60},
        {"QuarterTurnSeenFromBehind", Camera({0, 0, -5}, {0, 0, 0}, {0, 1, 0}), identity, 2, {30, 120}, 90},
        {"PastHalfATurnKeepsGoing", FRONT, identity, 2, {30, 120, 210, 300, 390, 480}, 450},
        {"AboutTheGoalsOwnAxis", Camera({0, -5, 0}, {0, 0, 0}, {0, 0, 1}), tipped, 2, {30, 150}, 120},
        {"RingXFromTheSide", Camera({5, 0, 0}, {0, 0, 0}, {0, 1, 0}), identity, 0, {30, 100}, 70},
    };
}

void PrintTo(const TurnCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(const HitCase& c, std::ostream* out) { *out << c.name; }

class RingTurnTest : public testing::TestWithParam<TurnCase> {};

// The ring's point at `degrees` about its axis, measured from the next axis.
Vector3d ring_point(const GoalHandle& handle, int axis, double degrees) {
    const double a = degrees * M_PI / 180.0;
    return handle.centre +
           handle.radius * (std::cos(a) * handle.axes.col((axis + 1) % 3) + std::sin(a) * handle.axes.col((axis + 2) % 3));
}

TEST_P(RingTurnTest, TurnsTheGoalWithThePointer) {
    const TurnCase& c = GetParam();
    GoalHandle handle = unit_handle();
    handle.axes = c.goal.toRotationMatrix();
    const ScreenView view = c.camera.view();

    const Vector2d start = c.camera.pixel(ring_point(handle, c.axis, c.path.front()));
    ASSERT_EQ(App::Lab::ring_under_pointer(handle, view, start, App::Lab::RING_HIT_PIXELS), c.axis);
    RingDrag drag(handle, c.axis, c.goal, view, start);
    Eigen::Quaterniond turned = c.goal;
    for (std::size_t i = 1; i < c.path.size(); ++i) turned = drag.move(c.camera.pixel(ring_point(handle, c.axis, c.path[i])));

    EXPECT_NEAR(drag.turned() * 180.0 / M_PI, c.turn, 1e-6);
    // The ring point first under the pointer is now where the last one was.
    const Vector3d first = ring_point(handle, c.axis, c.path.front()) - handle.centre;
    const Vector3d last = ring_point(handle, c.axis, c.path.back()) - handle.centre;
    const Vector3d moved = turned * c.goal.inverse() * first;
    EXPECT_LT((moved - last).norm(), 1e-9) << moved.transpose() << " vs " << last.transpose();
    // The ring's own axis stays where it was.
    const Vector3d axis = handle.axes.col(c.axis);
    EXPECT_LT((turned.toRotationMatrix().col(c.axis) - axis).norm(), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Drags, RingTurnTest, testing::ValuesIn(turn_cases()),
                         [](const testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

}  // namespace
