#pragma once

#include <GL/glew.h>

namespace Orvel::Objects {

// Owns one OpenGL buffer name, created by the constructor and deleted by the destructor.
class BufferObject {
public:
    // kind: 0 vertex data (GL_ARRAY_BUFFER), 1 index data (GL_ELEMENT_ARRAY_BUFFER).
    // usage_kind: 0 GL_STREAM_DRAW, 1 GL_STATIC_DRAW, 2 GL_DYNAMIC_DRAW.
    BufferObject(int kind, int usage_kind);
    ~BufferObject();
    BufferObject(const BufferObject&) = delete;
    BufferObject& operator=(const BufferObject&) = delete;

    // Binds the buffer to its target, or 0 to the target when enable is false.
    void bind(bool enable);

    // Stores `bytes` bytes from `data` (replacing the whole store); the buffer stays bound.
    void set_data(long bytes, const void* data);

    int kind;
    int usage_kind;
    GLuint buffer = 0;
    GLenum target = 0;
    GLenum usage = 0;
    bool stored = false;
    long stored_bytes = 0;  // size of the last store, so draws never read past it
};

// Target and usage of the two small codes; other codes give 0 after reporting.
GLenum buffer_target(int kind);
GLenum buffer_usage(int usage_kind);

}  // namespace Orvel::Objects
