// load_robot_meshes in the browser, which reads no mesh files: every mesh visual is drawn as
// its link's solid, and says so as the desktop says it of a mesh it could not read.
#include "scene/mesh_loader.hpp"
#include "scene/robot_meshes.hpp"

namespace Scenes {

void load_robot_meshes(RobotScene& robot) {
    robot.visual_problems.clear();
    for (const Visual& visual : robot.visuals)
        if (visual.shape == VisualShape::Mesh)
            robot.visual_problems.push_back(mesh_fallback_line(robot.model.links.at(visual.link).name, visual.mesh_uri,
                                                               "meshes are not read in the browser"));
}

}  // namespace Scenes
