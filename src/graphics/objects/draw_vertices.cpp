// Draws a short array of vertex records through a temporary stream buffer; immediate mode
// sends each finished face through here.
#include <GL/glew.h>

#include "base/check.hpp"
#include "graphics/objects/buffer_object.hpp"
#include "graphics/objects/primitive_mode.hpp"
#include "graphics/objects/vertex.hpp"
#include "graphics/shading/shader_program.hpp"

namespace Orvel::Shading {

void ShaderProgram::draw_vertices(const Objects::Vertex* vertices, int count, int vertices_per_face, bool stripped) {
    const GLenum mode = Objects::primitive_mode(vertices_per_face, stripped);
    // The attribute choice reads the first record, and an empty draw has nothing to upload.
    check(vertices != nullptr && count > 0, "Must have at least one vertex to draw (got %d)!", count);
    if (vertices == nullptr || count <= 0) return;

    GLuint vertex_array = 0;
    glGenVertexArrays(1, &vertex_array);
    glBindVertexArray(vertex_array);
    {
        Objects::BufferObject buffer(0, 0);
        // set_data leaves the buffer bound for the attribute pointers.
        buffer.set_data(static_cast<long>(count) * Objects::VERTEX_STRIDE, vertices);
        bind_vertex_attributes(true, vertices[0].has_normal, vertices[0].has_texcoord, vertices[0].has_tangent,
                               vertices[0].has_color);
        glDrawArrays(mode, 0, count);
    }
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertex_array);
}

}  // namespace Orvel::Shading
