/*
 * Builds an object with a single mesh and a single material, into which the user appends vertices
 * and indices one by one.
 */
#include "graphics/objects/object_raw.hpp"

#include "base/check.hpp"
#include "graphics/materials/material_2d.hpp"

namespace Orvel::Objects {

ObjectRaw::ObjectRaw(int vertices_to_reserve, int faces_to_reserve, int vertices_per_face, bool stripped)
    : ObjectBase(vertices_to_reserve) {
    // The index reservation counts vertices per face. For example, 10 faces of 3 vertices reserve
    // 30 indices.
    meshes["[RawMesh]"] = std::make_unique<Mesh>(this, "[RawMaterial]", vertices_per_face, stripped,
                                                 faces_to_reserve * vertices_per_face);
    materials["[RawMaterial]"] = std::make_unique<Materials::Material2D>("[SphereMaterial]");
}

ObjectRaw::~ObjectRaw() = default;

void ObjectRaw::add_index(std::uint32_t index) {
    // The mesh is always created by the constructor; std::map::at would throw if it were missing.
    Mesh& mesh = *meshes.at("[RawMesh]");
    check(mesh.indices.size() < mesh.indices.capacity(), "Index (%u) exceeds the number of indices reserved (%d)!",
          index, static_cast<int>(mesh.indices.capacity()));
    mesh.indices.push_back(index);
}

}  // namespace Orvel::Objects
