// load_any_scene where there is no URDF reader (the browser build): chain scenes only, and one
// line for anything that names a robot. No robot ever loads there, so none has meshes to read.
#include "scene/robot_meshes.hpp"
#include "scene/robot_scene.hpp"

namespace Scenes {

AnyScene load_any_scene(const std::string& name_or_path, const std::vector<std::string>& tips) {
    AnyScene any;
    const bool urdf = name_or_path.size() > 5 && name_or_path.compare(name_or_path.size() - 5, 5, ".urdf") == 0;
    if (urdf || !tips.empty()) {
        any.error = name_or_path + ": robots need the desktop build (this one reads chain scenes only)";
        return any;
    }
    LoadResult loaded = load_scene(name_or_path);
    any.chain = std::move(loaded.scene);
    any.error = std::move(loaded.error);
    return any;
}

void load_robot_meshes(RobotScene&) {}

}  // namespace Scenes
