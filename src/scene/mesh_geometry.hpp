#pragma once

#include <cstdint>
#include <vector>

#include "math/matrix.hpp"

namespace Scenes {

// A visual's triangles as the renderer draws them: positions in metres in the visual's own
// frame (the description's scale already applied), one unit normal per position, and three
// indices per triangle, counter-clockwise seen from outside.
struct MeshGeometry {
    std::vector<Vec3f> positions;
    std::vector<Vec3f> normals;
    std::vector<std::uint32_t> indices;

    std::size_t triangles() const { return indices.size() / 3; }
};

}  // namespace Scenes
