/*
 * Owns one vertex list and its buffer, plus named meshes and materials. The order of use is to
 * upload the vertices, upload each mesh's indices, then draw every mesh over the shared vertex
 * buffer.
 */
#include "graphics/objects/object_base.hpp"

#include "base/check.hpp"

namespace Orvel::Objects {

ObjectBase::ObjectBase(int vertices_to_reserve) {
    check(vertices_to_reserve >= 0, "Cannot preallocate a negative number (%d) of vertices!", vertices_to_reserve);
    // Without a reservation the capacity may be 0, and then every add_vertex reports.
    if (vertices_to_reserve > 0) vertices.reserve(static_cast<std::size_t>(vertices_to_reserve));
    vertex_buffer = std::make_unique<BufferObject>(0, 2);
}

ObjectBase::~ObjectBase() {
    vertex_buffer.reset();
    for (auto& entry : meshes) entry.second.reset();
    for (auto& entry : materials) entry.second.reset();
}

void ObjectBase::add_vertex(const Vertex& vertex) {
    // The check runs before the push, so it reports the vertex that overruns the reservation.
    check(vertices.size() < vertices.capacity(), "Vertex exceeds the number of vertices reserved (%d)!",
          static_cast<int>(vertices.capacity()));
    vertices.push_back(vertex);
}

void ObjectBase::update_object_vbos() {
    check(!vertices.empty(), "Cannot update object VBOs if the object contains no vertices!");
    vertex_buffer->set_data(static_cast<long>(vertices.size() * sizeof(Vertex)), vertices.data());
}

void ObjectBase::update_mesh_vbos() {
    for (auto& entry : meshes) entry.second->update_ibo();
}

void ObjectBase::draw(int instances, bool adjacency) {
    // A non-positive count is reported but still passed on; each Mesh::draw then draws nothing for
    // it.
    check(instances > 0, "Number of instances to draw must be positive (got %d)!", instances);
    for (auto& entry : meshes) entry.second->draw(instances, adjacency);
}

}  // namespace Orvel::Objects
