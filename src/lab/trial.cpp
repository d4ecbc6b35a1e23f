#include "lab/trial.hpp"

#include <time.h>

#include <algorithm>

#include "base/check.hpp"
#include "kinematics/effector.hpp"
#include "kinematics/solvers/solver.hpp"
#include "kinematics/system.hpp"
#include "math/vector.hpp"
#include "scene/scene.hpp"

namespace Lab {

namespace {

// Collects the messages a solver reports through check while it is installed: a solver tells
// of a chain it cannot take that way and leaves it unchanged.
class CheckCapture {
public:
    CheckCapture() : previous_(set_check_handler(&record)) { messages().clear(); }
    ~CheckCapture() { set_check_handler(previous_); }
    CheckCapture(const CheckCapture&) = delete;
    CheckCapture& operator=(const CheckCapture&) = delete;

    static std::vector<std::string>& messages() {
        static std::vector<std::string> list;
        return list;
    }

private:
    static void record(const std::string& message) { messages().push_back(message); }
    CheckHandler previous_;
};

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

Trace follow(Scenes::Scene& scene, Brakel::Solvers::SolverBase& solver, const Goal& goal, int iterations) {
    start_at(scene, goal);
    Trace trace;
    trace.errors.reserve(iterations + 1);
    trace.moves.reserve(iterations);
    std::vector<Vec3f> positions = effector_positions(scene);
    trace.errors.push_back(largest_distance(positions, goal.positions));
    for (int i = 0; i < iterations; ++i) {
        solver.solve(*scene.system, 1);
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
    {
        const CheckCapture capture;
        for (const Goal& goal : reachable) {
            run.reachable.push_back(follow(scene, solver, goal, iterations));
            tick();
            if (!CheckCapture::messages().empty()) break;
        }
        for (const Goal& goal : unreachable) {
            if (!CheckCapture::messages().empty()) break;
            run.unreachable.push_back(follow(scene, solver, goal, iterations));
            tick();
        }
        if (!CheckCapture::messages().empty()) {
            run.refusal = CheckCapture::messages().front();
            run.reachable.clear();
            run.unreachable.clear();
            scene.reset();
            return run;
        }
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
