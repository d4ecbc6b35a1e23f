#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/materials/material_base.hpp"
#include "graphics/objects/buffer_object.hpp"
#include "graphics/objects/mesh.hpp"
#include "graphics/objects/vertex.hpp"

namespace Orvel::Objects {

// A drawable object: one vertex list in one vertex buffer, named meshes indexing into it and
// named materials, all owned by the object.
class ObjectBase {
public:
    explicit ObjectBase(int vertices_to_reserve);
    // Deletes the vertex buffer, then the meshes and then the materials, each in name order.
    virtual ~ObjectBase();
    ObjectBase(const ObjectBase&) = delete;
    ObjectBase& operator=(const ObjectBase&) = delete;

    // Appends a copy; reports when the reservation is already full (the array still grows).
    void add_vertex(const Vertex& vertex);

    // Stores the whole vertex list in the vertex buffer.
    void update_object_vbos();
    // Stores every mesh's index list in its index buffer.
    void update_mesh_vbos();

    // Draws every mesh, in name order.
    void draw(int instances, bool adjacency);

    std::vector<Vertex> vertices;
    std::map<std::string, std::unique_ptr<Mesh>> meshes;
    std::map<std::string, std::unique_ptr<Materials::MaterialBase>> materials;
    std::unique_ptr<BufferObject> vertex_buffer;
};

}  // namespace Orvel::Objects
