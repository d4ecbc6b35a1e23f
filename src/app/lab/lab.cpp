#include "app/lab/lab.hpp"

#include <algorithm>
#include <chrono>

#include "app/app_state.hpp"
#include "app/scene.hpp"
#include "kinematics/effector.hpp"
#include "kinematics/joint.hpp"
#include "kinematics/rigid_body.hpp"
#include "kinematics/solvers/system_chain.hpp"
#include "kinematics/system.hpp"
#include "math/vector.hpp"
#include "scene/robot_as_scene.hpp"
#include "scene/robot_scene.hpp"
#include "scene/scene.hpp"

namespace App::Lab {

namespace {

using Brakel::Solvers::Axes;
using Clock = std::chrono::steady_clock;

constexpr const char* BUILTIN = "built-in";
// The bundled scene that equals the built-in chain, for its copies in compare mode.
constexpr const char* BUILTIN_FILE = "demo";
constexpr const char* CLASSIC_METHOD = "pinv";
constexpr int MIN_ITERATIONS = 1;
constexpr int MAX_ITERATIONS = 100;

// The program's built-in chain as a scene record: the same System (borrowed), its effector,
// its goal and its pose now, which is the rest pose as long as nothing has solved yet.
std::unique_ptr<Scenes::Scene> borrow_builtin() {
    auto scene = std::make_unique<Scenes::Scene>();
    scene->name = BUILTIN;
    scene->system.reset(App::system);
    for (Brakel::RigidBody* rigid : App::system->rigids)
        for (Brakel::Effector* effector : rigid->effectors) {
            scene->effectors.push_back(effector);
            scene->initial_goals.push_back(effector->goal);
        }
    for (Brakel::JointBase* joint : App::system->joints) {
        scene->rest_values.push_back(joint->dof_x.value);
        scene->rest_values.push_back(joint->dof_y.value);
        scene->rest_values.push_back(joint->dof_z.value);
        scene->rest_values.push_back(joint->dof_slide.value);
    }
    return scene;
}

// Whether every effector's displayed position is within the demo's tolerance of its goal:
// the solver then rests, as the plain demo's does.
bool arrived(const std::vector<Brakel::Effector*>& effectors) {
    for (const Brakel::Effector* effector : effectors)
        if (!(length(effector->get_position() - effector->goal) < GOAL_TOLERANCE)) return false;
    return true;
}

std::unique_ptr<Brakel::Solvers::SolverBase> classic_equal() {
    auto solver = Brakel::Solvers::make_solver(CLASSIC_METHOD);
    solver->axes = Axes::Rotated;
    return solver;
}

}  // namespace

Brakel::System& Run::system() const { return *scene->system; }

const std::vector<Brakel::Effector*>& Run::effectors() const { return scene->effectors; }

float Run::worst_error() const {
    float worst = 0.0f;
    for (float error : errors) worst = std::max(worst, error);
    return worst;
}

Lab::Lab() : iterations_(SOLVER_ITERATIONS), compared_(Brakel::Solvers::solver_names()), history_(HISTORY, 0.0f) {
    primary_.method = CLASSIC_METHOD;
    primary_.scene = borrow_builtin();
    primary_.errors.assign(primary_.effectors().size(), 0.0f);
}

Lab::~Lab() {
    ghosts_.clear();
    if (borrowed_builtin_) {
        // The built-in chain stays App's; App deletes it.
        primary_.scene->system.release();
    } else {
        App::system = builtin_system_;
        App::effector = builtin_effector_;
    }
}

Scenes::LoadResult Lab::load(const std::string& name_or_path, const std::vector<std::string>& tips) {
    // A robot is shown and solved as the chain it makes.
    Scenes::AnyScene any = Scenes::load_any_scene(name_or_path, tips);
    Scenes::LoadResult loaded;
    loaded.error = any.error;
    loaded.scene = any.robot ? Scenes::robot_as_scene(*any.robot) : std::move(any.chain);
    if (loaded.scene != nullptr && loaded.scene->effectors.empty()) {
        loaded.scene.reset();
        loaded.error = name_or_path + ": the scene has no effector to drag";
    }
    return loaded;
}

std::string Lab::open_scene(const std::string& name_or_path) {
    Scenes::LoadResult loaded = load(name_or_path);
    if (loaded.scene == nullptr) return loaded.error;
    show_scene(std::move(loaded.scene), name_or_path);
    return "";
}

void Lab::show_scene(std::unique_ptr<Scenes::Scene> scene, const std::string& source) {
    if (borrowed_builtin_) {
        builtin_system_ = App::system;
        builtin_effector_ = App::effector;
        primary_.scene->system.release();
        borrowed_builtin_ = false;
    }
    primary_.scene = std::move(scene);
    App::system = primary_.scene->system.get();
    App::effector = primary_.scene->effectors.front();
    scene_source_ = source;
    primary_.errors.assign(primary_.effectors().size(), 0.0f);
    primary_.iterations = 0;
    std::fill(history_.begin(), history_.end(), 0.0f);
    rebuild_ghosts();
}

bool Lab::select_method(const std::string& name) {
    auto solver = Brakel::Solvers::make_solver(name);
    if (solver == nullptr) return false;
    primary_.solver = std::move(solver);
    primary_.method = name;
    rebuild_ghosts();
    return true;
}

Brakel::Solvers::SolverBase& Lab::solver() {
    if (primary_.solver == nullptr) primary_.solver = classic_equal();
    return *primary_.solver;
}

void Lab::set_iterations(int iterations) {
    iterations = std::clamp(iterations, MIN_ITERATIONS, MAX_ITERATIONS);
    if (iterations == iterations_) return;
    // The classic solver runs a fixed number of iterations; its equal takes any.
    solver();
    iterations_ = iterations;
}

void Lab::frame_step() {
    if (!paused) step_all();
}

void Lab::single_step() { step_all(); }

void Lab::step_all() {
    step_run(primary_);
    for (Run& ghost : ghosts_) {
        const auto& goals = primary_.effectors();
        const auto& own = ghost.effectors();
        for (size_t i = 0; i < own.size() && i < goals.size(); ++i) own[i]->goal = goals[i]->goal;
        step_run(ghost);
    }
    history_[history_next_] = primary_.worst_error();
    history_next_ = (history_next_ + 1) % HISTORY;
}

void Lab::step_run(Run& run) {
    const Clock::time_point start = Clock::now();
    run.refusal.clear();
    const bool was_there = arrived(run.effectors());
    if (run.solver == nullptr && borrowed_builtin_ && &run == &primary_) {
        // The plain demo's own step, call for call.
        App::step_solver();
        run.iterations = was_there ? 0 : SOLVER_ITERATIONS;
    } else if (was_there) {
        run.iterations = 0;
    } else {
        Brakel::System& system = run.system();
        // The classic solver on a loaded scene runs as its equal, which returns a refusal
        // instead of reporting it through check where nobody reads it.
        std::unique_ptr<Brakel::Solvers::SolverBase> classic;
        Brakel::Solvers::SolverBase* solver = run.solver.get();
        if (solver == nullptr) {
            classic = classic_equal();
            solver = classic.get();
        }
        const Brakel::Solvers::SolveOutcome outcome =
            solver->solve(system, run.solver == nullptr ? SOLVER_ITERATIONS : iterations_);
        run.iterations = outcome.iterations;
        run.refusal = outcome.refusal;
        for (Brakel::JointBase* joint : system.joints) joint->update(1.0f);
    }
    run.solve_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    run.errors.resize(run.effectors().size());
    for (size_t i = 0; i < run.errors.size(); ++i) {
        const Brakel::Effector* effector = run.effectors()[i];
        run.errors[i] = length(effector->get_position() - effector->goal);
    }
}

void Lab::reset_pose() {
    primary_.scene->reset_pose();
    for (Run& ghost : ghosts_) ghost.scene->reset_pose();
}

void Lab::set_compare(bool on) {
    if (on == compare_) return;
    compare_ = on;
    rebuild_ghosts();
}

void Lab::set_compared(const std::string& name, bool on) {
    const auto found = std::find(compared_.begin(), compared_.end(), name);
    if (on == (found != compared_.end())) return;
    if (on) {
        compared_.push_back(name);
    } else {
        compared_.erase(found);
    }
    rebuild_ghosts();
}

bool Lab::compared(const std::string& name) const {
    return std::find(compared_.begin(), compared_.end(), name) != compared_.end();
}

// A fresh copy of the scene for every compared method but the shown one, in the order the
// solvers are listed, each starting from the rest pose.
void Lab::rebuild_ghosts() {
    ghosts_.clear();
    if (!compare_) return;
    // The built-in chain was built in code; its bundled twin is read once and copied after.
    if (borrowed_builtin_ && builtin_twin_ == nullptr) builtin_twin_ = Scenes::load_scene(BUILTIN_FILE).scene;
    const Scenes::Scene* original = borrowed_builtin_ ? builtin_twin_.get() : primary_.scene.get();
    if (original == nullptr) return;
    for (const std::string& name : Brakel::Solvers::solver_names()) {
        if (name == primary_.method || !compared(name)) continue;
        std::unique_ptr<Scenes::Scene> copy = original->copy();
        if (copy == nullptr) continue;
        Run ghost;
        ghost.method = name;
        ghost.solver = Brakel::Solvers::make_solver(name);
        ghost.scene = std::move(copy);
        ghost.errors.assign(ghost.effectors().size(), 0.0f);
        ghosts_.push_back(std::move(ghost));
    }
}

std::string Lab::refusal_line() const {
    if (primary_.refusal.empty()) return "";
    std::string line = primary_.method + " cannot take this scene: " + primary_.refusal;
    const std::vector<std::string> able = methods_taking_scene();
    if (able.empty()) return line + " No method can.";
    line += " Methods that can: ";
    for (size_t i = 0; i < able.size(); ++i) line += (i == 0 ? "" : ", ") + able[i];
    return line + ".";
}

std::vector<std::string> Lab::methods_taking_scene() const {
    std::vector<std::string> names;
    Brakel::Solvers::SystemChain chain(primary_.system());
    for (const Brakel::Solvers::Method& method : Brakel::Solvers::methods())
        if (method.make()->refusal(chain).empty()) names.push_back(method.name);
    return names;
}

std::vector<float> Lab::error_history() const {
    std::vector<float> ordered;
    ordered.reserve(HISTORY);
    for (int i = 0; i < HISTORY; ++i) ordered.push_back(history_[(history_next_ + i) % HISTORY]);
    return ordered;
}

}  // namespace App::Lab
