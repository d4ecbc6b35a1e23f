#pragma once

#include "scene/mesh_geometry.hpp"

namespace App::Lab {

// The unit solids the lab's robots are built from, stretched per instance: a cylinder of
// radius 1 along z from -0.5 to 0.5 with its caps, a sphere of radius 1, and a cube of edge 1,
// all centred on the origin, with outward normals.
Scenes::MeshGeometry unit_cylinder(int sides);
Scenes::MeshGeometry unit_sphere(int slices, int stacks);
Scenes::MeshGeometry unit_box();

}  // namespace App::Lab
