#include "app/lab/goal_drawing.hpp"

#include <GL/glew.h>

#include <cmath>
#include <cstdint>

#include "graphics/objects/object_raw.hpp"
#include "graphics/objects/vertex.hpp"
#include "graphics/shading/shader_program.hpp"

namespace App::Lab {

namespace {

using Orvel::Objects::ObjectRaw;
using Orvel::Objects::Vertex;

const Vec4f AXIS_COLOURS[3] = {{1.0f, 0.15f, 0.15f, 1.0f}, {0.2f, 0.9f, 0.2f, 1.0f}, {0.25f, 0.45f, 1.0f, 1.0f}};
const Vec4f ACTIVE_COLOUR{1.0f, 0.9f, 0.1f, 1.0f};
constexpr float DIM = 0.55f;
constexpr float SELECTED_LINE_WIDTH = 2.0f;
constexpr float ACTIVE_LINE_WIDTH = 3.0f;

// Line meshes in the handle's own frame with radius 1: what add() is given.
class LineBuilder {
public:
    LineBuilder(int lines) : object_(new ObjectRaw(2 * lines, lines, 2, false)) {}

    void line(const Vec3f& a, const Vec3f& b, const Vec4f& colour) {
        Vertex v;
        v.set_color(colour);
        v.set_position(Vec4f(a[0], a[1], a[2], 1.0f));
        object_->add_vertex(v);
        v.set_position(Vec4f(b[0], b[1], b[2], 1.0f));
        object_->add_vertex(v);
        object_->add_index(next_++);
        object_->add_index(next_++);
    }
    void axes(float scale) {
        for (int a = 0; a < 3; ++a) {
            Vec3f tip(0.0f, 0.0f, 0.0f);
            tip[a] = 1.0f;
            const Vec4f& c = AXIS_COLOURS[a];
            line(Vec3f(0.0f, 0.0f, 0.0f), tip, Vec4f(c[0] * scale, c[1] * scale, c[2] * scale, 1.0f));
        }
    }
    void ring(int axis, const Vec4f& colour) {
        for (int i = 0; i < RING_SEGMENTS; ++i) line(ring_point(axis, i), ring_point(axis, i + 1), colour);
    }
    ObjectRaw* done() {
        object_->update_object_vbos();
        object_->update_mesh_vbos();
        return object_;
    }

private:
    // The same points as ring_points(), which the hit test uses, in the unit handle's frame.
    static Vec3f ring_point(int axis, int i) {
        const double a = 2.0 * M_PI * i / RING_SEGMENTS;
        Vec3f p(0.0f, 0.0f, 0.0f);
        p[(axis + 1) % 3] = static_cast<float>(std::cos(a));
        p[(axis + 2) % 3] = static_cast<float>(std::sin(a));
        return p;
    }

    ObjectRaw* object_;
    std::uint32_t next_ = 0;
};

Mat4x4f placement(const GoalHandle& handle) {
    Mat4x4f m(MatrixInit::Identity);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m(r, c) = static_cast<float>(handle.axes(r, c) * handle.radius);
        m(r, 3) = static_cast<float>(handle.centre[r]);
    }
    return m;
}

}  // namespace

GoalDrawing::GoalDrawing() {
    LineBuilder frame(3 + 3 * RING_SEGMENTS);
    frame.axes(1.0f);
    for (int a = 0; a < 3; ++a) frame.ring(a, AXIS_COLOURS[a]);
    frame_.reset(frame.done());
    LineBuilder axes(3);
    axes.axes(DIM);
    axes_.reset(axes.done());
    for (int a = 0; a < 3; ++a) {
        LineBuilder ring(RING_SEGMENTS);
        ring.ring(a, ACTIVE_COLOUR);
        active_[a].reset(ring.done());
    }
}

GoalDrawing::~GoalDrawing() = default;

void GoalDrawing::draw(Orvel::Shading::ShaderProgram& program, const GoalHandle& handle, bool selected, int active_ring) const {
    program.set_model_matrix(placement(handle));
    glDisable(GL_DEPTH_TEST);
    if (!selected) {
        axes_->draw(1, false);
    } else {
        glLineWidth(SELECTED_LINE_WIDTH);
        frame_->draw(1, false);
        if (active_ring >= 0 && active_ring < 3) {
            glLineWidth(ACTIVE_LINE_WIDTH);
            active_[active_ring]->draw(1, false);
        }
        glLineWidth(1.0f);
    }
    glEnable(GL_DEPTH_TEST);
    program.set_model_matrix(Mat4x4f(MatrixInit::Identity));
}

}  // namespace App::Lab
