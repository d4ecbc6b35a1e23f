#include "app/lab/robot_framing.hpp"

#include <algorithm>
#include <cmath>

namespace App::Lab {

namespace {

// The solids' radius against the robot's size, and its bounds for tiny and huge robots.
constexpr double LINK_RADIUS_PER_SIZE = 0.035;
constexpr double MIN_LINK_RADIUS = 0.002;
// Share of the narrower field of view the framed sphere fills.
constexpr double FILLED = 0.95;
// The zoom goes in until the sphere is this many radii wide on screen, and out to this many
// framing distances.
constexpr double CLOSEST_IN_RADII = 1.2;
constexpr double FARTHEST_IN_DISTANCES = 8.0;

}  // namespace

double robot_size(const Brakel::Robot::Model& model) {
    std::vector<double> path(model.links.size(), 0.0);
    double size = 0.0;
    for (const Brakel::Robot::Joint& joint : model.joints) {
        const double slide = joint.type == Brakel::Robot::JointType::Prismatic
                                 ? std::max(std::fabs(joint.lower), std::fabs(joint.upper))
                                 : 0.0;
        path[joint.child_link] = path[joint.parent_link] + joint.origin.translation().norm() + slide;
        size = std::max(size, path[joint.child_link]);
    }
    return size;
}

double link_radius(const Brakel::Robot::Model& model) {
    return std::max(MIN_LINK_RADIUS, LINK_RADIUS_PER_SIZE * robot_size(model));
}

std::vector<Eigen::Vector3d> robot_extent(const Scenes::RobotScene& robot, const std::vector<Eigen::Isometry3d>& link_world) {
    std::vector<Eigen::Vector3d> points;
    const double radius = link_radius(robot.model);
    for (const Eigen::Isometry3d& frame : link_world)
        for (int corner = 0; corner < 8; ++corner)
            points.push_back(frame.translation() + radius * Eigen::Vector3d(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1,
                                                                            corner & 4 ? 1 : -1));
    for (const Scenes::Visual& visual : robot.visuals) {
        Eigen::Vector3d low = Eigen::Vector3d::Zero();
        Eigen::Vector3d high = Eigen::Vector3d::Zero();
        switch (visual.shape) {
            case Scenes::VisualShape::Box: high = 0.5 * visual.size; break;
            case Scenes::VisualShape::Cylinder: high = Eigen::Vector3d(visual.size.x(), visual.size.y(), 0.5 * visual.size.z()); break;
            case Scenes::VisualShape::Sphere: high = visual.size; break;
            case Scenes::VisualShape::Mesh:
                if (visual.mesh == nullptr || visual.mesh->positions.empty()) continue;
                low = Eigen::Vector3d::Constant(HUGE_VAL);
                high = Eigen::Vector3d::Constant(-HUGE_VAL);
                for (const Vec3f& p : visual.mesh->positions)
                    for (int i = 0; i < 3; ++i) {
                        low[i] = std::min(low[i], static_cast<double>(p[i]));
                        high[i] = std::max(high[i], static_cast<double>(p[i]));
                    }
                break;
        }
        if (visual.shape != Scenes::VisualShape::Mesh) low = -high;
        const Eigen::Isometry3d placed = link_world.at(visual.link) * visual.origin;
        for (int corner = 0; corner < 8; ++corner)
            points.push_back(placed * Eigen::Vector3d(corner & 1 ? high.x() : low.x(), corner & 2 ? high.y() : low.y(),
                                                      corner & 4 ? high.z() : low.z()));
    }
    return points;
}

Sphere bounding_sphere(const std::vector<Eigen::Vector3d>& points, double margin) {
    Sphere sphere;
    if (points.empty()) return sphere;
    Eigen::Vector3d low = points[0];
    Eigen::Vector3d high = points[0];
    for (const Eigen::Vector3d& p : points) {
        low = low.cwiseMin(p);
        high = high.cwiseMax(p);
    }
    sphere.centre = 0.5 * (low + high);
    for (const Eigen::Vector3d& p : points) sphere.radius = std::max(sphere.radius, (p - sphere.centre).norm());
    sphere.radius += margin;
    return sphere;
}

CameraFraming frame_sphere(const Sphere& sphere, double vertical_fov_degrees, double aspect, double near_plane,
                           double far_plane) {
    const double half_vertical = 0.5 * vertical_fov_degrees * M_PI / 180.0;
    const double half_horizontal = std::atan(std::tan(half_vertical) * aspect);
    const double half = FILLED * std::min(half_vertical, half_horizontal);
    const double radius = std::max(sphere.radius, 1e-3);
    CameraFraming framing;
    framing.target = sphere.centre;
    framing.distance = radius / std::sin(half);
    framing.min_distance = std::max(CLOSEST_IN_RADII * radius, near_plane + radius);
    framing.max_distance = std::min(FARTHEST_IN_DISTANCES * framing.distance, far_plane - radius);
    framing.max_distance = std::max(framing.max_distance, framing.distance);
    framing.min_distance = std::min(framing.min_distance, framing.distance);
    return framing;
}

}  // namespace App::Lab
