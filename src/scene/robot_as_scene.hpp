#pragma once

#include <memory>

#include "scene/scene.hpp"
#include "scene/urdf_reader.hpp"

namespace Scenes {

// The robot as a chain scene for the window and the lab's tables, in the System's single
// precision, standing on the scene's ground: the robot's Z is the scene's Y, its X the scene's X. Each joint becomes two bodies: a fixed one that carries the joint's origin turned
// so that the joint's axis is the System's X (a revolute or continuous joint: a ball joint with
// only X supported) or Y (a prismatic joint: a slide), and the child link, turned back. Link
// lines run from each link's frame to its joints. Angle limits become degrees; the rest pose is
// every value at zero, or at the limit nearer zero where zero is outside. Each tip carries an
// effector, its goal where the rest pose puts it.
std::unique_ptr<Scene> robot_as_scene(const RobotScene& robot);

// Where a robot stands in a scene: its base frame in the scene's world. Robots stand on their
// Z, the scene's ground is the XZ plane with Y up, so the robot's Z turns onto Y (and its Y
// onto -Z).
Eigen::Isometry3d robot_standing();

}  // namespace Scenes
