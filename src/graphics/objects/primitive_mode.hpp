#pragma once

#include <GL/glew.h>

namespace Orvel::Objects {

// The primitive that draws faces of `vertices_per_face` (1 to 4) vertices, separate or as a
// strip: GL_POINTS, GL_LINES/GL_LINE_STRIP, GL_TRIANGLES/GL_TRIANGLE_STRIP,
// GL_QUADS/GL_QUAD_STRIP. Other face types are reported and give 0.
GLenum primitive_mode(int vertices_per_face, bool stripped);

// The adjacency form of a mesh primitive, or 0 when the primitive has none; then `name`
// (when given) receives the text that names the primitive in the report.
GLenum adjacency_mode(GLenum mode, const char** name);

}  // namespace Orvel::Objects
