#pragma once

namespace App {

// Builds the demonstration chain into `system` and `effector`: three bodies stacked along Y, a
// ball joint between the first two, a slide joint limited to [-0.3, 0.5] between the last two,
// and one effector at the tip with its goal at (1.5, 0, 1.5).
void build_scene();

// Deletes `system` (with its bodies, effectors and joints) and clears both pointers.
void destroy_scene();

// Unless the displayed effector is already within GOAL_TOLERANCE of its goal, runs
// SOLVER_ITERATIONS solver iterations and shows the result.
void step_solver();

constexpr float GOAL_TOLERANCE = 0.001f;
constexpr int SOLVER_ITERATIONS = 10;

}  // namespace App
