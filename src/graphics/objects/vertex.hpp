#pragma once

#include <cstddef>

#include "math/math.hpp"

namespace Orvel::Objects {

// One vertex record. Its byte layout is the layout of every vertex buffer (stride 84), so the
// attribute offsets below are what bind_vertex_attributes hands to glVertexAttribPointer.
struct Vertex {
    // Only the presence flags are cleared: a position is always written before use.
    Vertex() = default;

    // The setters store the value and mark it present; a position carries no flag.
    void set_position(const Vec4f& value) { position = value; }
    void set_normal(const Vec3f& value) {
        normal = value;
        has_normal = true;
    }
    void set_texcoord(const Vec4f& value) {
        texcoord = value;
        has_texcoord = true;
    }
    void set_tangent(const Vec4f& value) {
        tangent = value;
        has_tangent = true;
    }
    void set_color(const Vec4f& value) {
        color = value;
        has_color = true;
    }

    Vec4f position;
    Vec3f normal;
    unsigned char padding[4] = {};  // keeps texcoord at byte 32; zeroed so uploads carry no garbage
    Vec4f texcoord;
    Vec4f tangent;
    Vec4f color;
    bool has_normal = false;
    bool has_texcoord = false;
    bool has_tangent = false;
    bool has_color = false;
};

// Byte offsets of the attributes within a record, and the record's size (the buffer stride).
constexpr int VERTEX_STRIDE = 84;
constexpr std::size_t VERTEX_OFFSET_POSITION = 0;
constexpr std::size_t VERTEX_OFFSET_NORMAL = 16;
constexpr std::size_t VERTEX_OFFSET_TEXCOORD = 32;
constexpr std::size_t VERTEX_OFFSET_TANGENT = 48;
constexpr std::size_t VERTEX_OFFSET_COLOR = 64;

static_assert(sizeof(Vertex) == VERTEX_STRIDE, "the vertex buffer layout needs 84-byte records");
static_assert(offsetof(Vertex, position) == VERTEX_OFFSET_POSITION);
static_assert(offsetof(Vertex, normal) == VERTEX_OFFSET_NORMAL);
static_assert(offsetof(Vertex, texcoord) == VERTEX_OFFSET_TEXCOORD);
static_assert(offsetof(Vertex, tangent) == VERTEX_OFFSET_TANGENT);
static_assert(offsetof(Vertex, color) == VERTEX_OFFSET_COLOR);
static_assert(offsetof(Vertex, has_normal) == 80);
static_assert(offsetof(Vertex, has_texcoord) == 81);
static_assert(offsetof(Vertex, has_tangent) == 82);
static_assert(offsetof(Vertex, has_color) == 83);

}  // namespace Orvel::Objects
