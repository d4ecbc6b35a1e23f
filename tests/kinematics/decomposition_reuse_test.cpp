// The solver keeps one decomposition and reuses it for every iteration and call, and computes
// each world frame once per iteration. Both must leave every result exactly as a new
// decomposition per step and the joints' own frame queries give.
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "demo_chain.hpp"
#include "math/math.hpp"
#include "support/check_recorder.hpp"
#include "support/float_checks.hpp"

namespace {

using namespace Brakel;

// Bit patterns, so that NaN compares equal to NaN and 0 differs from -0.
void expect_same_bits(const float* actual, const float* expected, int count, const char* what, int step) {
    for (int i = 0; i < count; ++i) EXPECT_EQ(bits(actual[i]), bits(expected[i])) << what << '[' << i << "] at step " << step;
}

// A sequence a reused decomposition could get wrong by carrying something over: full rank,
// rank deficient, zero, a non-finite entry (which Eigen refuses and would keep refusing), and
// full rank again after it.
std::vector<Jacobian> matrix_sequence() {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> entry(-2.0f, 2.0f);
    auto random_block = [&](int rows, int columns) {
        Jacobian J(MatrixInit::Zeros);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) J(r, c) = entry(random);
        return J;
    };
    std::vector<Jacobian> sequence;
    sequence.push_back(random_block(6, 8));
    sequence.push_back(random_block(3, 4));
    Jacobian repeated_row = random_block(6, 8);
    for (int c = 0; c < 8; ++c) repeated_row(4, c) = repeated_row(1, c);
    sequence.push_back(repeated_row);
    sequence.push_back(Jacobian(MatrixInit::Zeros));
    Jacobian not_finite = random_block(3, 4);
    not_finite(1, 2) = std::numeric_limits<float>::quiet_NaN();
    sequence.push_back(not_finite);
    not_finite(1, 2) = std::numeric_limits<float>::infinity();
    sequence.push_back(not_finite);
    sequence.push_back(random_block(6, 8));
    sequence.push_back(random_block(3, 4));
    return sequence;
}

TEST(SingularValueDecompositionTest, ReusedGivesWhatANewOneGives) {
    constexpr int M = JACOBIAN_ROWS;
    constexpr int N = MAX_DOFS;
    SingularValueDecomposition reused(M, N);
    int step = 0;
    for (const Jacobian& J : matrix_sequence()) {
        float u[M * M], values[M], v[N * N];
        float u_new[M * M], values_new[M], v_new[N * N];
        reused.compute(J.data(), u, values, v);
        singular_value_decomposition(J.data(), M, N, u_new, values_new, v_new);
        expect_same_bits(u, u_new, M * M, "U", step);
        expect_same_bits(values, values_new, M, "singular values", step);
        expect_same_bits(v, v_new, N * N, "V", step);

        const JacobianPseudoInverse P = pseudo_inverse(J);
        SingularValueDecomposition fresh(M, N);
        const JacobianPseudoInverse P_new = pseudo_inverse(J, fresh);
        expect_same_bits(P.data(), P_new.data(), N * M, "pseudo-inverse", step);
        ++step;
    }
    // A non-finite matrix has no decomposition; its outputs say so instead of holding garbage.
    const Jacobian not_finite = matrix_sequence()[4];
    float u[M * M], values[M], v[N * N];
    reused.compute(not_finite.data(), u, values, v);
    for (float x : u) EXPECT_TRUE(std::isnan(x));
    for (float x : values) EXPECT_TRUE(std::isnan(x));
    for (float x : v) EXPECT_TRUE(std::isnan(x));
}

class PseudoInverseDecompositionTest : public CheckedTest {};

// A decomposition of another size would be written past its arrays: it is reported and one of
// the right size does the work.
TEST_F(PseudoInverseDecompositionTest, WrongSizeIsReportedAndReplaced) {
    const Jacobian J = matrix_sequence()[0];
    SingularValueDecomposition small(3, 4);
    const JacobianPseudoInverse P = pseudo_inverse(J, small);
    ASSERT_EQ(checks().size(), 1u);
    EXPECT_EQ(checks()[0], "Decomposition must be 6x8 for the pseudo-inverse (got 3x4)!");
    const JacobianPseudoInverse expected = pseudo_inverse(J);
    expect_same_bits(P.data(), expected.data(), MAX_DOFS * JACOBIAN_ROWS, "pseudo-inverse", 0);
}

// Whether `joint` is on the path from the effector's body to the root.
bool carries(const JointBase* joint, const Effector* effector) {
    for (const RigidBody* body = effector->rigid; body->joint_parent != nullptr; body = body->joint_parent->rigid_parent)
        if (body->joint_parent == joint) return true;
    return false;
}

// One solver iteration from the joints' own queries (every frame walked from the root for each
// query) and a new decomposition.
void reference_iteration(System& system, const std::vector<Effector*>& effectors) {
    Jacobian J(MatrixInit::Zeros);
    ErrorVector E(MatrixInit::Zeros);
    for (int k = 0; k < static_cast<int>(effectors.size()); ++k) {
        const Vec3f si = effectors[k]->get_position_target();
        int j = 0;
        for (const JointBase* joint : system.joints) {
            if (carries(joint, effectors[k])) {
                joint->fill_jacobian(J, 3 * k, j, si);
            } else {
                j += joint->dof_x.supported + joint->dof_y.supported + joint->dof_z.supported + joint->dof_slide.supported;
            }
        }
        const Vec3f delta = effectors[k]->goal - effectors[k]->get_position_target();
        for (int i = 0; i < 3; ++i) E[3 * k + i] = delta[i];
    }
    SingularValueDecomposition fresh(JACOBIAN_ROWS, MAX_DOFS);
    const Step delT = pseudo_inverse(J, fresh) * E;
    int j = 0;
    for (JointBase* joint : system.joints) joint->apply_step(delT, j);
}

std::vector<float> targets(const System& system) {
    std::vector<float> values;
    for (const JointBase* joint : system.joints)
        for (float value : {joint->dof_x.value_target, joint->dof_y.value_target, joint->dof_z.value_target,
                            joint->dof_slide.value_target})
            values.push_back(value);
    return values;
}

void expect_same_targets(const System& solved, const System& reference, int step) {
    const std::vector<float> a = targets(solved);
    const std::vector<float> b = targets(reference);
    ASSERT_EQ(a.size(), b.size());
    expect_same_bits(a.data(), b.data(), static_cast<int>(a.size()), "target", step);
}

class SolverReuseTest : public CheckedTest {};

// Several solve(10) calls per goal, the displayed pose following as in the demonstration, toward
// reachable goals, one out of reach and one that keeps the chain stretched (a singular Jacobian).
TEST_F(SolverReuseTest, SolveMatchesNewDecompositionsAndPerQueryFrames) {
    const Vec3f goals[] = {Vec3f(1.5f, 0, 1.5f), Vec3f(-1, 1.5f, 1), Vec3f(10, 10, 10), Vec3f(0, 5, 0),
                           Vec3f(1e-4f, 3, 0)};
    int step = 0;
    for (const Vec3f& goal : goals) {
        DemoChain solved;
        DemoChain reference;
        solved.effector->goal = reference.effector->goal = goal;
        for (int call = 0; call < 4; ++call, ++step) {
            solved.system.solve(10);
            for (int n = 0; n < 10; ++n) reference_iteration(reference.system, {reference.effector});
            expect_same_targets(solved.system, reference.system, step);
            for (JointBase* joint : solved.system.joints) joint->update(1.0f);
            for (JointBase* joint : reference.system.joints) joint->update(1.0f);
        }
    }
    EXPECT_TRUE(checks().empty());
}

// Two effectors on one chain of eight degrees of freedom: the inner effector's frames are shared
// with the outer one's within an iteration.
TEST_F(SolverReuseTest, TwoEffectorsShareFramesWithoutChangingTheResult) {
    struct Chain {
        Chain() {
            RigidBody* upper = demo.system.add_rigid(get_translate(0, -0.5f, 0), get_translate(0, 0.5f, 0));
            demo.system.add_joint_ball(demo.tip, upper, 10, -20, 5);
            RigidBody* end = demo.system.add_rigid(get_translate(0, -0.5f, 0), get_translate(0, 0.5f, 0));
            demo.system.add_joint_slide(upper, end, 0.1f);
            outer = end->add_effector(Vec3f(0, 0.5f, 0));
            demo.effector->goal = Vec3f(1, 1.5f, 0.5f);
            outer->goal = Vec3f(-1, 2, 1.5f);
        }
        DemoChain demo;
        Effector* outer;
    };
    Chain solved;
    Chain reference;
    for (int call = 0; call < 3; ++call) {
        solved.demo.system.solve(10);
        for (int n = 0; n < 10; ++n) reference_iteration(reference.demo.system, {reference.demo.effector, reference.outer});
        expect_same_targets(solved.demo.system, reference.demo.system, call);
    }
    EXPECT_TRUE(checks().empty());
}

}  // namespace
