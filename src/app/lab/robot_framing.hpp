#pragma once

#include <vector>

#include <Eigen/Geometry>

#include "scene/urdf_reader.hpp"

namespace App::Lab {

// The length of the longest path of joint origins from the robot's base to a link, in metres:
// the robot's size, which its drawn links and the camera scale with.
double robot_size(const Brakel::Robot::Model& model);
// The radius of the solids drawn between a robot's joint frames.
double link_radius(const Brakel::Robot::Model& model);

// Every point the drawn robot covers at the pose `link_world` (the model's link frames, in the
// window's world): each link frame's origin and the corners of each visual's bounding box.
std::vector<Eigen::Vector3d> robot_extent(const Scenes::RobotScene& robot, const std::vector<Eigen::Isometry3d>& link_world);

struct Sphere {
    Eigen::Vector3d centre = Eigen::Vector3d::Zero();
    double radius = 0.0;
};
// A sphere holding every point (the centre of their bounding box, the farthest point's
// distance), grown by `margin`.
Sphere bounding_sphere(const std::vector<Eigen::Vector3d>& points, double margin);

// Where the orbit camera stands to show a sphere whole and how far its zoom may go: the
// distance at which the sphere fills the narrower field of view less a border, and limits
// that keep the sphere's surface beyond the near plane and the sphere within the far plane.
struct CameraFraming {
    Eigen::Vector3d target = Eigen::Vector3d::Zero();
    double distance = 0.0;
    double min_distance = 0.0;
    double max_distance = 0.0;
};
CameraFraming frame_sphere(const Sphere& sphere, double vertical_fov_degrees, double aspect, double near_plane,
                           double far_plane);

}  // namespace App::Lab
