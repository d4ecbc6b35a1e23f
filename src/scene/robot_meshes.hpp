#pragma once

#include "scene/urdf_reader.hpp"

namespace Scenes {

// Reads the mesh of every mesh visual of `robot` (load_mesh, from the description's folder);
// visuals naming the same file at the same scale share one geometry. A visual whose mesh cannot
// be found or read keeps no geometry (the link's solid stands in for it) and adds one line to
// robot.visual_problems naming the link, the file and the reason. Never fails.
void load_robot_meshes(RobotScene& robot);

}  // namespace Scenes
