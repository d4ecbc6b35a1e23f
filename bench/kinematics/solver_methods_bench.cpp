// Cost per iteration of every solver method on the demonstration chain, in one run so that the
// ratios to pinv are measured side by side. Each benchmark iteration puts the chain back in its
// rest pose and runs ten solver iterations toward the next of the shared goals (reachable, out
// of reach, stretched), so every method is timed on the same mix. After the table the ratios of
// each method's time per iteration to pinv's are printed (medians when repeated).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo_chain.hpp"
#include "kinematics/solvers/registry.hpp"

namespace {

using bench::DemoChain;
using bench::GOALS;
using Brakel::Solvers::Axes;

constexpr int ITERATIONS = 10;

// The rows: each method with its default axes, pinv also on exact axes, and System::solve itself.
struct Row {
    const char* label;
    const char* method;  // null for System::solve
    bool exact;
};
const Row ROWS[] = {
    {"System::solve", nullptr, false}, {"pinv", "pinv", false}, {"pinv exact", "pinv", true},
    {"transpose", "transpose", true},  {"dls", "dls", true},    {"sdls", "sdls", true},
    {"ccd", "ccd", true},
};
constexpr int ROW_COUNT = static_cast<int>(sizeof(ROWS) / sizeof(ROWS[0]));

void BM_SolverIterations(benchmark::State& state) {
    const Row& row = ROWS[state.range(0)];
    state.SetLabel(row.label);
    std::unique_ptr<Brakel::Solvers::SolverBase> solver;
    if (row.method != nullptr) {
        solver = Brakel::Solvers::make_solver(row.method);
        solver->axes = row.exact ? Axes::Exact : Axes::Rotated;
    }
    DemoChain chain;
    int goal = 0;
    for (auto _ : state) {
        chain.rest();
        const bench::Goal& g = GOALS[goal];
        goal = (goal + 1) % bench::GOAL_COUNT;
        chain.effector->goal = Vec3f(g.x, g.y, g.z);
        if (solver)
            solver->solve(chain.system, ITERATIONS);
        else
            chain.system.solve(ITERATIONS);
        benchmark::DoNotOptimize(chain.system.joints.front()->dof_x.value_target);
    }
    state.SetItemsProcessed(state.iterations() * ITERATIONS);  // solver iterations
}
BENCHMARK(BM_SolverIterations)->DenseRange(0, ROW_COUNT - 1)->Unit(benchmark::kMicrosecond);

// The console table as usual, keeping each row's CPU time (the median when repeated).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool plain = run.run_type == Run::RT_Iteration;
            if (run.error_occurred || !(plain || run.aggregate_name == "median")) continue;
            if (plain && medians_.count(run.report_label)) continue;  // a median came first
            times_[run.report_label] = run.GetAdjustedCPUTime() / ITERATIONS;
            if (!plain) medians_[run.report_label] = true;
        }
    }

    void print_ratios() const {
        const auto pinv = times_.find("pinv");
        if (pinv == times_.end() || pinv->second <= 0) return;
        std::printf("\nCPU time per solver iteration, and its ratio to pinv's (target: dls and sdls within 1.5):\n");
        for (const Row& row : ROWS) {
            const auto it = times_.find(row.label);
            if (it == times_.end()) continue;
            std::printf("  %-14s %8.3f us  %5.2f x pinv\n", row.label, it->second, it->second / pinv->second);
        }
        for (const char* method : {"dls", "sdls"}) {
            const auto it = times_.find(method);
            if (it != times_.end()) std::printf("%s/pinv: %.2f\n", method, it->second / pinv->second);
        }
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, bool> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();
    return 0;
}
