#pragma once

#include <string>
#include <vector>

#include "lab/trial.hpp"

namespace Lab {

// The iterations at the end of a run over which the oscillation figure averages the motion.
constexpr int OSCILLATION_WINDOW = 5;

// An unreachable goal counts as still moving when its effectors' mean motion per iteration
// over that window exceeds this percentage of the chain's reach.
constexpr double MOVING_PERCENT = 1.0;

// One table row. Figures that have nothing to measure (no goal met, a refused chain) are NaN.
struct SolverSummary {
    std::string label;
    std::string refusal;  // non-empty: the solver refused the chain
    // Reachable goals: the share met (every effector within the tolerance) after at most K
    // iterations; the median and 95th percentile of the first iteration at which a goal was
    // met, over the met goals; the median error after the last iteration.
    double met_share;
    double iterations_median;
    double iterations_p95;
    double final_error_median;
    // Unreachable goals: the median over goals of the error after the last iteration minus the
    // least error any solver of the run reached for that goal at any iteration (an estimate,
    // from above, of the least possible); and the mean over goals of the effectors' motion per
    // iteration over the last OSCILLATION_WINDOW iterations, in percent of the chain's reach.
    double unreachable_excess_median;
    double oscillation_percent;
    // The share of unreachable goals still moving by more than MOVING_PERCENT.
    double moving_share;
    double cpu_microseconds_per_iteration;
};

// The first iteration (0 = before any) whose error is at most `tolerance`; -1 if none.
int first_met_iteration(const Trace& trace, float tolerance);

// One summary per run, in the runs' order. The least error at each unreachable goal is taken
// over every run that did not refuse.
std::vector<SolverSummary> summarize(const std::vector<SolverRun>& runs, float tolerance, float reach);

}  // namespace Lab
