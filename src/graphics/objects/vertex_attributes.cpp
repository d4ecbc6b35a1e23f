// The program's side of the vertex record: feeds the record's fields to the attributes of
// the same names, so one vertex layout serves every program.
#include <GL/glew.h>

#include <cstdint>

#include "graphics/objects/vertex.hpp"
#include "graphics/shading/shader_program.hpp"

namespace Orvel::Shading {

namespace {

struct AttributeLayout {
    const char* name;
    GLint components;
    std::size_t offset;
};

// In record order; a program that lacks an attribute leaves it unbound.
constexpr AttributeLayout VERTEX_ATTRIBUTES[5] = {
    {"_vec_vert_a", 4, Objects::VERTEX_OFFSET_POSITION}, {"_vec_norm_a", 3, Objects::VERTEX_OFFSET_NORMAL},
    {"_texcoord_a", 4, Objects::VERTEX_OFFSET_TEXCOORD}, {"_vec_tang_a", 4, Objects::VERTEX_OFFSET_TANGENT},
    {"_color_a", 4, Objects::VERTEX_OFFSET_COLOR},
};

}  // namespace

void ShaderProgram::bind_vertex_attributes(bool position, bool normal, bool texcoord, bool tangent, bool color) {
    if (!vertex_attributes_found) {
        // A name cached as missing probes true but has no location to feed.
        for (int i = 0; i < 5; ++i)
            vertex_attribute_locations[i] =
                has_attribute(VERTEX_ATTRIBUTES[i].name) ? get_attribute_location(VERTEX_ATTRIBUTES[i].name) : -1;
        vertex_attributes_found = true;
    }
    const bool wanted[5] = {position, normal, texcoord, tangent, color};
    for (int i = 0; i < 5; ++i) {
        const GLint location = vertex_attribute_locations[i];
        if (!wanted[i] || location < 0) continue;
        glEnableVertexAttribArray(static_cast<GLuint>(location));
        glVertexAttribPointer(static_cast<GLuint>(location), VERTEX_ATTRIBUTES[i].components, GL_FLOAT, GL_FALSE,
                              Objects::VERTEX_STRIDE,
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(VERTEX_ATTRIBUTES[i].offset)));
    }
}

}  // namespace Orvel::Shading
