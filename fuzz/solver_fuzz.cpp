// The solver on the demonstration's chain, fed with arbitrary goals and degree-of-freedom values.
//
// The first byte picks how values are read:
//   0  what the demo can produce: goals inside the picking cube [-10, 10]^3, angles inside
//      (-360, 360), the slide inside its limits. Every value must stay finite and the slide
//      inside its limits; anything else aborts, so libFuzzer keeps the input.
//   1  any finite float. Finite in, non-finite out is allowed (far goals overflow single
//      precision) but printed with the input in hexadecimal floats whenever the input's
//      largest magnitude is below that of every earlier case, so a run ends with the smallest.
//   2  any bit pattern, NaN and infinities included: only crashes and undefined behaviour count.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app_state.hpp"
#include "app/scene.hpp"
#include "base/check.hpp"
#include "byte_reader.hpp"
#include "kinematics/kinematics.hpp"

namespace {

constexpr float GOAL_LIMIT = 10.0f;
constexpr float SLIDE_MIN = -0.3f;
constexpr float SLIDE_MAX = 0.5f;
constexpr int MAX_ROUNDS = 8;

enum Mode { DEMO = 0, FINITE = 1, RAW = 2 };

void ignore_check(const std::string&) {}

float raw_float(ByteReader& in) { return in.take<float>(); }

float finite_float(ByteReader& in) {
    const float f = in.take<float>();
    return std::isfinite(f) ? f : 0.0f;
}

float value_in(ByteReader& in, Mode mode, float lo, float hi) {
    switch (mode) {
        case DEMO: return in.in_float_range(lo, hi);
        case FINITE: return finite_float(in);
        default: return raw_float(in);
    }
}

Brakel::JointBase::DOFBase* dofs[4];

void gather_dofs() {
    Brakel::JointBase* ball = App::system->joints[0];
    Brakel::JointBase* slide = App::system->joints[1];
    dofs[0] = &ball->dof_x;
    dofs[1] = &ball->dof_y;
    dofs[2] = &ball->dof_z;
    dofs[3] = &slide->dof_slide;
}

float largest_magnitude() {
    float m = 0.0f;
    for (const auto* dof : dofs) m = std::fmax(m, std::fmax(std::fabs(dof->value), std::fabs(dof->value_target)));
    for (int i = 0; i < 3; ++i) m = std::fmax(m, std::fabs(App::effector->goal[i]));
    return m;
}

bool all_finite() {
    for (const auto* dof : dofs)
        if (!std::isfinite(dof->value) || !std::isfinite(dof->value_target)) return false;
    return true;
}

std::string describe_state() {
    std::string out;
    char line[160];
    const Vec3f& g = App::effector->goal;
    std::snprintf(line, sizeof line, "goal (%a, %a, %a)", g[0], g[1], g[2]);
    out += line;
    for (const auto* dof : dofs) {
        std::snprintf(line, sizeof line, "; value %a target %a", dof->value, dof->value_target);
        out += line;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteReader in(data, size);
    const CheckHandler previous = set_check_handler(&ignore_check);
    const Mode mode = static_cast<Mode>(in.take<std::uint8_t>() % 3);

    App::build_scene();
    gather_dofs();
    for (int i = 0; i < 4; ++i) {
        const bool angle = i < 3;
        const float lo = angle ? -359.99f : SLIDE_MIN;
        const float hi = angle ? 359.99f : SLIDE_MAX;
        dofs[i]->value = value_in(in, mode, lo, hi);
        // The demo shows every solve at once, so its displayed and target values agree.
        dofs[i]->value_target = mode == DEMO ? dofs[i]->value : value_in(in, mode, lo, hi);
    }

    static float smallest_reported = INFINITY;
    for (int round = 0; round < MAX_ROUNDS && !in.empty(); ++round) {
        Vec3f& goal = App::effector->goal;
        for (int i = 0; i < 3; ++i) goal[i] = value_in(in, mode, -GOAL_LIMIT, GOAL_LIMIT);
        const bool finite_before = all_finite() && std::isfinite(goal[0]) && std::isfinite(goal[1]) &&
                                   std::isfinite(goal[2]);
        const std::string before = describe_state();
        const float magnitude = largest_magnitude();

        // The demo's own step (10 iterations unless already there), or a direct solve of a few.
        const int iterations = static_cast<int>(in.in_range(-1, 12));
        if (mode == DEMO || iterations < 0) {
            App::step_solver();
        } else {
            App::system->solve(iterations);
            for (Brakel::JointBase* joint : App::system->joints) joint->update(1.0f);
        }

        if (mode == DEMO) {
            if (!all_finite()) std::fprintf(stderr, "non-finite from %s\n  to %s\n", before.c_str(), describe_state().c_str());
            FUZZ_EXPECT(all_finite());
            FUZZ_EXPECT(dofs[3]->value >= SLIDE_MIN && dofs[3]->value <= SLIDE_MAX);
            for (int i = 0; i < 3; ++i) FUZZ_EXPECT(std::fabs(dofs[i]->value) < 360.0f);
        } else if (mode == FINITE && finite_before && !all_finite() && magnitude < smallest_reported) {
            smallest_reported = magnitude;
            std::fprintf(stderr, "finite in (largest %g), non-finite out (%d iterations):\n  from %s\n  to   %s\n",
                         magnitude, iterations, before.c_str(), describe_state().c_str());
        }
        if (mode == FINITE && !all_finite()) break;  // nothing more to learn from NaN
    }

    App::destroy_scene();
    set_check_handler(previous);
    return 0;
}
