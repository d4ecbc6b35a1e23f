#include "graphics/objects/vertex_stream.hpp"

#include "graphics/shading/shader_program.hpp"

namespace Orvel::Objects {

namespace {

int stream_layout_of(const Vertex& v) {
    return (v.has_normal ? 1 : 0) | (v.has_texcoord ? 2 : 0) | (v.has_tangent ? 4 : 0) | (v.has_color ? 8 : 0);
}

}  // namespace

VertexStream::VertexStream() { glGenVertexArrays(1, &vertex_array_); }

VertexStream::~VertexStream() { glDeleteVertexArrays(1, &vertex_array_); }

void VertexStream::draw(Shading::ShaderProgram& program, const Vertex* vertices, int count, GLenum mode) {
    // set_data leaves the buffer bound for the attribute pointers.
    buffer_.set_data(static_cast<long>(count) * VERTEX_STRIDE, vertices);
    const int layout = stream_layout_of(vertices[0]);
    if (layout != layout_ && layout_ != -1) {
        // Attributes the old layout enabled would stay enabled: start from a fresh array.
        glDeleteVertexArrays(1, &vertex_array_);
        glGenVertexArrays(1, &vertex_array_);
    }
    glBindVertexArray(vertex_array_);
    if (layout != layout_) {
        program.bind_vertex_attributes(true, vertices[0].has_normal, vertices[0].has_texcoord, vertices[0].has_tangent,
                                       vertices[0].has_color);
        layout_ = layout;
    }
    glDrawArrays(mode, 0, count);
    glBindVertexArray(0);
}

}  // namespace Orvel::Objects
