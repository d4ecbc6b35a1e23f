#include "app/my_frame.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/app_state.hpp"
#include "app/scene.hpp"
#include "graphics/framebuffers/fbo_2d.hpp"
#include "graphics/objects/object_raw.hpp"
#include "graphics/shading/shader_fragment.hpp"
#include "graphics/shading/shader_program.hpp"
#include "graphics/shading/shader_vertex.hpp"
#include "platform/events.hpp"
#include "platform/flags.hpp"

namespace App {

Sarn::Context* context = nullptr;
Orvel::Shading::ShaderProgram* program_basic = nullptr;
Orvel::Shading::ShaderProgram* program_points = nullptr;

namespace {

using Orvel::Shading::ShaderFragment;
using Orvel::Shading::ShaderProgram;
using Orvel::Shading::ShaderVertex;

constexpr const char* TITLE = "Inverse Kinematics - Tervanis - 2014";
constexpr int POSITION_X = 200;
constexpr int POSITION_Y = 100;

constexpr int FBO_SAMPLES = 32;
constexpr int FBO_COLOR_PRECISION = 8;
constexpr int FBO_DEPTH_PRECISION = 32;

constexpr const char* BASIC_FRAGMENT = "\tCOLOR(0) = color;\n";
constexpr const char* POINTS_VERTEX_EYE = "point_size = 100.0 / length(vec_vert_eye.xyz);\n";
// Discards the corners of each point sprite, leaving a disc.
constexpr const char* POINTS_FRAGMENT =
    "\tvec2 del = gl_PointCoord - vec2(0.5);\n\tif (length(del)>0.5) discard;\n\n\tCOLOR(0) = color;\n";

constexpr int GRID_HALF_EXTENT = 5;
constexpr int GRID_LINES_PER_AXIS = 2 * GRID_HALF_EXTENT + 1;
constexpr int GRID_LINES = 2 * GRID_LINES_PER_AXIS;

ShaderProgram* build_program(const char* code_eye, const char* code_main) {
    ShaderProgram* program = new ShaderProgram();
    program->add_vertex_shader(new ShaderVertex(context, "", "", code_eye));
    program->add_fragment_shader(new ShaderFragment(context, code_main));
    program->build();
    return program;
}

// 22 dark grey lines one unit apart covering [-5, 5] x [-5, 5] on the ground: 11 along X,
// then 11 along Z.
Orvel::Objects::ObjectRaw* build_grid() {
    auto* grid = new Orvel::Objects::ObjectRaw(2 * GRID_LINES, GRID_LINES, 2, false);
    Orvel::Objects::Vertex vert;
    vert.set_color(Vec4f(0.2f, 0.2f, 0.2f, 1.0f));
    std::uint32_t n = 0;
    const auto add_line = [&](float x0, float z0, float x1, float z1) {
        vert.set_position(Vec4f(x0, 0.0f, z0, 1.0f));
        grid->add_vertex(vert);
        vert.set_position(Vec4f(x1, 0.0f, z1, 1.0f));
        grid->add_vertex(vert);
        grid->add_index(n);
        grid->add_index(n + 1);
        n += 2;
    };
    const float e = static_cast<float>(GRID_HALF_EXTENT);
    for (int i = -GRID_HALF_EXTENT; i <= GRID_HALF_EXTENT; ++i) add_line(-e, float(i), e, float(i));
    for (int j = -GRID_HALF_EXTENT; j <= GRID_HALF_EXTENT; ++j) add_line(float(j), -e, float(j), e);
    grid->update_object_vbos();
    grid->update_mesh_vbos();
    return grid;
}

}  // namespace

MyFrame::MyFrame()
    : FrameBase(nullptr, Sarn::Flags::STYLE_BORDER | Sarn::Flags::STYLE_TITLED | Sarn::Flags::STYLE_RESIZABLE,
                Sarn::Flags::BUTTON_MINIMIZE | Sarn::Flags::BUTTON_MAXIMIZE | Sarn::Flags::BUTTON_CLOSE),
      min_camera_distance(MIN_CAMERA_DISTANCE),
      max_camera_distance(MAX_CAMERA_DISTANCE) {
    rebuild_fbo();
    program_basic = build_program("", BASIC_FRAGMENT);
    program_points = build_program(POINTS_VERTEX_EYE, POINTS_FRAGMENT);
    grid = build_grid();
    set_title(TITLE);
    set_size(window_width, window_height);
    set_position(POSITION_X, POSITION_Y);
    prepare_driver();
    set_state(0, 0);
}

MyFrame::~MyFrame() {
    delete grid;
    grid = nullptr;
    delete program_basic;
    program_basic = nullptr;
    delete program_points;
    program_points = nullptr;
    delete fbo;
    fbo = nullptr;
}

// The framebuffer follows in the next draw: a drag on the window's border sends a burst of
// sizes, and only the last one is ever drawn at.
void MyFrame::handle_event(Sarn::Input::Events::EventFrameResize& event) {
    window_width = event.width;
    window_height = event.height;
}

void MyFrame::handle_event(Sarn::Input::Events::EventFrameClose&) { running = false; }

void MyFrame::handle_event(Sarn::Input::Events::EventKeyDown& event) {
    if (event.key == KEY_ESCAPE) {
        running = false;
    } else if (event.key == KEY_S) {
        step_solver();
    }
}

void MyFrame::handle_event(Sarn::Input::Events::EventMouseButtonLeftDown&) {
    left_press_pending = true;
    left_press_position = input->mouse_position;
}

// mouse_delta and scroll are zero outside their own events, so doing this for every event
// only acts on mouse moves and wheel turns.
void MyFrame::handle_event(Sarn::Input::Events::EventBase&) {
    if (input->mouse_right) {
        camera_angles[0] += static_cast<float>(input->mouse_delta.x);
        camera_angles[1] += static_cast<float>(input->mouse_delta.y);
    }
    if (input->scroll.y > 0) {
        camera_distance = std::clamp(camera_distance * ZOOM_IN, min_camera_distance, max_camera_distance);
    } else if (input->scroll.y < 0) {
        camera_distance = std::clamp(camera_distance * ZOOM_OUT, min_camera_distance, max_camera_distance);
    }
}

// The angles are not limited: at +-90 degrees of elevation the camera sits on the Y axis.
Vec3f MyFrame::get_camera_position() const {
    const float a = radians(camera_angles[0]);
    const float e = radians(camera_angles[1]);
    const float d = camera_distance;
    return Vec3f(camera_target[0] + d * std::cos(a) * std::cos(e), camera_target[1] + d * std::sin(e),
                 camera_target[2] + d * std::sin(a) * std::cos(e));
}

void MyFrame::rebuild_fbo() {
    // A minimised window reports no pixels. A framebuffer without pixels is incomplete (which a
    // debug context treats as fatal) and nothing is drawn then, so the current one stays until
    // the window has a size again.
    if (fbo != nullptr && (window_width < 1 || window_height < 1)) return;
    // New storage costs a first touch of every page; one of the right size is kept.
    if (fbo != nullptr && fbo->size[0] == window_width && fbo->size[1] == window_height) return;
    delete fbo;
    fbo = new Orvel::FBO::FBO2D(Vec2i(window_width, window_height), FBO_SAMPLES);
    fbo->attach_color_renderbuffer(FBO_COLOR_PRECISION, FBO_COLOR_INDEX);
    fbo->attach_depth_renderbuffer(FBO_DEPTH_PRECISION);
}

}  // namespace App
