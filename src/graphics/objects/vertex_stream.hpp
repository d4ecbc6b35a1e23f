#pragma once

#include <GL/glew.h>

#include "graphics/objects/buffer_object.hpp"
#include "graphics/objects/vertex.hpp"

namespace Orvel::Shading {
class ShaderProgram;
}

namespace Orvel::Objects {

// The vertex array and stream buffer through which one program draws short lists of vertex
// records (immediate mode's faces). Both live as long as the program: each draw replaces the
// buffer's store (the driver orphans the old one, so no draw waits for an earlier one) and
// binds the vertex array, whose attributes were set once for the records' layout. Creating and
// deleting the two objects for every face made most of a frame's GL calls, and in a browser
// each call crosses into the GPU process.
class VertexStream {
public:
    VertexStream();
    ~VertexStream();
    VertexStream(const VertexStream&) = delete;
    VertexStream& operator=(const VertexStream&) = delete;

    // Draws `count` (at least 1) consecutive records as `mode` with `program`, which must be
    // current and is the program whose attribute locations the vertex array was set for.
    // Leaves no vertex array bound, so later GL calls cannot change this one's state.
    void draw(Shading::ShaderProgram& program, const Vertex* vertices, int count, GLenum mode);

private:
    GLuint vertex_array_ = 0;
    BufferObject buffer_{0, 0};
    // Which of normal, texcoord, tangent and colour (bits 0 to 3) the attributes read; -1
    // before the first draw.
    int layout_ = -1;
};

}  // namespace Orvel::Objects
