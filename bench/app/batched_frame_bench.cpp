// What the demo's frame would cost with its immediate-mode draws batched, as a measurement
// only: the demo keeps drawing face by face.
//
// Builds the demo as main does, lets the solver settle, then records one real frame's faces
// (the 84-byte records of every stream upload, with the program, its model matrix, line width,
// blending and depth writes current at that moment) by putting recording wrappers behind GLEW's
// glBufferData and glBindBuffer pointers for the length of one frame.draw(). From that it
// builds a batched frame: the same clear, programs, view and projection; runs of consecutive
// faces that share program, primitive and fixed-function state drawn with one glDrawArrays
// each from one persistent buffer (positions pre-multiplied by their model matrix, so the model
// matrix is identity), re-uploaded every frame with one glBufferSubData; the grid and the final
// blit as the real frame does them. It then
//   1. compares the window's pixels after a real and after a batched frame;
//   2. times, uncapped and interleaved, the draw stage and the present stage (glFinish and
//      swap) of the real frame, the batched frame and a frame without the immediate-mode draws
//      (clear, grid and blit only).
//
//   LIBGL_ALWAYS_SOFTWARE=1 build-batched/bench/app/batched_frame_bench [--iterations 300]
// For instruction counts, only one kind of frame is drawn, `--profile N` times:
//   LP_NUM_THREADS=0 valgrind --tool=callgrind --toggle-collect='App::MyFrame::draw()'
//     build-batched/bench/app/batched_frame_bench --profile 50 real
// (one command line).
#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.hpp"
#include "app/demo_lifecycle.hpp"
#include "app/my_frame.hpp"
#include "app/scene.hpp"
#include "graphics/framebuffers/binding.hpp"
#include "graphics/framebuffers/copy.hpp"
#include "graphics/framebuffers/fbo_2d.hpp"
#include "graphics/objects/object_raw.hpp"
#include "graphics/objects/vertex.hpp"
#include "graphics/shading/shader_program.hpp"
#include "kinematics/effector.hpp"
#include "platform/frame_base.hpp"
#include "support/sample_statistics.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using Orvel::Objects::Vertex;
using Orvel::Shading::ShaderProgram;

// The fixed-function state a face was drawn with.
struct FaceState {
    ShaderProgram* program = nullptr;
    GLenum mode = 0;
    GLfloat line_width = 1.0f;
    GLboolean blend = GL_FALSE;
    GLint blend_src = GL_ONE;
    GLint blend_dst = GL_ZERO;
    GLboolean depth_mask = GL_TRUE;

    bool operator==(const FaceState& o) const {
        return program == o.program && mode == o.mode && line_width == o.line_width && blend == o.blend &&
               blend_src == o.blend_src && blend_dst == o.blend_dst && depth_mask == o.depth_mask;
    }
};

// One step of the captured frame: a face (its records in `vertices`, already in world space),
// or a mesh draw (the grid), which binds an index buffer.
struct Step {
    bool mesh = false;
    FaceState state;
    Mat4x4f model{MatrixInit::Identity};  // for a mesh: the model matrix it was drawn with
    int first = 0;
    int count = 0;
};

struct Capture {
    std::vector<Vertex> vertices;
    std::vector<Step> steps;
    // View and projection per program, as the frame uploaded them.
    std::vector<ShaderProgram*> programs;
    std::vector<Mat4x4f> views, projections;
    bool consistent = true;  // every face of a program saw the same view and projection
    int vertex_arrays = 0;   // created during the frame: one per draw, so the steps must match
    int other_uploads = 0;   // stream uploads that are not one face
};

Capture* recording = nullptr;
PFNGLBUFFERDATAPROC real_buffer_data = nullptr;
PFNGLBINDBUFFERPROC real_bind_buffer = nullptr;
PFNGLGENVERTEXARRAYSPROC real_gen_vertex_arrays = nullptr;

FaceState current_state(GLenum mode) {
    FaceState s;
    s.program = Orvel::Shading::current_program;
    s.mode = mode;
    glGetFloatv(GL_LINE_WIDTH, &s.line_width);
    s.blend = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_BLEND_SRC_RGB, &s.blend_src);
    glGetIntegerv(GL_BLEND_DST_RGB, &s.blend_dst);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depth_mask);
    return s;
}

void note_program(ShaderProgram* program) {
    Capture& c = *recording;
    const auto found = std::find(c.programs.begin(), c.programs.end(), program);
    if (found == c.programs.end()) {
        c.programs.push_back(program);
        c.views.push_back(program->matrix_V);
        c.projections.push_back(program->matrix_P);
        return;
    }
    const auto i = static_cast<size_t>(found - c.programs.begin());
    if (!(c.views[i] == program->matrix_V) || !(c.projections[i] == program->matrix_P)) c.consistent = false;
}

void GLAPIENTRY recording_buffer_data(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    const long records = static_cast<long>(size) / Orvel::Objects::VERTEX_STRIDE;
    if (target == GL_ARRAY_BUFFER && usage == GL_STREAM_DRAW && data != nullptr && records >= 1 && records <= 3 &&
        records * Orvel::Objects::VERTEX_STRIDE == static_cast<long>(size)) {
        // A face's records; quads arrive as two triangles.
        static constexpr GLenum MODES[4] = {0, GL_POINTS, GL_LINES, GL_TRIANGLES};
        Capture& c = *recording;
        Step step;
        step.state = current_state(MODES[records]);
        step.first = static_cast<int>(c.vertices.size());
        step.count = static_cast<int>(records);
        const Mat4x4f& M = step.state.program->matrix_M;
        const auto* in = static_cast<const Vertex*>(data);
        for (long i = 0; i < records; ++i) {
            Vertex v = in[i];
            v.position = M * v.position;
            c.vertices.push_back(v);
        }
        note_program(step.state.program);
        c.steps.push_back(step);
    } else if (usage == GL_STREAM_DRAW) {
        ++recording->other_uploads;
    }
    real_buffer_data(target, size, data, usage);
}

void GLAPIENTRY recording_bind_buffer(GLenum target, GLuint buffer) {
    if (target == GL_ELEMENT_ARRAY_BUFFER && buffer != 0) {
        Step step;
        step.mesh = true;
        step.state = current_state(0);
        step.model = step.state.program->matrix_M;
        note_program(step.state.program);
        recording->steps.push_back(step);
    }
    real_bind_buffer(target, buffer);
}

void GLAPIENTRY recording_gen_vertex_arrays(GLsizei n, GLuint* arrays) {
    recording->vertex_arrays += n;
    real_gen_vertex_arrays(n, arrays);
}

Capture capture_frame(App::MyFrame& frame) {
    Capture capture;
    recording = &capture;
    real_buffer_data = __glewBufferData;
    real_bind_buffer = __glewBindBuffer;
    real_gen_vertex_arrays = __glewGenVertexArrays;
    __glewBufferData = recording_buffer_data;
    __glewBindBuffer = recording_bind_buffer;
    __glewGenVertexArrays = recording_gen_vertex_arrays;
    frame.draw();
    __glewBufferData = real_buffer_data;
    __glewBindBuffer = real_bind_buffer;
    __glewGenVertexArrays = real_gen_vertex_arrays;
    recording = nullptr;
    frame.swap_buffers();
    return capture;
}

// The captured frame as runs of faces that can share one draw.
struct Batch {
    bool mesh = false;
    FaceState state;
    Mat4x4f model{MatrixInit::Identity};
    int first = 0;
    int count = 0;
};

std::vector<Batch> make_batches(const Capture& capture) {
    std::vector<Batch> batches;
    for (const Step& step : capture.steps) {
        // Faces are recorded in order, so a run's records are contiguous.
        if (!step.mesh && !batches.empty() && !batches.back().mesh && batches.back().state == step.state) {
            batches.back().count += step.count;
            continue;
        }
        Batch b;
        b.mesh = step.mesh;
        b.state = step.state;
        b.model = step.model;
        b.first = step.first;
        b.count = step.count;
        batches.push_back(b);
    }
    return batches;
}

// The batched frame's GL objects: one buffer, one vertex array per program (attribute
// locations differ between programs).
struct BatchedFrame {
    const Capture* capture = nullptr;
    std::vector<Batch> batches;
    GLuint buffer = 0;
    std::vector<ShaderProgram*> programs;
    std::vector<GLuint> vertex_arrays;
    Mat4x4f projection{MatrixInit::Identity};

    GLuint vertex_array_of(ShaderProgram* program) const {
        for (size_t i = 0; i < programs.size(); ++i)
            if (programs[i] == program) return vertex_arrays[i];
        return 0;
    }
};

BatchedFrame build_batched(const Capture& capture) {
    BatchedFrame b;
    b.capture = &capture;
    b.batches = make_batches(capture);
    glGenBuffers(1, &b.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, b.buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capture.vertices.size() * sizeof(Vertex)), nullptr,
                 GL_DYNAMIC_DRAW);
    const Vertex& first = capture.vertices.front();
    for (ShaderProgram* program : capture.programs) {
        GLuint vertex_array = 0;
        glGenVertexArrays(1, &vertex_array);
        glBindVertexArray(vertex_array);
        glBindBuffer(GL_ARRAY_BUFFER, b.buffer);
        program->bind_vertex_attributes(true, first.has_normal, first.has_texcoord, first.has_tangent,
                                        first.has_color);
        b.programs.push_back(program);
        b.vertex_arrays.push_back(vertex_array);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return b;
}

void destroy_batched(BatchedFrame& b) {
    glDeleteVertexArrays(static_cast<GLsizei>(b.vertex_arrays.size()), b.vertex_arrays.data());
    glDeleteBuffers(1, &b.buffer);
}

void set_state(const FaceState& s) {
    glLineWidth(s.line_width);
    if (s.blend) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
    glBlendFunc(static_cast<GLenum>(s.blend_src), static_cast<GLenum>(s.blend_dst));
    glDepthMask(s.depth_mask);
}

const int COLOR_INDEX[1] = {1};

// The demo's frame with batched draws. `faces` false leaves out everything immediate mode
// draws: clear, grid and blit remain.
[[gnu::noinline]] void draw_batched(App::MyFrame& frame, const BatchedFrame& b, bool faces) {
    const Capture& c = *b.capture;
    glViewport(0, 0, App::window_width, App::window_height);
    glScissor(0, 0, App::window_width, App::window_height);
    Orvel::FBO::bind_write(frame.fbo, COLOR_INDEX, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (faces) {
        glBindBuffer(GL_ARRAY_BUFFER, b.buffer);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(c.vertices.size() * sizeof(Vertex)),
                        c.vertices.data());
    }
    const Mat4x4f identity(MatrixInit::Identity);
    // The programs in the order the frame first used them, each with the frame's view and
    // projection.
    for (size_t i = 0; i < c.programs.size(); ++i) {
        ShaderProgram::use(c.programs[i]);
        c.programs[i]->set_projection_matrix(c.projections[i]);
        c.programs[i]->set_view_matrix(c.views[i]);
        c.programs[i]->set_model_matrix(identity);
    }
    const FaceState initial = current_state(0);
    FaceState state = initial;
    for (const Batch& batch : b.batches) {
        if (!batch.mesh && !faces) continue;
        ShaderProgram::use(batch.state.program);
        FaceState wanted = batch.state;
        wanted.mode = state.mode;
        if (!(wanted == state)) set_state(wanted);
        state = wanted;
        if (batch.mesh) {
            batch.state.program->set_model_matrix(batch.model);
            frame.grid->draw(1, false);
            batch.state.program->set_model_matrix(identity);
            continue;
        }
        glBindVertexArray(b.vertex_array_of(batch.state.program));
        glDrawArrays(batch.state.mode, batch.first, batch.count);
    }
    glBindVertexArray(0);
    state.mode = initial.mode;
    if (!(state == initial)) set_state(initial);

    Orvel::FBO::bind_write(nullptr);
    Orvel::FBO::bind_read(frame.fbo, 1);
    Orvel::FBO::copy_framebuffer(GL_COLOR_BUFFER_BIT, Orvel::FBO::FILTER_NEAREST);
    Orvel::FBO::bind_read(nullptr);
}

std::vector<unsigned char> read_window() {
    std::vector<unsigned char> pixels(static_cast<size_t>(App::window_width) * App::window_height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, App::window_width, App::window_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void write_ppm(const std::string& path, const std::vector<unsigned char>& rgba) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    std::fprintf(f, "P6\n%d %d\n255\n", App::window_width, App::window_height);
    for (int y = App::window_height - 1; y >= 0; --y)
        for (int x = 0; x < App::window_width; ++x)
            std::fwrite(&rgba[(static_cast<size_t>(y) * App::window_width + x) * 4], 1, 3, f);
    std::fclose(f);
}

struct Difference {
    long pixels = 0;
    int largest = 0;  // largest channel difference
};

Difference compare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    Difference d;
    for (size_t i = 0; i < a.size(); i += 4) {
        int most = 0;
        for (size_t k = 0; k < 4; ++k) most = std::max(most, std::abs(int(a[i + k]) - int(b[i + k])));
        if (most > 0) ++d.pixels;
        d.largest = std::max(d.largest, most);
    }
    return d;
}

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

struct Timings {
    std::vector<double> draw, present;
};

template <typename Draw>
void time_one(App::MyFrame& frame, Timings& t, Draw draw) {
    Sarn::process_messages();
    const Clock::time_point t0 = Clock::now();
    draw();
    const Clock::time_point t1 = Clock::now();
    frame.swap_buffers();
    const Clock::time_point t2 = Clock::now();
    t.draw.push_back(ms(t0, t1));
    t.present.push_back(ms(t1, t2));
}

void print_row(const char* name, const Timings& t, int draws, long vertices) {
    std::printf("%-22s %6d %8ld %9.3f %9.3f %9.3f %9.3f %9.3f\n", name, draws, vertices, median(t.draw),
                mean(t.draw), median(t.present), mean(t.present), median(t.draw) + median(t.present));
}

std::string load_average() {
    char text[64] = {};
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fgets(text, sizeof text, f) == nullptr) text[0] = 0;
        std::fclose(f);
    }
    std::string s(text);
    size_t cut = 0;
    for (int fields = 0; fields < 3 && cut != std::string::npos; ++fields) cut = s.find(' ', cut + 1);
    return s.substr(0, cut);
}

}  // namespace

int main(int argc, char** argv) {
    int iterations = 300;
    int profile = 0;
    std::string profile_kind;
    std::string dump;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--iterations") == 0 && i + 1 < argc) iterations = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--profile") == 0 && i + 2 < argc) {
            profile = std::atoi(argv[++i]);
            profile_kind = argv[++i];
        } else if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc) dump = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--iterations N] [--profile N real|batched|empty] [--dump DIR]\n", argv[0]);
            return 2;
        }
    }
    if (!profile_kind.empty() && profile_kind != "real" && profile_kind != "batched" && profile_kind != "empty") {
        std::fprintf(stderr, "--profile: real, batched or empty\n");
        return 2;
    }
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "batched_frame_bench: needs an X display (DISPLAY is not set)\n");
        return 1;
    }
    App::MyFrame* frame = App::start_demo();

    // The resting frame: the solver has nothing left to do.
    int settle = 0;
    while (length(App::effector->get_position() - App::effector->goal) >= App::GOAL_TOLERANCE && settle < 1000) {
        Sarn::process_messages();
        App::step_solver();
        frame->update(true);
        ++settle;
    }
    const float error = length(App::effector->get_position() - App::effector->goal);
    // Warm the driver's shader variants before anything is recorded or timed.
    for (int i = 0; i < 5; ++i) {
        Sarn::process_messages();
        frame->update(true);
    }

    Capture capture = capture_frame(*frame);
    int meshes = 0;
    for (const Step& s : capture.steps) meshes += s.mesh ? 1 : 0;
    // Every draw of the frame must be one recorded step (one grid, the rest faces).
    if (capture.vertices.empty() || meshes != 1 || !capture.consistent || capture.other_uploads != 0 ||
        capture.vertex_arrays != static_cast<int>(capture.steps.size())) {
        std::fprintf(stderr,
                     "batched_frame_bench: unexpected capture (%zu steps, %d vertex arrays, %d mesh draws, %d "
                     "other uploads, %s)\n",
                     capture.steps.size(), capture.vertex_arrays, meshes, capture.other_uploads,
                     capture.consistent ? "consistent matrices" : "matrices changed");
        return 1;
    }
    BatchedFrame batched = build_batched(capture);
    const int real_draws = static_cast<int>(capture.steps.size());
    const int batched_draws = static_cast<int>(batched.batches.size());
    long grid_vertices = 0;
    for (const auto& entry : frame->grid->meshes) grid_vertices += static_cast<long>(entry.second->indices.size());
    const long face_vertices = static_cast<long>(capture.vertices.size());

    if (profile > 0) {
        for (int i = 0; i < profile; ++i) {
            Sarn::process_messages();
            if (profile_kind == "real") frame->draw();
            else draw_batched(*frame, batched, profile_kind == "batched");
            frame->swap_buffers();
        }
        destroy_batched(batched);
        App::stop_graphics(frame);
        App::stop_platform();
        return 0;
    }

    std::printf("renderer: %s; window %dx%d; solver settled after %d iterations (error %.2g)\n",
                glGetString(GL_RENDERER), App::window_width, App::window_height, settle, static_cast<double>(error));

    // The same picture? Each frame is read back from the window before it is presented.
    frame->draw();
    const std::vector<unsigned char> real = read_window();
    frame->swap_buffers();
    draw_batched(*frame, batched, true);
    const std::vector<unsigned char> batch = read_window();
    frame->swap_buffers();
    draw_batched(*frame, batched, false);
    const std::vector<unsigned char> empty = read_window();
    frame->swap_buffers();
    frame->draw();
    const std::vector<unsigned char> real_again = read_window();
    frame->swap_buffers();
    const Difference d = compare(real, batch);
    std::printf("pixels: batched vs real differ in %ld (largest channel difference %d); real vs real %ld; "
                "real vs no faces %ld\n",
                d.pixels, d.largest, compare(real, real_again).pixels, compare(real, empty).pixels);
    if (!dump.empty()) {
        write_ppm(dump + "/real.ppm", real);
        write_ppm(dump + "/batched.ppm", batch);
        write_ppm(dump + "/empty.ppm", empty);
    }

    // Interleaved, so that a change in the machine's load reaches all three alike.
    Timings t_real, t_batched, t_empty;
    for (int i = 0; i < iterations; ++i) {
        time_one(*frame, t_real, [&] { frame->draw(); });
        time_one(*frame, t_batched, [&] { draw_batched(*frame, batched, true); });
        time_one(*frame, t_empty, [&] { draw_batched(*frame, batched, false); });
    }

    std::printf("\n%d iterations each, interleaved, uncapped; milliseconds; load average %s\n", iterations,
                load_average().c_str());
    std::printf("%-22s %6s %8s %9s %9s %9s %9s %9s\n", "frame", "draws", "vertices", "draw med", "draw mean",
                "pres med", "pres mean", "sum med");
    print_row("real (per face)", t_real, real_draws, face_vertices + grid_vertices);
    print_row("batched", t_batched, batched_draws, face_vertices + grid_vertices);
    print_row("no faces (clear+grid)", t_empty, 1, grid_vertices);

    destroy_batched(batched);
    App::stop_graphics(frame);
    App::stop_platform();
    return 0;
}
