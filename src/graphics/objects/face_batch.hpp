#pragma once

#include <vector>

#include "graphics/objects/vertex.hpp"
#include "math/math.hpp"

namespace Orvel::Shading {
class ShaderProgram;
}

namespace Orvel::Objects {

// Immediate-mode faces gathered to be drawn together: each immediate-mode face is a draw of
// its own (a vertex array, a stream buffer and a glDrawArrays), which costs the software
// renderer far more than the few vertices in it. While a batch records (record_faces in
// immediate.hpp), finished faces land here instead, their positions already taken through the
// model matrix they were given, and draw() sends each run of equal-sized faces in one call
// with the model matrix set to identity. Normals and tangents are kept as given, so a batch
// suits geometry drawn without lighting (points and lines).
class FaceBatch {
public:
    // Adds one face of `count` records (1 to 3 vertices; quads are split before they come
    // here), placing each position with `model`.
    void add(const Vertex* face, int count, const Mat4x4f& model);
    // Draws what was added with `program` (made current), one call per run of faces of the
    // same size, in the order added; then empties the batch.
    void draw(Shading::ShaderProgram* program);
    bool empty() const { return vertices_.empty(); }
    // Faces of each size in a row: vertices per face and how many vertices.
    struct Run {
        int vertices_per_face;
        int count;
    };
    const std::vector<Run>& runs() const { return runs_; }
    const std::vector<Vertex>& vertices() const { return vertices_; }

private:
    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
};

}  // namespace Orvel::Objects
