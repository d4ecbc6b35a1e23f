#pragma once

#include <map>
#include <memory>
#include <string>

#include "math/math.hpp"

namespace Orvel {
namespace Objects {
struct Vertex;
class VertexStream;
}  // namespace Objects
}  // namespace Orvel

namespace Orvel::Shading {

class ShaderBase;
class ShaderVertex;
class ShaderFragment;

// One OpenGL program object and the shader stages it owns. The program drives its stages
// through generation, compilation and attachment, links and validates, answers attribute and
// uniform locations through a per-name cache, and uploads the standard matrix uniforms
// (mat_M, mat_N, mat_V, mat_Vinv, mat_P, mat_VM, mat_PVM) that every generated stage declares.
class ShaderProgram {
public:
    static constexpr int SLOT_COUNT = 5;
    static constexpr int SLOT_VERTEX = 0;
    static constexpr int SLOT_GEOMETRY = 3;
    static constexpr int SLOT_FRAGMENT = 4;

    // Creates the GL program object; no stages, identity matrices, all flags clear.
    ShaderProgram();
    // Unlinks if needed, deletes the owned stages (slot order) and the GL program. Clears
    // current_program (and unbinds) when this program is current, so a later program that
    // happens to get the same address is never mistaken for the bound one.
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Takes ownership of `shader` (created with new) in `slot` (0 to 4) and becomes its
    // parent. A shader that already belongs to a program, or a slot outside 0 to 4, is
    // refused after the report: the caller keeps the shader.
    void add_shader(ShaderBase* shader, int slot);
    void add_vertex_shader(ShaderVertex* shader);
    void add_fragment_shader(ShaderFragment* shader);

    // Generates every present stage that is not generated yet (slots 0 to 4). All stages must
    // be added first: the hand-over names depend on which slots are filled.
    void generate_shaders();
    // Compiles every present stage not compiled yet, then attaches all of them; sets compiled.
    void compile_shaders();
    // Links and validates; valid is true exactly when validation reports GL_TRUE.
    void link();
    // generate_shaders, compile_shaders and link.
    void build();
    // Detaches every stage and clears compiled, linked and valid; the stages stay compiled.
    void unlink();

    // Makes `program` current (null unbinds). Using the program that is already current makes
    // no GL call.
    static void use(ShaderProgram* program);

    // Cached lookups: each name costs one GL query per program, also when it is not active
    // (then the cached value is -1 and the miss is reported once).
    int get_attribute_location(const std::string& name);
    int get_uniform_location(const std::string& name);
    // Cached probes: a name GL does not know returns false and is not cached. A name cached
    // as -1 by an earlier lookup probes true.
    bool has_attribute(const std::string& name);
    bool has_uniform(const std::string& name);

    // Feeds the 84-byte vertex record of the bound vertex buffer to the attributes this
    // program has (_vec_vert_a, _vec_norm_a, _texcoord_a, _vec_tang_a, _color_a).
    // Defined with the vertex layout in graphics/objects.
    void bind_vertex_attributes(bool position, bool normal, bool texcoord, bool tangent, bool color);
    // Draws `count` consecutive vertex records with this program (which must be current)
    // through its vertex stream. Defined with the vertex layout in graphics/objects.
    void draw_vertices(const Orvel::Objects::Vertex* vertices, int count, int vertices_per_face,
                       bool stripped);

    // Uploads one matrix (row-major unless column_major) to the named uniform. A name the
    // program lacks ends the call after the lookup's report. The program must be current:
    // otherwise the call is reported and nothing is uploaded, since glUniform* would write
    // into whichever program is bound.
    void set_uniform_mat3(const std::string& name, const Mat3x3f& matrix, bool column_major = false);
    void set_uniform_mat4(const std::string& name, const Mat4x4f& matrix, bool column_major = false);

    // Store one standard matrix, recompute the products and upload the uniforms this program
    // declares: model -> mat_M, mat_N, mat_VM, mat_PVM; view -> mat_V, mat_Vinv, mat_VM,
    // mat_PVM; projection -> mat_P, mat_VM, mat_PVM.
    void set_model_matrix(const Mat4x4f& M);
    void set_view_matrix(const Mat4x4f& V);
    void set_projection_matrix(const Mat4x4f& P);
    // set_model_matrix(M), set_view_matrix(V), set_projection_matrix(P), in that order.
    void set_matrices(const Mat4x4f& P, const Mat4x4f& V, const Mat4x4f& M);

    // "#### Orvel Compile Log ####\n", then per present stage "#### <kind> shader ####\n" and
    // its info log, then "\n".
    std::string get_compile_log() const;
    // "#### Orvel Link Log ####\n", the program's info log, "\n".
    std::string get_link_log() const;

    bool compiled = false;
    bool linked = false;
    bool valid = false;
    unsigned int gl_program = 0;
    std::map<std::string, int> locations;
    ShaderBase* shaders[SLOT_COUNT] = {};
    Mat4x4f matrix_M{MatrixInit::Identity};
    Mat4x4f matrix_V{MatrixInit::Identity};
    Mat4x4f matrix_P{MatrixInit::Identity};
    // Where bind_vertex_attributes feeds the record's five fields (-1: the program lacks it),
    // found once per link: it runs for every immediate-mode face, and probing a missing name
    // asks GL again every time. vertex_attributes_found is cleared by link.
    int vertex_attribute_locations[5] = {-1, -1, -1, -1, -1};
    bool vertex_attributes_found = false;
    // The vertex array and buffer draw_vertices draws through, made on its first draw and
    // dropped by link, which may move the attributes.
    std::unique_ptr<Orvel::Objects::VertexStream> vertex_stream;

private:
    int lookup_location(const std::string& name, bool attribute);
    bool probe_location(const std::string& name, bool attribute);
};

// The program last made current through ShaderProgram::use; null initially.
extern ShaderProgram* current_program;

// The info log of a shader or program object; empty (after a report) when the driver has none.
std::string get_info_log(unsigned int object);

}  // namespace Orvel::Shading
