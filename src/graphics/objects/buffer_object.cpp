#include "graphics/objects/buffer_object.hpp"

#include "base/check.hpp"

namespace Orvel::Objects {

GLenum buffer_target(int kind) {
    switch (kind) {
        case 0:
            return GL_ARRAY_BUFFER;
        case 1:
            return GL_ELEMENT_ARRAY_BUFFER;
        default:
            check(false, "Implementation error!");
            return 0;
    }
}

GLenum buffer_usage(int usage_kind) {
    switch (usage_kind) {
        case 0:
            return GL_STREAM_DRAW;
        case 1:
            return GL_STATIC_DRAW;
        case 2:
            return GL_DYNAMIC_DRAW;
        default:
            check(false, "Implementation error!");
            return 0;
    }
}

BufferObject::BufferObject(int kind_, int usage_kind_)
    : kind(kind_), usage_kind(usage_kind_), target(buffer_target(kind_)), usage(buffer_usage(usage_kind_)) {
    glGenBuffers(1, &buffer);
}

BufferObject::~BufferObject() { glDeleteBuffers(1, &buffer); }

void BufferObject::bind(bool enable) { glBindBuffer(target, enable ? buffer : 0); }

void BufferObject::set_data(long bytes, const void* data) {
    check(bytes > 0, "Must have positive number of bytes to store!");
    // A negative size is a GL error that would leave the old store in place.
    if (bytes < 0) return;
    bind(true);
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, usage);
    stored = true;
    stored_bytes = bytes;
}

}  // namespace Orvel::Objects
