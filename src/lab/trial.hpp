#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lab/goals.hpp"

namespace Brakel::Solvers {
class SolverBase;
}
namespace Scenes {
class Scene;
}

namespace Lab {

// One goal's course under one solver.
struct Trace {
    // K + 1 errors: before the first iteration, then after each. An error is the largest
    // distance of any effector's target-pose position from its goal.
    std::vector<float> errors;
    // K distances: how far the effectors moved in each iteration (the largest of them).
    std::vector<float> moves;
};

// Everything measured of one solver on one goal set.
struct SolverRun {
    std::string label;
    // The solver's own message when it refused the chain (beyond its size limits); the traces
    // are then empty.
    std::string refusal;
    std::vector<Trace> reachable;
    std::vector<Trace> unreachable;
    // Thread CPU time of the solver's iterations alone, from a separate pass without the
    // measuring in between, per iteration.
    double cpu_seconds_per_iteration = 0.0;
};

// Runs `solver` from the scene's rest pose to every goal, one iteration at a time for
// `iterations` iterations, then once more in one call per goal for the time. `tick` is called
// once per goal and pass. The scene is left in its rest pose with its initial goals.
SolverRun run_solver(Scenes::Scene& scene, Brakel::Solvers::SolverBase& solver, const std::string& label,
                     const std::vector<Goal>& reachable, const std::vector<Goal>& unreachable, int iterations,
                     const std::function<void()>& tick);

}  // namespace Lab
