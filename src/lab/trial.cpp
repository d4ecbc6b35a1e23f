#include "lab/trial.hpp"

#include <time.h>

#include <algorithm>

#include "kinematics/effector.hpp"
#include "kinematics/solvers/registry.hpp"
#include "kinematics/system.hpp"
#include "math/vector.hpp"
#include "scene/scene.hpp"

namespace Lab {

namespace {

double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

std::vector<Vec3f> effector_positions(const Scenes::Scene& scene) {
    std::vector<Vec3f> positions;
    for (const Brakel::Effector* effector : scene.effectors) positions.push_back(effector->get_position_target());
    return positions;
}

float largest_distance(const std::vector<Vec3f>& a, const std::vector<Vec3f>& b) {
    float largest = 0.0f;
    for (std::size_t k = 0; k < a.size(); ++k) largest = std::max(largest, length(a[k] - b[k]));
    return largest;
}

void start_at(Scenes::Scene& scene, const Goal& goal) {
    scene.reset_pose();
    for (std::size_t k = 0; k < scene.effectors.size(); ++k) scene.effectors[k]->goal = goal.positions[k];
}

// The errors and moves of `iterations` single iterations toward `goal`; a refusal of the chain
// ends it at once and says why in `refusal`.
Trace follow(Scenes::Scene& scene, Brakel::Solvers::SolverBase& solver, const Goal& goal, int iterations,
             std::string& refusal) {
    start_at(scene, goal);
    Trace trace;
    trace.errors.reserve(iterations + 1);
    trace.moves.reserve(iterations);
    std::vector<Vec3f> positions = effector_positions(scene);
    trace.errors.push_back(largest_distance(positions, goal.positions));
    for (int i = 0; i < iterations; ++i) {
        const Brakel::Solvers::SolveOutcome outcome = solver.solve(*scene.system, 1);
        if (outcome.refused()) {
            refusal = outcome.refusal;
            break;
        }
        std::vector<Vec3f> next = effector_positions(scene);
        trace.errors.push_back(largest_distance(next, goal.positions));
        trace.moves.push_back(largest_distance(next, positions));
        positions = std::move(next);
    }
    return trace;
}

}  // namespace

SolverRun run_solver(Scenes::Scene& scene, Brakel::Solvers::SolverBase& solver, const std::string& label,
                     const std::vector<Goal>& reachable, const std::vector<Goal>& unreachable, int iterations,
                     const std::function<void()>& tick) {
    SolverRun run;
    run.label = label;
    for (const std::vector<Goal>* goals : {&reachable, &unreachable})
        for (const Goal& goal : *goals) {
            if (!run.refusal.empty()) break;
            Trace trace = follow(scene, solver, goal, iterations, run.refusal);
            (goals == &reachable ? run.reachable : run.unreachable).push_back(std::move(trace));
            tick();
        }
    if (!run.refusal.empty()) {
        run.reachable.clear();
        run.unreachable.clear();
        scene.reset();
        return run;
    }

    double seconds = 0.0;
    for (const std::vector<Goal>* goals : {&reachable, &unreachable})
        for (const Goal& goal : *goals) {
            start_at(scene, goal);
            const double start = thread_cpu_seconds();
            solver.solve(*scene.system, iterations);
            seconds += thread_cpu_seconds() - start;
            tick();
        }
    const double total_iterations = static_cast<double>(reachable.size() + unreachable.size()) * iterations;
    run.cpu_seconds_per_iteration = total_iterations > 0 ? seconds / total_iterations : 0.0;
    scene.reset();
    return run;
}

}  // namespace Lab
