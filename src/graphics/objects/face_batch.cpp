#include "graphics/objects/face_batch.hpp"

#include "base/check.hpp"
#include "graphics/shading/shader_program.hpp"

namespace Orvel::Objects {

void FaceBatch::add(const Vertex* face, int count, const Mat4x4f& model) {
    check(count >= 1 && count <= 3, "A batched face has 1 to 3 vertices (got %d)!", count);
    if (count < 1 || count > 3) return;
    if (runs_.empty() || runs_.back().vertices_per_face != count) runs_.push_back(Run{count, 0});
    runs_.back().count += count;
    for (int i = 0; i < count; ++i) {
        Vertex placed = face[i];
        placed.set_position(model * face[i].position);
        vertices_.push_back(placed);
    }
}

void FaceBatch::draw(Shading::ShaderProgram* program) {
    if (!vertices_.empty()) {
        Shading::ShaderProgram::use(program);
        program->set_model_matrix(Mat4x4f(MatrixInit::Identity));
        int first = 0;
        for (const Run& run : runs_) {
            program->draw_vertices(vertices_.data() + first, run.count, run.vertices_per_face, false);
            first += run.count;
        }
    }
    vertices_.clear();
    runs_.clear();
}

}  // namespace Orvel::Objects
