#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/objects/buffer_object.hpp"

namespace Orvel::Objects {

class ObjectBase;

// An index list over its owner's vertices with one primitive type, uploaded into its own
// index buffer and drawn with the current shader program.
class Mesh {
public:
    Mesh(ObjectBase* owner, const std::string& material_name, int vertices_per_face, bool stripped,
         int indices_to_reserve);
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Stores the whole index list in the index buffer.
    void update_ibo();

    // Draws the index list (or, with adjacency, the adjacency list) with `current_program`:
    // a plain draw for one instance, an instanced draw otherwise. Draws nothing without a
    // current program, with an empty list, with a buffer never uploaded, or when the first
    // index names no vertex; each case is reported.
    void draw(int instances, bool adjacency);

    ObjectBase* owner;  // not owned
    int vertices_per_face;
    GLenum primitive_mode;
    std::vector<std::string> material_names;
    std::vector<std::uint32_t> indices;
    std::vector<std::uint32_t> adjacency_indices;  // filled by callers that draw with adjacency
    std::unique_ptr<BufferObject> index_buffer;
    std::unique_ptr<BufferObject> adjacency_index_buffer;
};

}  // namespace Orvel::Objects
