// A pose goal's rings on screen: where they are drawn, which one the pointer is on, and the
// turn a drag around one gives.
#include "app/lab/goal_rings.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace App::Lab {

namespace {

// The ring's size as a share of the eye's distance: about a quarter of the window's half
// height under a 45 degree field of view.
constexpr double HANDLE_SHARE = 0.1;

Eigen::Matrix4d to_eigen(const Mat4x4f& m) {
    Eigen::Matrix4d out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out(r, c) = m(r, c);
    return out;
}

// The distance from `p` to the segment from `a` to `b`.
double distance_to_segment(const Eigen::Vector2d& p, const Eigen::Vector2d& a, const Eigen::Vector2d& b) {
    const Eigen::Vector2d ab = b - a;
    const double length2 = ab.squaredNorm();
    const double t = length2 > 0.0 ? std::clamp((p - a).dot(ab) / length2, 0.0, 1.0) : 0.0;
    return (a + t * ab - p).norm();
}

}  // namespace

ScreenView ScreenView::from(const Mat4x4f& projection, const Mat4x4f& view, int width, int height, const Vec3f& eye) {
    ScreenView out;
    out.view_projection = to_eigen(projection) * to_eigen(view);
    out.width = width;
    out.height = height;
    out.eye = Eigen::Vector3d(eye[0], eye[1], eye[2]);
    return out;
}

bool ScreenView::project(const Eigen::Vector3d& world, Eigen::Vector2d& screen) const {
    const Eigen::Vector4d clip = view_projection * world.homogeneous();
    if (!(clip.w() > 0.0)) return false;
    const double x = clip.x() / clip.w();
    const double y = clip.y() / clip.w();
    screen = Eigen::Vector2d((x + 1.0) * 0.5 * width, (1.0 - y) * 0.5 * height);
    return std::isfinite(screen.x()) && std::isfinite(screen.y());
}

double handle_radius(const Eigen::Vector3d& centre, const Eigen::Vector3d& eye) { return HANDLE_SHARE * (centre - eye).norm(); }

std::vector<Eigen::Vector3d> ring_points(const GoalHandle& handle, int axis) {
    // The ring lies in the plane of the other two axes.
    const Eigen::Vector3d u = handle.axes.col((axis + 1) % 3);
    const Eigen::Vector3d v = handle.axes.col((axis + 2) % 3);
    std::vector<Eigen::Vector3d> points;
    points.reserve(RING_SEGMENTS);
    for (int i = 0; i < RING_SEGMENTS; ++i) {
        const double a = 2.0 * M_PI * i / RING_SEGMENTS;
        points.push_back(handle.centre + handle.radius * (std::cos(a) * u + std::sin(a) * v));
    }
    return points;
}

int ring_under_pointer(const GoalHandle& handle, const ScreenView& view, const Eigen::Vector2d& pointer, double tolerance) {
    int best = -1;
    double best_distance = std::numeric_limits<double>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        const std::vector<Eigen::Vector3d> points = ring_points(handle, axis);
        for (std::size_t i = 0; i < points.size(); ++i) {
            Eigen::Vector2d a, b;
            if (!view.project(points[i], a) || !view.project(points[(i + 1) % points.size()], b)) continue;
            const double d = distance_to_segment(pointer, a, b);
            if (d <= tolerance && d < best_distance) {
                best = axis;
                best_distance = d;
            }
        }
    }
    return best;
}

// Screen y grows downward, so the user's counter-clockwise is clockwise in these numbers.
double swept_angle(const Eigen::Vector2d& centre, const Eigen::Vector2d& from, const Eigen::Vector2d& to) {
    const Eigen::Vector2d a = from - centre;
    const Eigen::Vector2d b = to - centre;
    if (a.squaredNorm() == 0.0 || b.squaredNorm() == 0.0) return 0.0;
    const double cross = a.x() * b.y() - a.y() * b.x();
    return -std::atan2(cross, a.dot(b));
}

RingDrag::RingDrag(const GoalHandle& handle, int axis, const Eigen::Quaterniond& start, const ScreenView& view,
                   const Eigen::Vector2d& pointer)
    : axis_(axis), world_axis_(handle.axes.col(axis).normalized()), start_(start.normalized()), last_(pointer) {
    if (!view.project(handle.centre, centre_)) centre_ = pointer;
    sign_ = world_axis_.dot(view.eye - handle.centre) >= 0.0 ? 1.0 : -1.0;
}

Eigen::Quaterniond RingDrag::move(const Eigen::Vector2d& pointer) {
    // On the centre itself the pointer has no direction; the sweep resumes once it leaves.
    if ((pointer - centre_).squaredNorm() >= 1.0) {
        turned_ += sign_ * swept_angle(centre_, last_, pointer);
        last_ = pointer;
    }
    // About the goal's own axis as it was when the drag began: the axis stays put while turning.
    return (Eigen::Quaterniond(Eigen::AngleAxisd(turned_, world_axis_)) * start_).normalized();
}

}  // namespace App::Lab
