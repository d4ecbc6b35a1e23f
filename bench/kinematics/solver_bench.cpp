// System::solve(10) on the demonstration chain, from its rest pose toward several goals. Each
// benchmark iteration rebuilds the chain (outside the timing) so every solve starts from the
// same pose; the reported time is for one solve(10) call, i.e. ten solver iterations.
#include <benchmark/benchmark.h>

#include <memory>

#include "demo_chain.hpp"

namespace {

using bench::DemoChain;
using bench::Goal;
using bench::GOALS;

void BM_Solve10(benchmark::State& state) {
    const Goal& goal = GOALS[state.range(0)];
    state.SetLabel(goal.name);
    std::unique_ptr<DemoChain> chain;
    for (auto _ : state) {
        state.PauseTiming();
        chain = std::make_unique<DemoChain>();  // the previous chain is destroyed here, untimed
        chain->effector->goal = Vec3f(goal.x, goal.y, goal.z);
        state.ResumeTiming();
        chain->system.solve(10);
        benchmark::DoNotOptimize(chain->system.joints.front()->dof_x.value_target);
    }
    state.SetItemsProcessed(state.iterations() * 10);  // solver iterations
}
BENCHMARK(BM_Solve10)->DenseRange(0, bench::GOAL_COUNT - 1)->Unit(benchmark::kMicrosecond);

// The same without rebuilding: the chain keeps solving from wherever the last call left it,
// which is what the running demonstration does while the goal is out of reach.
void BM_Solve10Continued(benchmark::State& state) {
    const Goal& goal = GOALS[state.range(0)];
    state.SetLabel(goal.name);
    DemoChain chain;
    chain.effector->goal = Vec3f(goal.x, goal.y, goal.z);
    for (auto _ : state) {
        chain.system.solve(10);
        benchmark::DoNotOptimize(chain.system.joints.front()->dof_x.value_target);
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_Solve10Continued)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
