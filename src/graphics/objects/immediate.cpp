#include "graphics/objects/immediate.hpp"

#include "base/check.hpp"
#include "graphics/objects/face_batch.hpp"
#include "graphics/shading/shader_program.hpp"

namespace Orvel::Objects {

namespace {

ImmediateState state;

constexpr const char* STATE_MESSAGE =
    "Incorrect state!  Are your begin/end calls matched with the correct number of vertices?";

// Takes the finished face for the current program: into the recording batch, or among the
// run's faces that the next flush draws.
void draw_face() {
    Shading::ShaderProgram* program = Shading::current_program;
    check(program != nullptr, "Cannot draw immediate-mode vertices without a current shader program!");
    if (program == nullptr) return;
    FaceBatch* batch = state.recording;
    // Quads are not drawable in a core profile: each goes in as (0, 1, 2) and (0, 2, 3).
    const int per_face = state.vertices_per_face == 4 ? 3 : state.vertices_per_face;
    if (batch == nullptr && state.pending_per_face != per_face) {
        flush_faces();
        state.pending_per_face = per_face;
    }
    if (state.vertices_per_face == 4) {
        const Vertex first[3] = {state.face[0], state.face[1], state.face[2]};
        const Vertex second[3] = {state.face[0], state.face[2], state.face[3]};
        if (batch != nullptr) {
            batch->add(first, 3, program->matrix_M);
            batch->add(second, 3, program->matrix_M);
        } else {
            state.pending.insert(state.pending.end(), first, first + 3);
            state.pending.insert(state.pending.end(), second, second + 3);
        }
    } else if (batch != nullptr) {
        batch->add(state.face, state.vertices_per_face, program->matrix_M);
    } else {
        state.pending.insert(state.pending.end(), state.face, state.face + state.vertices_per_face);
    }
}

}  // namespace

const ImmediateState& get_immediate_state() { return state; }

void flush_faces() {
    if (state.pending.empty()) return;
    // Pending faces belong to the current program: it cannot change without a flush first.
    Shading::current_program->draw_vertices(state.pending.data(), static_cast<int>(state.pending.size()),
                                            state.pending_per_face, false);
    state.pending.clear();
}

void begin(int vertices_per_face, bool stripped) {
    check(state.vertices_per_face == -1, "%s", STATE_MESSAGE);
    // A run begun over an open one still draws the faces that one finished.
    flush_faces();
    const bool count_valid = vertices_per_face >= 1 && vertices_per_face <= 4;
    check(count_valid, "Invalid number of vertices per face (%d)!", vertices_per_face);
    const bool strip_valid = !(stripped && vertices_per_face == 1);
    check(strip_valid, "Stripped single points don't make sense.");
    // The face buffer holds four records; a run it cannot hold is not opened.
    state.vertices_per_face = count_valid && strip_valid ? vertices_per_face : -1;
    state.vertices_in_face = 0;
    state.stripped = stripped;
}

void color(float r, float g, float b, float a) { state.color = Vec4f{r, g, b, a}; }

void color(const Vec3f& rgb) { color(rgb[0], rgb[1], rgb[2], 1.0f); }

void set_color_transform(const Vec4f& scale, const Vec4f& offset) {
    state.color_scale = scale;
    state.color_offset = offset;
    state.color_transformed = false;
    for (int i = 0; i < 4; ++i)
        if (scale[i] != 1.0f || offset[i] != 0.0f) state.color_transformed = true;
}

void record_faces(FaceBatch* batch) {
    flush_faces();
    state.recording = batch;
}

void reset_color_transform() { set_color_transform(Vec4f{1.0f, 1.0f, 1.0f, 1.0f}, Vec4f{0.0f, 0.0f, 0.0f, 0.0f}); }

void vertex(float x, float y, float z, float w) {
    check(state.vertices_per_face != -1, "%s", STATE_MESSAGE);
    if (state.vertices_per_face == -1) return;

    Vertex& slot = state.face[state.vertices_in_face];
    slot.set_position(Vec4f{x, y, z, w});
    slot.set_normal(state.normal);
    slot.set_texcoord(state.texcoord);
    slot.set_tangent(state.tangent);
    if (state.color_transformed) {
        Vec4f transformed;
        for (int i = 0; i < 4; ++i) transformed[i] = state.color[i] * state.color_scale[i] + state.color_offset[i];
        slot.set_color(transformed);
    } else {
        // The identity stores the colour as given, bit for bit.
        slot.set_color(state.color);
    }
    if (++state.vertices_in_face < state.vertices_per_face) return;

    draw_face();

    if (!state.stripped) {
        state.vertices_in_face = 0;
        return;
    }
    switch (state.vertices_per_face) {
        case 2:
            state.face[0] = state.face[1];
            state.vertices_in_face = 1;
            break;
        case 3:
            state.face[0] = state.face[1];
            state.face[1] = state.face[2];
            state.vertices_in_face = 2;
            break;
        case 4:
            state.face[0] = state.face[2];
            state.face[1] = state.face[3];
            state.vertices_in_face = 2;
            break;
        default:
            check(false, "Implementation error!");
            state.vertices_in_face = 0;
            break;
    }
}

void vertex(const Vec3f& position) { vertex(position[0], position[1], position[2], 1.0f); }

void end() {
    check(state.vertices_per_face != -1, "%s", STATE_MESSAGE);
    flush_faces();
    state.vertices_per_face = -1;
}

}  // namespace Orvel::Objects
