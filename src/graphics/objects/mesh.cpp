/*
 * Draws one index list over its owner's vertex buffer as the mesh's primitive type. update_ibo
 * uploads the list, and draw must come after both the owner's vertex upload and this one. Each
 * draw builds a temporary vertex array, wires the attributes the first vertex marks as present,
 * and deletes the array again.
 */
#include "graphics/objects/mesh.hpp"

#include <algorithm>

#include "base/check.hpp"
#include "graphics/objects/object_base.hpp"
#include "graphics/objects/primitive_mode.hpp"
#include "graphics/shading/shader_program.hpp"

namespace Orvel::Objects {

Mesh::Mesh(ObjectBase* owner_, const std::string& material_name, int vertices_per_face_, bool stripped,
           int indices_to_reserve)
    : owner(owner_),
      vertices_per_face(vertices_per_face_),
      primitive_mode(Objects::primitive_mode(vertices_per_face_, stripped)),
      material_names{material_name},
      index_buffer(std::make_unique<BufferObject>(1, 2)),
      adjacency_index_buffer(std::make_unique<BufferObject>(1, 2)) {
    check(indices_to_reserve >= 0, "Cannot preallocate a negative number (%d) of indices!", indices_to_reserve);
    // Reserving lets ObjectRaw::add_index report when the reservation runs out.
    if (indices_to_reserve > 0) indices.reserve(static_cast<std::size_t>(indices_to_reserve));
}

Mesh::~Mesh() {
    index_buffer.reset();
    adjacency_index_buffer.reset();
}

void Mesh::update_ibo() {
    check(!indices.empty(), "Cannot update mesh VBOs if the mesh contains no indices!");
    // This must be called again after the list changes; otherwise draw clips the list to what was
    // last stored.
    index_buffer->set_data(static_cast<long>(indices.size() * sizeof(std::uint32_t)), indices.data());
}

void Mesh::draw(int instances, bool adjacency) {
    const std::vector<std::uint32_t>& list = adjacency ? adjacency_indices : indices;
    Shading::ShaderProgram* program = Shading::current_program;

    // Refused before any GL work: without a program there is nothing to bind attributes to,
    // and the attribute choice reads the vertex named by the first index.
    check(program != nullptr, "Cannot draw a mesh without a current shader program!");
    if (adjacency)
        check(!list.empty(), "Cannot draw adjacency information; the mesh has no adjacency indices!");
    else
        check(!list.empty(), "Cannot draw a mesh that contains no indices!");
    if (program == nullptr || list.empty()) return;
    // Only the first index is checked, because it alone picks the attributes. Later indices are
    // not checked against the vertex count.
    const bool first_vertex_exists = list[0] < owner->vertices.size();
    check(first_vertex_exists, "Index (%u) refers to no vertex (the object holds %d)!", list[0],
          static_cast<int>(owner->vertices.size()));
    if (!first_vertex_exists) return;

    GLuint vertex_array = 0;
    glGenVertexArrays(1, &vertex_array);
    glBindVertexArray(vertex_array);

    BufferObject& vertex_buffer = *owner->vertex_buffer;
    vertex_buffer.bind(true);
    check(vertex_buffer.stored, "Invalid vertex VBO; %s", "VBO was not updated.");
    BufferObject& chosen_buffer = adjacency ? *adjacency_index_buffer : *index_buffer;
    chosen_buffer.bind(true);
    if (adjacency)
        check(chosen_buffer.stored, "Invalid index adjacency IBO; %s", "IBO was not updated.");
    else
        check(chosen_buffer.stored, "Invalid index IBO; %s", "IBO was not updated.");

    const Vertex& first = owner->vertices[list[0]];
    // Every vertex is assumed to carry the same attributes as the first one.
    program->bind_vertex_attributes(true, first.has_normal, first.has_texcoord, first.has_tangent, first.has_color);

    GLenum primitive = primitive_mode;
    if (adjacency) {
        const char* name = nullptr;
        primitive = adjacency_mode(primitive_mode, &name);
        // Primitives without an adjacency form give 0 here, which keeps the draw below from
        // running.
        check(primitive != 0, "Cannot draw adjacency information for a mesh of type %s!", name);
    }

    // A buffer never uploaded has no store to read, and one uploaded before the list grew
    // holds fewer entries than the list: draw only what the buffers actually hold.
    const long stored_indices = chosen_buffer.stored_bytes / static_cast<long>(sizeof(std::uint32_t));
    // For example, if the list holds 12 indices and 36 bytes are stored, then 9 indices are drawn.
    // A buffer that was never uploaded gives a count of 0.
    const auto count = static_cast<GLsizei>(std::min<long>(static_cast<long>(list.size()), stored_indices));
    // A negative instance count is a GL error; zero instances draw nothing either way.
    const bool drawable = (!adjacency || primitive != 0) && vertex_buffer.stored && count > 0 && instances > 0;
    if (drawable) {
        if (instances == 1)
            glDrawElements(primitive, count, GL_UNSIGNED_INT, nullptr);
        else
            glDrawElementsInstanced(primitive, count, GL_UNSIGNED_INT, nullptr, instances);
    }

    glBindVertexArray(0);
    // The array exists only for this draw, so nothing is left bound or allocated afterwards.
    glDeleteVertexArrays(1, &vertex_array);
}

}  // namespace Orvel::Objects
