#include "scene/robot_meshes.hpp"

#include <map>
#include <memory>
#include <tuple>

#include "scene/mesh_loader.hpp"

namespace Scenes {

namespace {

// A mesh file read once: its geometry, or why there is none.
struct ReadMesh {
    std::shared_ptr<const MeshGeometry> mesh;
    std::string problem;
};

}  // namespace

void load_robot_meshes(RobotScene& robot) {
    robot.visual_problems.clear();
    // Each file at each scale is read once, however many links show it (the torso's two arms).
    std::map<std::tuple<std::string, double, double, double>, ReadMesh> read;
    for (Visual& visual : robot.visuals) {
        if (visual.shape != VisualShape::Mesh) continue;
        const auto key = std::make_tuple(visual.mesh_uri, visual.size.x(), visual.size.y(), visual.size.z());
        auto found = read.find(key);
        if (found == read.end()) {
            const Vec3f scale(static_cast<float>(visual.size.x()), static_cast<float>(visual.size.y()),
                              static_cast<float>(visual.size.z()));
            MeshLoadResult result = load_mesh(visual.mesh_uri, robot.source, scale);
            ReadMesh entry;
            if (result.mesh) entry.mesh = std::make_shared<const MeshGeometry>(std::move(*result.mesh));
            entry.problem = result.problem;
            found = read.emplace(key, std::move(entry)).first;
        }
        visual.mesh = found->second.mesh;
        if (visual.mesh == nullptr)
            robot.visual_problems.push_back(
                mesh_fallback_line(robot.model.links.at(visual.link).name, visual.mesh_uri, found->second.problem));
    }
}

}  // namespace Scenes
