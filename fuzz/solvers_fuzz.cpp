// Every solver method on a small chain built from the input: up to six bodies in a tree, each
// joined to an earlier one by a ball joint turning about some of its axes (limits on some) or a
// limited slide, one to three effectors with goals anywhere in [-10, 10]^3. The methods run a
// few iterations each, one after the other on the same chain, each on either axes. From these
// finite values every degree-of-freedom value must stay finite and inside its limits; anything
// else aborts, so libFuzzer keeps the input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/check.hpp"
#include "byte_reader.hpp"
#include "kinematics/kinematics.hpp"
#include "kinematics/solvers/registry.hpp"
#include "math/transform.hpp"

namespace {

using namespace Brakel;

constexpr int MOST_BODIES = 6;
constexpr int MOST_EFFECTORS = 3;
constexpr int MAX_ROUNDS = 6;

void ignore_check(const std::string&) {}

// A link of the given length along its local Y, tilted about X and Z where its joint attaches.
RigidBody* add_link(System& system, ByteReader& in) {
    const float length = in.in_float_range(0.05f, 2.0f);
    const Mat4x4f tilt = get_rotate_degrees(Vec3f(1, 0, 0), in.in_float_range(-90, 90)) *
                         get_rotate_degrees(Vec3f(0, 0, 1), in.in_float_range(-90, 90));
    return system.add_rigid(get_translate(0, -0.5f * length, 0), tilt * get_translate(0, 0.5f * length, 0));
}

// Limits [lo, hi] with lo <= hi inside [low, high], or none.
void maybe_limit(JointBase::DOFBase& dof, ByteReader& in, float low, float high) {
    if (!in.flag()) return;
    float lo = in.in_float_range(low, high);
    float hi = in.in_float_range(low, high);
    if (hi < lo) std::swap(lo, hi);
    dof.set_constraint(lo, hi);
    dof.constrain();
}

void add_joint(System& system, RigidBody* parent, RigidBody* child, ByteReader& in) {
    const std::uint8_t kind = in.take<std::uint8_t>();
    if (kind % 4 == 3) {
        JointSlide* slide = system.add_joint_slide(parent, child, in.in_float_range(-1, 1));
        // Slides always have limits here: nothing else holds an undamped method's step.
        float lo = in.in_float_range(-1, 0);
        float hi = in.in_float_range(0, 1);
        slide->dof_slide.set_constraint(lo, hi);
        slide->dof_slide.constrain();
        return;
    }
    JointBall* ball = system.add_joint_ball(parent, child, in.in_float_range(-180, 180), in.in_float_range(-180, 180),
                                            in.in_float_range(-180, 180));
    // Bits 2..4 say which axes turn; none leaves a joint with no columns.
    JointBase::DOFBase* angles[3] = {&ball->dof_x, &ball->dof_y, &ball->dof_z};
    for (int a = 0; a < 3; ++a) {
        angles[a]->supported = ((kind >> (2 + a)) & 1) == 0;
        if (angles[a]->supported) maybe_limit(*angles[a], in, -180, 180);
    }
}

bool finite_and_within_limits(const System& system) {
    for (const JointBase* joint : system.joints)
        for (const JointBase::DOFBase* dof : {static_cast<const JointBase::DOFBase*>(&joint->dof_x),
                                              static_cast<const JointBase::DOFBase*>(&joint->dof_y),
                                              static_cast<const JointBase::DOFBase*>(&joint->dof_z),
                                              static_cast<const JointBase::DOFBase*>(&joint->dof_slide)}) {
            if (!std::isfinite(dof->value) || !std::isfinite(dof->value_target)) return false;
            if (dof->supported && dof->constrained &&
                (dof->value_target < dof->constraint_min || dof->value_target > dof->constraint_max))
                return false;
        }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    const CheckHandler previous = set_check_handler(&ignore_check);

    System system;
    std::vector<RigidBody*> bodies = {system.add_rigid(Mat4x4f(MatrixInit::Identity), get_translate(0, 0.5f, 0))};
    const int body_count = static_cast<int>(in.in_range(2, MOST_BODIES));
    for (int b = 1; b < body_count; ++b) {
        RigidBody* parent = bodies[static_cast<std::size_t>(in.in_range(0, b - 1))];
        RigidBody* child = add_link(system, in);
        add_joint(system, parent, child, in);
        bodies.push_back(child);
    }
    std::vector<Effector*> effectors;
    const int effector_count = static_cast<int>(in.in_range(1, MOST_EFFECTORS));
    for (int e = 0; e < effector_count; ++e) {
        RigidBody* body = bodies[static_cast<std::size_t>(in.in_range(0, body_count - 1))];
        effectors.push_back(body->add_effector(
            Vec3f(in.in_float_range(-1, 1), in.in_float_range(-1, 1), in.in_float_range(-1, 1))));
    }

    std::vector<std::unique_ptr<Solvers::SolverBase>> solvers;
    for (const std::string& name : Solvers::solver_names()) solvers.push_back(Solvers::make_solver(name));

    for (int round = 0; round < MAX_ROUNDS && !in.empty(); ++round) {
        for (Effector* effector : effectors)
            effector->goal = Vec3f(in.in_float_range(-10, 10), in.in_float_range(-10, 10), in.in_float_range(-10, 10));
        for (auto& solver : solvers) {
            const std::uint8_t choice = in.take<std::uint8_t>();
            solver->axes = (choice & 1) != 0 ? Solvers::Axes::Exact : Solvers::Axes::Rotated;
            Solvers::SolveReport report;
            solver->solve(system, 1 + (choice >> 1) % 8, (choice & 0x80) != 0 ? 1e-3f : 0.0f, &report);
            FUZZ_EXPECT(finite_and_within_limits(system));
            for (JointBase* joint : system.joints) joint->update(1.0f);
        }
    }

    set_check_handler(previous);
    return 0;
}
