// What the page's script calls (web/page.js): the lab's controls and a JSON view of the state,
// which the panel shows and the browser tests read.
#include <emscripten/emscripten.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/app_state.hpp"
#include "app/lab/ghost_tints.hpp"
#include "app/web/web_frame.hpp"
#include "kinematics/effector.hpp"
#include "kinematics/solvers/solver.hpp"
#include "scene/robot_scene.hpp"
#include "scene/robot_summary.hpp"
#include "scene/scene.hpp"

namespace {

using json = nlohmann::json;

// The text a call returned, kept until the next call that returns text.
std::string returned;

const char* give(const std::string& text) {
    returned = text;
    return returned.c_str();
}

json vec(const Vec3f& v) { return json::array({v[0], v[1], v[2]}); }

json vec(const Eigen::Vector3d& v) { return json::array({v.x(), v.y(), v.z()}); }

App::Lab::Lab* lab() { return App::Web::web_frame() != nullptr ? &App::Web::web_frame()->lab() : nullptr; }

}  // namespace

extern "C" {

// The shown scene, method and its parameters, compare mode, the goal and effector of the
// displayed chain (of a robot: its selected goal and that goal's tip, and the robot's link
// origins in the world), each run's errors, the last frame's solving, the camera and the canvas size.
EMSCRIPTEN_KEEPALIVE const char* ikweb_state() {
    App::Lab::Lab* l = lab();
    if (l == nullptr) return give("null");
    json state;
    state["scene"] = l->scene_source();
    state["method"] = l->method();
    state["classic"] = l->classic();
    json parameters = json::array();
    if (!l->classic())
        for (const auto& p : l->solver().parameters())
            parameters.push_back({{"name", p.name}, {"description", p.description}, {"value", p.value},
                                  {"min", p.min}, {"max", p.max}});
    state["parameters"] = parameters;
    state["compare"] = l->compare();
    json compared = json::array();
    for (const std::string& name : Brakel::Solvers::solver_names())
        if (l->compared(name)) compared.push_back(name);
    state["compared"] = compared;
    state["iterations"] = l->iterations();
    state["paused"] = l->paused;
    // A robot's selected goal and its tip, else the shown chain's.
    if (const Scenes::RobotScene* robot = l->robot()) {
        const int tip = l->selected_goal();
        state["goal"] = vec(l->goals().at(tip).position);
        state["effector"] = vec(Eigen::Vector3d(l->effector_frame(l->primary(), tip).translation()));
        json links = json::array();
        for (std::size_t link = 0; link < robot->model.links.size(); ++link)
            links.push_back(vec(Eigen::Vector3d(l->link_frame(l->primary(), static_cast<int>(link)).translation())));
        state["robot"] = {{"name", robot->name}, {"links", links}, {"nq", robot->model.nq},
                          {"tips", robot->tips.size()}, {"visual_problems", robot->visual_problems}};
    } else {
        state["goal"] = vec(App::effector->goal);
        state["effector"] = vec(App::effector->get_position());
        state["robot"] = nullptr;
    }
    state["errors"] = l->primary().errors;
    state["solve_ms"] = l->primary().solve_ms;
    state["iterations_run"] = l->primary().iterations;
    json ghosts = json::array();
    for (const App::Lab::Run& ghost : l->ghosts()) {
        const Vec3f tint = App::Lab::ghost_tint(ghost.method);
        ghosts.push_back({{"method", ghost.method}, {"error", ghost.worst_error()}, {"solve_ms", ghost.solve_ms},
                          {"tint", vec(tint)}});
    }
    state["ghosts"] = ghosts;
    state["camera"] = {{"angles", {App::camera_angles[0], App::camera_angles[1]}},
                       {"distance", App::camera_distance},
                       {"target", vec(App::Web::web_frame()->camera_target)}};
    state["size"] = json::array({App::Web::web_frame()->size.width, App::Web::web_frame()->size.height});
    state["frames"] = App::Web::frames_drawn();
    state["first_frame_ms"] = App::Web::first_frame_ms();
    const auto& times = App::Web::frame_times();
    state["frame_ms"] = times.empty() ? 0.0 : times.back();
    return give(state.dump());
}

// The methods, the bundled scenes and the bundled robots, for the panel's lists.
EMSCRIPTEN_KEEPALIVE const char* ikweb_choices() {
    return give(json{{"methods", Brakel::Solvers::solver_names()},
                     {"scenes", Scenes::bundled_scene_names()},
                     {"robots", Scenes::bundled_robot_names()}}
                    .dump());
}

// The shown robot as Scenes::robot_summary writes it, or "null" while a chain scene is shown.
EMSCRIPTEN_KEEPALIVE const char* ikweb_robot_summary() {
    App::Lab::Lab* l = lab();
    return give(l != nullptr && l->robot() != nullptr ? Scenes::robot_summary(*l->robot()) : "null");
}

// The shown method's worst error over the last frames, oldest first.
EMSCRIPTEN_KEEPALIVE const char* ikweb_error_history() {
    App::Lab::Lab* l = lab();
    return give(l != nullptr ? json(l->error_history()).dump() : "[]");
}

// Milliseconds between the starts of the last frames, oldest first.
EMSCRIPTEN_KEEPALIVE const char* ikweb_frame_times() { return give(json(App::Web::frame_times()).dump()); }

// A bundled scene's name or a file's path (a dropped file is written into the page's file
// system first); the one-line error, or "" when the scene is shown.
EMSCRIPTEN_KEEPALIVE const char* ikweb_open_scene(const char* name_or_path) {
    App::Lab::Lab* l = lab();
    return give(l != nullptr ? l->open_scene(name_or_path) : "not started");
}

EMSCRIPTEN_KEEPALIVE int ikweb_select_method(const char* name) {
    App::Lab::Lab* l = lab();
    return l != nullptr && l->select_method(name) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int ikweb_set_parameter(const char* name, float value) {
    App::Lab::Lab* l = lab();
    return l != nullptr && l->solver().set_parameter(name, value) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void ikweb_set_compare(int on) {
    if (App::Lab::Lab* l = lab()) l->set_compare(on != 0);
}

EMSCRIPTEN_KEEPALIVE void ikweb_set_iterations(int iterations) {
    if (App::Lab::Lab* l = lab()) l->set_iterations(iterations);
}

EMSCRIPTEN_KEEPALIVE void ikweb_set_paused(int paused) {
    if (App::Lab::Lab* l = lab()) l->paused = paused != 0;
}

EMSCRIPTEN_KEEPALIVE void ikweb_step() {
    if (App::Lab::Lab* l = lab()) l->single_step();
}

EMSCRIPTEN_KEEPALIVE void ikweb_reset() {
    if (App::Lab::Lab* l = lab()) l->reset_pose();
}

}  // extern "C"
