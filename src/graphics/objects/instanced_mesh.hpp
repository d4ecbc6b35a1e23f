#pragma once

#include <cstdint>
#include <vector>

#include "graphics/objects/buffer_object.hpp"
#include "math/math.hpp"

namespace Orvel::Shading {
class ShaderProgram;
}

namespace Orvel::Objects {

// One copy of an instanced mesh: a rigid placement, a stretch along the mesh's own axes
// applied before it, and a colour. 24 floats, read by the vertex stage as the attributes
// _inst_model_a (mat4, column-major as GL reads matrices), _inst_scale_a and _inst_color_a.
struct Instance {
    float model[16];
    float scale[4];
    float color[4];
};

// Fills an instance from a row-major placement (the math library's layout), a stretch and an
// RGBA colour.
Instance make_instance(const Mat4x4f& placement, const Vec3f& stretch, const Vec4f& color);

// A triangle mesh held on the GPU and drawn many times in one call: every instance of a list
// in one glDrawElementsInstanced, the list streamed into a buffer of its own. The program
// must be built with INSTANCE_DECLARATIONS, INSTANCE_CODE_OBJ and INSTANCE_CODE_WLD in its
// vertex stage (see instanced_vertex_shader).
class InstancedMesh {
public:
    // Positions and unit normals (one per position) and three indices per triangle.
    InstancedMesh(const std::vector<Vec3f>& positions, const std::vector<Vec3f>& normals,
                  const std::vector<std::uint32_t>& indices);
    ~InstancedMesh();
    InstancedMesh(const InstancedMesh&) = delete;
    InstancedMesh& operator=(const InstancedMesh&) = delete;

    // Draws `count` instances from `instances` with the current program; nothing for none.
    void draw(const Instance* instances, int count);

    int triangles() const { return index_count_ / 3; }

private:
    // Wires the vertex, index and instance buffers to the current program's attributes.
    void build_vertex_array(Shading::ShaderProgram& program);

    BufferObject vertices_{0, 1};
    BufferObject indices_{1, 1};
    BufferObject instances_{0, 0};
    int index_count_ = 0;
    // Kept from draw to draw: creating and wiring a vertex array is a driver round of its own
    // for every draw. It belongs to the program it was wired for (pointer and GL name, so a
    // new program at a freed one's address is not taken for it).
    unsigned int vertex_array_ = 0;
    const Shading::ShaderProgram* wired_program_ = nullptr;
    unsigned int wired_gl_program_ = 0;
};

// The vertex stage's parts for instanced drawing: the attribute declarations (for a stage's
// extra text), the stretch and colour in object space, the placement in world space.
extern const char* const INSTANCE_DECLARATIONS;
extern const char* const INSTANCE_CODE_OBJ;
extern const char* const INSTANCE_CODE_WLD;

}  // namespace Orvel::Objects
