// Draws a short array of vertex records through the program's vertex stream; immediate mode
// sends each run of finished faces through here.
#include <GL/glew.h>

#include "base/check.hpp"
#include "graphics/objects/primitive_mode.hpp"
#include "graphics/objects/vertex.hpp"
#include "graphics/objects/vertex_stream.hpp"
#include "graphics/shading/shader_program.hpp"

namespace Orvel::Shading {

void ShaderProgram::draw_vertices(const Objects::Vertex* vertices, int count, int vertices_per_face, bool stripped) {
    const GLenum mode = Objects::primitive_mode(vertices_per_face, stripped);
    // The attribute choice reads the first record, and an empty draw has nothing to upload.
    check(vertices != nullptr && count > 0, "Must have at least one vertex to draw (got %d)!", count);
    if (vertices == nullptr || count <= 0) return;
    if (!vertex_stream) vertex_stream = std::make_unique<Objects::VertexStream>();
    vertex_stream->draw(*this, vertices, count, mode);
}

}  // namespace Orvel::Shading
