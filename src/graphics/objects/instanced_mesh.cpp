/*
 * Turns one triangle mesh and a list of per-instance records into a single instanced draw.
 * make_instance packs a placement, stretch and colour into the 24-float Instance record that the
 * three shader strings read. The constructor uploads the vertices and the valid triangles once.
 * Each draw streams the instance list into its own buffer, then reuses or rebuilds the vertex
 * array that joins the three buffers to the current program's attributes. The vertex array is
 * rebuilt only when the current program differs from the one it was last wired for.
 */
#include "graphics/objects/instanced_mesh.hpp"

#include <GL/glew.h>

#include <cstddef>
#include <cstdint>

#include "base/check.hpp"
#include "graphics/objects/vertex.hpp"
#include "graphics/shading/shader_program.hpp"

namespace Orvel::Objects {

// Declares the three per-instance attributes whose names build_vertex_array looks up; a program
// built without them gets no instance data.
const char* const INSTANCE_DECLARATIONS = "ATTR mat4 _inst_model_a;ATTR vec4 _inst_scale_a;ATTR vec4 _inst_color_a;";
// A stretch of zero would make the normal's division infinite; the surface is then flat and
// any normal will do.
const char* const INSTANCE_CODE_OBJ =
    "\tvec_vert_obj=vec4(vec_vert_obj.xyz*_inst_scale_a.xyz,1.0);\n"
    "\tvec_norm_obj=normalize(vec_norm_obj/max(abs(_inst_scale_a.xyz),vec3(1e-6)));\n"
    "\tcolor=_inst_color_a;\n";
// Placements are rigid, so their upper-left 3 x 3 turns normals as it turns positions.
const char* const INSTANCE_CODE_WLD =
    "\tvec_vert_wld=mat_M*(_inst_model_a*vec_vert_obj);\n"
    "\tvec_norm_wld=mat_N*(mat3(_inst_model_a)*vec_norm_obj);\n";

namespace {

constexpr int INSTANCE_FLOATS = 24;
// The attribute offsets and the stride in build_vertex_array rely on this packing: 24 floats make
// a 96-byte record with no gaps.
static_assert(sizeof(Instance) == INSTANCE_FLOATS * sizeof(float), "instances are packed floats");

}  // namespace

// Writes the row-major placement out column by column, so model[c * 4 + r] holds row r of column
// c. For example, the translation at placement(0, 3) lands in model[12], where GL expects a
// column-major matrix to keep it.
Instance make_instance(const Mat4x4f& placement, const Vec3f& stretch, const Vec4f& color) {
    Instance instance;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) instance.model[c * 4 + r] = placement(r, c);
    for (int i = 0; i < 3; ++i) instance.scale[i] = stretch[i];
    // Only xyz is read by INSTANCE_CODE_OBJ; w is fixed at 1 so the record holds no garbage.
    instance.scale[3] = 1.0f;
    for (int i = 0; i < 4; ++i) instance.color[i] = color[i];
    return instance;
}

InstancedMesh::InstancedMesh(const std::vector<Vec3f>& positions, const std::vector<Vec3f>& normals,
                             const std::vector<std::uint32_t>& indices) {
    check(positions.size() == normals.size(), "Each position needs one normal (got %d positions, %d normals)!",
          static_cast<int>(positions.size()), static_cast<int>(normals.size()));
    std::vector<Vertex> records(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        records[i].set_position(Vec4f(positions[i][0], positions[i][1], positions[i][2], 1.0f));
        // A mismatch is reported but not refused. Missing normals fall back to +Z, and extra
        // normals are ignored because the records follow the positions.
        records[i].set_normal(i < normals.size() ? normals[i] : Vec3f(0.0f, 0.0f, 1.0f));
    }
    // An index past the positions would read outside the buffer.
    std::vector<std::uint32_t> kept;
    kept.reserve(indices.size());
    // Keeps whole triangles only. Any triple with an index of at least positions.size() is
    // dropped, and so are one or two trailing indices. With 4 positions and {0,1,2, 1,2,7, 3},
    // only {0,1,2} is kept. The i + 2 test avoids unsigned wrap-around.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
        if (indices[i] < positions.size() && indices[i + 1] < positions.size() && indices[i + 2] < positions.size())
            kept.insert(kept.end(), indices.begin() + static_cast<long>(i), indices.begin() + static_cast<long>(i) + 3);
    // With nothing to draw, no buffer is uploaded and index_count_ stays 0, which makes draw
    // return early.
    if (records.empty() || kept.empty()) return;
    vertices_.set_data(static_cast<long>(records.size() * sizeof(Vertex)), records.data());
    indices_.set_data(static_cast<long>(kept.size() * sizeof(std::uint32_t)), kept.data());
    index_count_ = static_cast<int>(kept.size());
}

InstancedMesh::~InstancedMesh() {
    // A zero name means no array was ever built.
    if (vertex_array_ != 0) glDeleteVertexArrays(1, &vertex_array_);
}

void InstancedMesh::build_vertex_array(Shading::ShaderProgram& program) {
    // A fresh array: one wired for another program may feed locations this one lacks.
    if (vertex_array_ != 0) glDeleteVertexArrays(1, &vertex_array_);
    glGenVertexArrays(1, &vertex_array_);
    glBindVertexArray(vertex_array_);
    // The index buffer is bound while the vertex array is bound, so the array records it as its
    // element buffer.
    vertices_.bind(true);
    indices_.bind(true);
    // The mesh records carry a position and a normal only.
    program.bind_vertex_attributes(true, true, false, false, false);

    instances_.bind(true);
    struct InstanceAttribute {
        const char* name;
        int columns;  // vec4 columns: a mat4 takes four consecutive locations
        std::size_t offset;
    };
    constexpr InstanceAttribute ATTRIBUTES[3] = {{"_inst_model_a", 4, offsetof(Instance, model)},
                                                 {"_inst_scale_a", 1, offsetof(Instance, scale)},
                                                 {"_inst_color_a", 1, offsetof(Instance, color)}};
    for (const InstanceAttribute& attribute : ATTRIBUTES) {
        // A missing or unresolved attribute is skipped, so a program lacking the instance
        // declarations draws every copy without its own placement, stretch or colour.
        if (!program.has_attribute(attribute.name)) continue;
        const int location = program.get_attribute_location(attribute.name);
        if (location < 0) continue;
        for (int column = 0; column < attribute.columns; ++column) {
            const auto at = static_cast<GLuint>(location + column);
            glEnableVertexAttribArray(at);
            // Each vec4 column reads 16 bytes further into the record; _inst_model_a's columns sit
            // at offsets 0, 16, 32 and 48.
            glVertexAttribPointer(at, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  reinterpret_cast<const void*>(
                                      static_cast<std::uintptr_t>(attribute.offset + column * 4 * sizeof(float))));
            // A divisor of 1 advances the attribute once per instance instead of once per vertex.
            glVertexAttribDivisor(at, 1);
        }
    }
    wired_program_ = &program;
    wired_gl_program_ = program.gl_program;
}

void InstancedMesh::draw(const Instance* instances, int count) {
    Shading::ShaderProgram* program = Shading::current_program;
    check(program != nullptr, "Cannot draw a mesh without a current shader program!");
    if (program == nullptr || instances == nullptr || count <= 0 || index_count_ == 0) return;

    // The instances are streamed before the array is bound: the store is replaced under the
    // same buffer name, which the array keeps.
    instances_.set_data(static_cast<long>(count) * static_cast<long>(sizeof(Instance)), instances);
    // The rebuild happens when no array exists, when the program has changed, or when a new
    // program occupies the old one's address with a different GL name.
    if (vertex_array_ == 0 || wired_program_ != program || wired_gl_program_ != program->gl_program) {
        build_vertex_array(*program);
    } else {
        glBindVertexArray(vertex_array_);
    }
    glDrawElementsInstanced(GL_TRIANGLES, index_count_, GL_UNSIGNED_INT, nullptr, count);
    // Unbinding keeps later GL calls from altering this array's wiring.
    glBindVertexArray(0);
}

}  // namespace Orvel::Objects
