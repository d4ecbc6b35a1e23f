#pragma once

#include <array>
#include <memory>
#include <string>

#include <Eigen/Geometry>

#include "scene/mesh_geometry.hpp"

namespace Scenes {

// The shapes a description's visual geometry comes in.
enum class VisualShape { Box, Cylinder, Sphere, Mesh };

// One visual element of a link as the description gives it: what the window draws of the link
// beside the solid it draws between the joint frames. It plays no part in kinematics.
struct Visual {
    int link = -1;  // the model's link it belongs to
    Eigen::Isometry3d origin = Eigen::Isometry3d::Identity();  // in the link's frame
    VisualShape shape = VisualShape::Box;
    // Box: its edge lengths along x, y, z; cylinder (along z, centred): radius, radius, length;
    // sphere: its radius three times; mesh: the description's scale.
    Eigen::Vector3d size = Eigen::Vector3d::Ones();
    std::string mesh_uri;  // a mesh's file as the description names it
    // Filled by the mesh loader; null while a mesh is not loaded or could not be, and the link's
    // solid then stands in for it.
    std::shared_ptr<const MeshGeometry> mesh;
    std::array<float, 4> rgba{0.7f, 0.7f, 0.7f, 1.0f};
    bool coloured = false;  // whether the description gave a colour
};

}  // namespace Scenes
