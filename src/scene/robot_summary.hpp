#pragma once

#include <string>

#include "scene/urdf_reader.hpp"

namespace Scenes {

// A robot as JSON, for comparing the robots two readers built from one description (the
// desktop's from urdfdom, the browser's from the page's records): its name, configuration
// size, every joint (name, type, links, axis, limits, origin), the tips and their goal kinds,
// every visual (link, shape, size, colour) and each tip's frame at the middle configuration
// (a 4x4 matrix, rows first).
std::string robot_summary(const RobotScene& robot);

}  // namespace Scenes
