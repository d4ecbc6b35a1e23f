/*
 * Maps a face type to its GL primitive, and a primitive to its adjacency form. Mesh uses both,
 * reporting face types and primitives that have no match.
 */
#include "graphics/objects/primitive_mode.hpp"

#include "base/check.hpp"

namespace Orvel::Objects {

GLenum primitive_mode(int vertices_per_face, bool stripped) {
    // Strips accept 2 to 4 vertices; a stripped face of 1 vertex is reported as invalid.
    if (stripped) {
        switch (vertices_per_face) {
            case 2:
                return GL_LINE_STRIP;
            case 3:
                return GL_TRIANGLE_STRIP;
            case 4:
                return GL_QUAD_STRIP;
            default:
                check(false, "Invalid number of vertices for stripped face (%d)!", vertices_per_face);
                return 0;
        }
    }
    switch (vertices_per_face) {
        case 1:
            return GL_POINTS;
        case 2:
            return GL_LINES;
        case 3:
            return GL_TRIANGLES;
        case 4:
            return GL_QUADS;
        default:
            check(false, "Invalid number of vertices for face (%d)!", vertices_per_face);
            return 0;
    }
}

GLenum adjacency_mode(GLenum mode, const char** name) {
    const char* text = nullptr;
    GLenum result = 0;
    // Only lines, line strips, triangles and triangle strips have an adjacency form. Every other
    // primitive returns 0 with a text for the report.
    switch (mode) {
        case GL_LINES:
            result = GL_LINES_ADJACENCY;
            break;
        case GL_LINE_STRIP:
            result = GL_LINE_STRIP_ADJACENCY;
            break;
        case GL_TRIANGLES:
            result = GL_TRIANGLES_ADJACENCY;
            break;
        case GL_TRIANGLE_STRIP:
            result = GL_TRIANGLE_STRIP_ADJACENCY;
            break;
        case GL_POINTS:
            text = "0x0000";
            break;
        case GL_LINE_LOOP:
            text = "0x0002";
            break;
        case GL_TRIANGLE_FAN:
            text = "0x0006";
            break;
        case GL_QUADS:
            text = "0x0007";
            break;
        case GL_QUAD_STRIP:
            text = "0x0008";
            break;
        case GL_PATCHES:
            text = "0xE";
            break;
        default:
            text = "<unknown type>";
            break;
    }
    // The name is optional; callers that only need the result can pass null.
    if (name != nullptr) *name = text;
    return result;
}

}  // namespace Orvel::Objects
