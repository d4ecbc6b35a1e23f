#pragma once

#include <vector>

#include <Eigen/Geometry>

#include "kinematics/robot/model.hpp"

namespace App::Lab {

// Draws each moving joint's axis and its limit gauge with the current program (plain colour,
// its projection and view set): a yellow line along the axis through the joint; for a
// revolute joint an arc over its range about the axis with a spoke at its value, for a
// continuous joint the whole circle, for a prismatic joint a bar over its range with a tick
// at its value. Arc and spoke are green, red within NEAR_LIMIT of the range from a limit.
// `link_world` holds the model's link frames in the window's world, `q` the values, and
// `size` the gauges' radius.
void draw_joint_gauges(const Brakel::Robot::Model& model, const std::vector<Eigen::Isometry3d>& link_world,
                       const Eigen::VectorXd& q, double size);

// Share of a joint's range next to either limit where its gauge turns red.
constexpr double NEAR_LIMIT = 0.05;

// Whether `value` lies within NEAR_LIMIT of the range [lower, upper] from either end.
bool near_limit(double value, double lower, double upper);

}  // namespace App::Lab
