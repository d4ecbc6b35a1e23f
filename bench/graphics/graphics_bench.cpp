// Costs of the graphics layer's per-frame work on the current driver. Each benchmark ends
// its batch with glFinish, so the time includes the driver's rendering, not just queueing;
// rates are per wall-clock second, since llvmpipe renders on threads of its own.
#include <benchmark/benchmark.h>

#include <GL/glew.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "graphics/graphics.hpp"
#include "platform/context.hpp"
#include "platform/frame_base.hpp"
#include "platform/native_window.hpp"

namespace {

constexpr int WIDTH = 1024, HEIGHT = 768;

// The context, a window of the demo's size and the demo's basic program, made once.
struct Scene {
    Scene() {
        Sarn::init();
        context = std::make_unique<Sarn::Context>(4, 0, false);
        window = std::make_unique<Sarn::NativeWindow>(Sarn::Flags::STYLE_BORDER, Sarn::Flags::BUTTON_NONE, nullptr,
                                                      Sarn::Point{0, 0}, Sarn::Extent{WIDTH, HEIGHT});
        context->make_current(window.get());
        Orvel::init();
        program = std::make_unique<Orvel::Shading::ShaderProgram>();
        program->add_vertex_shader(new Orvel::Shading::ShaderVertex(context.get(), "", "", ""));
        program->add_fragment_shader(new Orvel::Shading::ShaderFragment(context.get(), "\tCOLOR(0) = color;\n"));
        program->build();
        Orvel::Shading::ShaderProgram::use(program.get());
        const Vec4i rect(0, 0, WIDTH, HEIGHT);
        Orvel::Matrices::Projection3D projection(rect, 45.0f, 0.1f, 100.0f);
        projection.set_viewport();
        program->set_matrices(projection.get_matrix(), get_look_at(Vec3f(8, 6, 8), Vec3f(0, 0, 0), Vec3f(0, 1, 0)),
                              Mat4x4f(MatrixInit::Identity));
    }
    ~Scene() {
        Orvel::Shading::ShaderProgram::use(nullptr);
        program.reset();
        Orvel::deinit();
        context->make_current(static_cast<Sarn::NativeWindow*>(nullptr));
        window.reset();
        context.reset();
        Sarn::deinit();
    }
    std::unique_ptr<Sarn::Context> context;
    std::unique_ptr<Sarn::NativeWindow> window;
    std::unique_ptr<Orvel::Shading::ShaderProgram> program;
};

Scene& scene() {
    static Scene instance;
    return instance;
}

// The demo's ground grid: 11 lines along each axis from -5 to 5.
std::unique_ptr<Orvel::Objects::ObjectRaw> make_grid() {
    auto grid = std::make_unique<Orvel::Objects::ObjectRaw>(44, 22, 2, false);
    std::uint32_t next = 0;
    for (int i = -5; i <= 5; ++i) {
        const float f = static_cast<float>(i);
        const Vec4f ends[4] = {{f, 0, -5, 1}, {f, 0, 5, 1}, {-5, 0, f, 1}, {5, 0, f, 1}};
        for (const Vec4f& end : ends) {
            Orvel::Objects::Vertex v;
            v.set_position(end);
            v.set_color(Vec4f(0.5f, 0.5f, 0.5f, 1));
            grid->add_vertex(v);
            grid->add_index(next++);
        }
    }
    grid->update_object_vbos();
    grid->update_mesh_vbos();
    return grid;
}

// Immediate-mode faces of 1 to 4 vertices; every face makes and deletes a vertex array and
// a buffer (two of each for a quad).
void BM_ImmediateFaces(benchmark::State& state) {
    scene();
    const int per_face = static_cast<int>(state.range(0));
    constexpr int FACES = 200;
    const float corners[4][3] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    Orvel::FBO::bind_write(nullptr);
    for (auto _ : state) {
        Orvel::Objects::color(1, 0.5f, 0, 1);
        Orvel::Objects::begin(per_face, false);
        for (int f = 0; f < FACES; ++f)
            for (int v = 0; v < per_face; ++v) Orvel::Objects::vertex(corners[v][0], corners[v][1], corners[v][2], 1);
        Orvel::Objects::end();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * FACES);
    state.SetLabel("items = faces");
}
BENCHMARK(BM_ImmediateFaces)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The grid draw of every frame: 22 lines, one instance, into the 4-sample framebuffer object.
void BM_GridDraw(benchmark::State& state) {
    scene();
    auto grid = make_grid();
    Orvel::FBO::FBO2D fbo(Vec2i(WIDTH, HEIGHT), 32);
    fbo.attach_color_renderbuffer(8, 1);
    fbo.attach_depth_renderbuffer(32);
    const int indices[] = {1};
    Orvel::FBO::bind_write(&fbo, indices, 1);
    for (auto _ : state) {
        grid->draw(1, false);
        glFinish();
    }
    Orvel::FBO::bind_write(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GridDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The end of every frame: resolve the 1024 x 768 multisampled object into its twin, copy its
// colour to the window.
void BM_ResolveAndCopy(benchmark::State& state) {
    scene();
    Orvel::FBO::FBO2D fbo(Vec2i(WIDTH, HEIGHT), 32);
    fbo.attach_color_renderbuffer(8, 1);
    fbo.attach_depth_renderbuffer(32);
    for (auto _ : state) {
        Orvel::FBO::bind_write(nullptr);
        fbo.resolve(1);
        Orvel::FBO::bind_read(&fbo, 1);
        Orvel::FBO::copy_framebuffer(GL_COLOR_BUFFER_BIT, Orvel::FBO::FILTER_NEAREST);
        Orvel::FBO::bind_read(nullptr);
        glFinish();
    }
    GLint samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    state.SetLabel("storage samples " + std::to_string(std::min(32, static_cast<int>(samples))));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResolveAndCopy)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        std::fprintf(stderr, "graphics_bench needs an X display with GLX (DISPLAY is not set)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
