#include "lab/summary.hpp"

#include <algorithm>
#include <limits>

#include "lab/statistics.hpp"

namespace Lab {

namespace {

constexpr double NOT_MEASURED = std::numeric_limits<double>::quiet_NaN();

// For each unreachable goal, the least error reached by any run at any iteration.
std::vector<float> least_unreachable_errors(const std::vector<SolverRun>& runs) {
    std::vector<float> least;
    for (const SolverRun& run : runs) {
        if (!run.refusal.empty()) continue;
        if (least.empty()) least.assign(run.unreachable.size(), std::numeric_limits<float>::infinity());
        for (std::size_t g = 0; g < run.unreachable.size() && g < least.size(); ++g)
            for (float error : run.unreachable[g].errors) least[g] = std::min(least[g], error);
    }
    return least;
}

double mean_of_last_moves(const Trace& trace) {
    const std::size_t window = std::min<std::size_t>(OSCILLATION_WINDOW, trace.moves.size());
    if (window == 0) return 0.0;
    double sum = 0.0;
    for (std::size_t i = trace.moves.size() - window; i < trace.moves.size(); ++i) sum += trace.moves[i];
    return sum / static_cast<double>(window);
}

}  // namespace

int first_met_iteration(const Trace& trace, float tolerance) {
    for (std::size_t i = 0; i < trace.errors.size(); ++i)
        if (trace.errors[i] <= tolerance) return static_cast<int>(i);
    return -1;
}

std::vector<SolverSummary> summarize(const std::vector<SolverRun>& runs, float tolerance, float reach) {
    const std::vector<float> least = least_unreachable_errors(runs);
    std::vector<SolverSummary> summaries;
    for (const SolverRun& run : runs) {
        SolverSummary row{run.label, run.refusal, NOT_MEASURED, NOT_MEASURED, NOT_MEASURED, NOT_MEASURED,
                          NOT_MEASURED, NOT_MEASURED, NOT_MEASURED, NOT_MEASURED};
        if (!run.refusal.empty()) {
            summaries.push_back(row);
            continue;
        }
        std::vector<double> needed;
        std::vector<double> final_errors;
        for (const Trace& trace : run.reachable) {
            const int met = first_met_iteration(trace, tolerance);
            if (met >= 0) needed.push_back(met);
            final_errors.push_back(trace.errors.back());
        }
        if (!run.reachable.empty()) row.met_share = static_cast<double>(needed.size()) / static_cast<double>(run.reachable.size());
        row.iterations_median = median(needed);
        row.iterations_p95 = percentile(needed, 95.0);
        row.final_error_median = median(final_errors);

        std::vector<double> excess;
        std::vector<double> oscillation;
        for (std::size_t g = 0; g < run.unreachable.size(); ++g) {
            const Trace& trace = run.unreachable[g];
            excess.push_back(static_cast<double>(trace.errors.back()) - least[g]);
            oscillation.push_back(100.0 * mean_of_last_moves(trace) / reach);
        }
        row.unreachable_excess_median = median(excess);
        row.oscillation_percent = mean(oscillation);
        if (!oscillation.empty())
            row.moving_share = static_cast<double>(std::count_if(oscillation.begin(), oscillation.end(),
                                                                 [](double percent) { return percent > MOVING_PERCENT; })) /
                               static_cast<double>(oscillation.size());
        row.cpu_microseconds_per_iteration = 1e6 * run.cpu_seconds_per_iteration;
        summaries.push_back(row);
    }
    return summaries;
}

}  // namespace Lab
