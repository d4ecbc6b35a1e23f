// System::solve(10) on the demonstration chain, from its rest pose toward several goals. Each
// benchmark iteration rebuilds the chain (outside the timing) so every solve starts from the
// same pose; the reported time is for one solve(10) call, i.e. ten solver iterations.
#include <benchmark/benchmark.h>

#include <memory>

#include "kinematics/kinematics.hpp"
#include "math/transform.hpp"

namespace {

struct DemoChain {
    DemoChain() {
        Brakel::RigidBody* base = system.add_rigid(Mat4x4f(MatrixInit::Identity), get_translate(0, 0.5f, 0));
        Brakel::RigidBody* middle = system.add_rigid(get_translate(0, -0.5f, 0), get_translate(0, 0.5f, 0));
        Brakel::RigidBody* tip = system.add_rigid(get_translate(0, -0.5f, 0), get_translate(0, 0.5f, 0));
        effector = tip->add_effector(Vec3f(0, 0.5f, 0));
        system.add_joint_ball(base, middle, 0, 0, 0);
        system.add_joint_slide(middle, tip, 0)->dof_slide.set_constraint(-0.3f, 0.5f);
    }
    Brakel::System system;
    Brakel::Effector* effector;
};

struct Goal {
    const char* name;
    float x, y, z;
};

// The demonstration's goal, other reachable ones, goals beyond reach, and goals that keep the
// chain near its stretched upright pose (straight above, or slightly off the axis).
const Goal GOALS[] = {
    {"demo (1.5,0,1.5)", 1.5f, 0.0f, 1.5f},
    {"reachable (-1,1.5,1)", -1.0f, 1.5f, 1.0f},
    {"reachable (0.5,2.5,-0.5)", 0.5f, 2.5f, -0.5f},
    {"unreachable (10,10,10)", 10.0f, 10.0f, 10.0f},
    {"unreachable (0,0.6,0) inside", 0.0f, 0.6f, 0.0f},
    {"stretched above (0,5,0)", 0.0f, 5.0f, 0.0f},
    {"near stretched (1e-4,3,0)", 1e-4f, 3.0f, 0.0f},
};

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
BENCHMARK(BM_Solve10)->DenseRange(0, static_cast<int>(sizeof(GOALS) / sizeof(GOALS[0])) - 1)->Unit(benchmark::kMicrosecond);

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
