#pragma once

#include <vector>

#include <Eigen/Geometry>

#include "math/matrix.hpp"

namespace App::Lab {

// What the window shows of the world: the projection times the view, the window's size and
// the eye. Screen points are window pixels with the pointer's top-left origin.
struct ScreenView {
    Eigen::Matrix4d view_projection = Eigen::Matrix4d::Identity();
    int width = 1;
    int height = 1;
    Eigen::Vector3d eye = Eigen::Vector3d::Zero();

    // The frame's own matrices (single precision, as the graphics layer builds them).
    static ScreenView from(const Mat4x4f& projection, const Mat4x4f& view, int width, int height, const Vec3f& eye);
    // Where `world` appears; false when it lies on or behind the eye's plane.
    bool project(const Eigen::Vector3d& world, Eigen::Vector2d& screen) const;
};

// A pose goal's handle: three axes at the goal's position (the goal's orientation's columns)
// and a ring of `radius` about each, in the plane the axis stands on.
struct GoalHandle {
    Eigen::Vector3d centre = Eigen::Vector3d::Zero();
    Eigen::Matrix3d axes = Eigen::Matrix3d::Identity();
    double radius = 1.0;
};

// The handle's size: a fixed share of the eye's distance, so it looks the same size however far.
double handle_radius(const Eigen::Vector3d& centre, const Eigen::Vector3d& eye);

// Points on ring `axis` (0 X, 1 Y, 2 Z), RING_SEGMENTS of them around it, first not repeated.
constexpr int RING_SEGMENTS = 64;
std::vector<Eigen::Vector3d> ring_points(const GoalHandle& handle, int axis);

// The ring whose drawn line passes within `tolerance` pixels of `pointer`, the nearest if
// several do, or -1. Segments with an end behind the eye are not on screen and never hit.
int ring_under_pointer(const GoalHandle& handle, const ScreenView& view, const Eigen::Vector2d& pointer,
                       double tolerance);
constexpr double RING_HIT_PIXELS = 6.0;

// The angle from `from` to `to` about `centre` on screen, counter-clockwise as the user sees
// it positive, in (-pi, pi].
double swept_angle(const Eigen::Vector2d& centre, const Eigen::Vector2d& from, const Eigen::Vector2d& to);

// Turning a ring: the pointer's sweep around the ring's projected centre turns the goal about
// the ring's axis by the same angle, counter-clockwise on screen being a positive turn when the
// axis points toward the eye (the right-hand rule seen from its tip) and a negative one when
// it points away. Sweeps add up move by move, so turning past half a turn keeps going.
class RingDrag {
public:
    // Starts on ring `axis` of `handle` with the goal's orientation `start` and the pointer at
    // `pointer`.
    RingDrag(const GoalHandle& handle, int axis, const Eigen::Quaterniond& start, const ScreenView& view,
             const Eigen::Vector2d& pointer);

    // The goal's orientation with the pointer now at `pointer`.
    Eigen::Quaterniond move(const Eigen::Vector2d& pointer);

    int axis() const { return axis_; }
    // The whole turn so far, radians about the ring's axis.
    double turned() const { return turned_; }

private:
    int axis_;
    Eigen::Vector3d world_axis_;
    Eigen::Quaterniond start_;
    Eigen::Vector2d centre_;
    Eigen::Vector2d last_;
    double sign_;
    double turned_ = 0.0;
};

}  // namespace App::Lab
