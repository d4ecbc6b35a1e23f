#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kinematics/solvers/registry.hpp"
#include "scene/scene.hpp"

namespace Brakel {
class Effector;
class System;
}  // namespace Brakel

namespace App::Lab {

// One method solving its own copy of the scene, and what it did in the last frame.
struct Run {
    std::string method;
    // Null for the classic solver, System::solve, as the plain demo runs it.
    std::unique_ptr<Brakel::Solvers::SolverBase> solver;
    std::unique_ptr<Scenes::Scene> scene;
    std::vector<float> errors;  // each effector's displayed distance to its goal
    int iterations = 0;         // iterations run in the last frame
    double solve_ms = 0.0;      // time the last frame's solving took
    // Why the method would not take the scene in the last frame, in its own words; empty
    // while it solves.
    std::string refusal;

    Brakel::System& system() const;
    const std::vector<Brakel::Effector*>& effectors() const;
    // The largest of `errors`, 0 without effectors.
    float worst_error() const;
};

// The lab behind the panel: the scene the window shows, the method that solves it and, in
// compare mode, a copy of the scene for every other method chosen, all chasing the goals of
// the shown scene.
//
// It starts on the program's built-in chain (App::system) with the classic solver, and then
// solves exactly as the plain demo does (App::step_solver) until something is changed. A
// loaded scene becomes App::system and its first effector App::effector, which the frame draws
// and drags; the built-in chain is given back to App when the lab goes.
class Lab {
public:
    // Frames of error history kept for the plot.
    static constexpr int HISTORY = 300;

    Lab();
    ~Lab();
    Lab(const Lab&) = delete;
    Lab& operator=(const Lab&) = delete;

    // Shows the scene `name_or_path` (a bundled name or a file) instead of the current one,
    // with the method and compare set-up kept. On failure nothing changes and the loader's
    // one-line message is returned; on success an empty string.
    std::string open_scene(const std::string& name_or_path);
    // Loads a scene the lab can show (one with an effector to drag), as open_scene would; a
    // robot as the chain it makes, with `tips` in place of its own when given.
    static Scenes::LoadResult load(const std::string& name_or_path, const std::vector<std::string>& tips = {});
    // Shows `scene`, loaded from `source`, as open_scene does with a scene it loaded.
    void show_scene(std::unique_ptr<Scenes::Scene> scene, const std::string& source);
    // What open_scene was last given; "built-in" for the program's own chain.
    const std::string& scene_source() const { return scene_source_; }

    // Makes `name` the shown method with its default parameters; false for an unknown name.
    bool select_method(const std::string& name);
    // The shown method's name ("pinv" for the classic solver).
    const std::string& method() const { return primary_.method; }
    // True while the shown scene is solved by System::solve itself.
    bool classic() const { return primary_.solver == nullptr; }
    // The shown method's solver object, made on first use (the classic solver then becomes a
    // "pinv" object with rotated axes, its equal).
    Brakel::Solvers::SolverBase& solver();

    // Iterations per frame for every method, 1 to 100.
    int iterations() const { return iterations_; }
    void set_iterations(int iterations);

    // One frame of solving for every run, unless paused; records errors and the history.
    void frame_step();
    // One frame's solving regardless of the pause (the S key, the panel's step button).
    void single_step();
    bool paused = false;
    // Every run's pose back to its rest pose; the goals stay.
    void reset_pose();

    // Compare mode: a run for each compared method other than the shown one.
    void set_compare(bool on);
    bool compare() const { return compare_; }
    // Whether `name` takes part in compare mode (all five do at first).
    void set_compared(const std::string& name, bool on);
    bool compared(const std::string& name) const;
    const std::vector<Run>& ghosts() const { return ghosts_; }

    const Run& primary() const { return primary_; }
    // The methods that can take the shown scene, in table order.
    std::vector<std::string> methods_taking_scene() const;
    // One line for the user when the shown method refused the scene in the last frame: its
    // reason and the methods that can take the scene; empty while it solves.
    std::string refusal_line() const;
    // The shown method's worst error over the last frames, oldest first.
    std::vector<float> error_history() const;

private:
    void step_all();
    void rebuild_ghosts();
    void step_run(Run& run);

    Run primary_;
    // The built-in chain's scene record borrows App::system; it is released, not deleted.
    bool borrowed_builtin_ = true;
    // App's built-in chain while a loaded scene is shown, given back when the lab goes.
    Brakel::System* builtin_system_ = nullptr;
    Brakel::Effector* builtin_effector_ = nullptr;
    std::string scene_source_ = "built-in";
    // The bundled twin of the built-in chain, which compare mode copies for its ghosts.
    std::unique_ptr<Scenes::Scene> builtin_twin_;
    int iterations_;
    bool compare_ = false;
    std::vector<std::string> compared_;
    std::vector<Run> ghosts_;
    std::vector<float> history_;
    int history_next_ = 0;
};

}  // namespace App::Lab
