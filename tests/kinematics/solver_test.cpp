#include <cmath>
#include <random>

#include "demo_chain.hpp"
#include "math/math.hpp"
#include "support/check_recorder.hpp"
#include "support/float_checks.hpp"

namespace {

using namespace Brakel;

struct Targets {
    float x, y, z, slide;
};
Targets targets_of(const DemoChain& chain) {
    return {chain.ball->dof_x.value_target, chain.ball->dof_y.value_target, chain.ball->dof_z.value_target,
            chain.slide->dof_slide.value_target};
}
void expect_unchanged(const DemoChain& chain, const Targets& before) {
    const Targets after = targets_of(chain);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.z, before.z);
    EXPECT_EQ(after.slide, before.slide);
}

class SolverTest : public CheckedTest {};

// The demonstration's first iteration from the rest pose, stage by stage.
TEST_F(SolverTest, FirstIterationFromTheRestPose) {
    DemoChain chain;
    const Vec3f si = chain.effector->get_position_target();
    EXPECT_EQ(si, Vec3f(0, 2.5f, 0));
    Jacobian J(MatrixInit::Zeros);
    int j = 0;
    for (const JointBase* joint : chain.system.joints) joint->fill_jacobian(J, 0, j, si);
    const float columns[4][3] = {{0, 0, 2}, {0, 0, 0}, {-2, 0, 0}, {0, 1, 0}};
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 6; ++r) EXPECT_EQ(J(r, c), c < 4 && r < 3 ? columns[c][r] : 0.0f) << r << ',' << c;

    const Vec3f E = chain.effector->goal - si;
    EXPECT_EQ(E, Vec3f(1.5f, -2.5f, 1.5f));
    ErrorVector error(MatrixInit::Zeros);
    for (int i = 0; i < 3; ++i) error[i] = E[i];
    const Step delT = pseudo_inverse(J) * error;
    const float expected_step[8] = {0.75f, 0, -0.75f, -2.5f, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(delT[i], expected_step[i], 1e-5f) << i;

    chain.system.solve(1);
    EXPECT_NEAR(chain.ball->dof_x.value_target, 42.97f, 0.01f);
    EXPECT_NEAR(chain.ball->dof_y.value_target, 0.0f, 1e-4f);
    EXPECT_NEAR(chain.ball->dof_z.value_target, -42.97f, 0.01f);
    EXPECT_EQ(chain.slide->dof_slide.value_target, -0.3f);
    // solve() leaves the displayed pose to update().
    EXPECT_EQ(chain.ball->dof_x.value, 0.0f);
    EXPECT_EQ(chain.effector->get_position(), Vec3f(0, 2.5f, 0));
    EXPECT_TRUE(checks().empty());
}

TEST_F(SolverTest, NoIterationsOrNoErrorMeansNoChange) {
    DemoChain chain;
    const Targets rest = targets_of(chain);
    chain.system.solve(0);
    chain.system.solve(-3);
    expect_unchanged(chain, rest);

    chain.effector->goal = chain.effector->get_position_target();
    chain.system.solve(5);
    expect_unchanged(chain, rest);
    EXPECT_TRUE(checks().empty());
}

// One slide whose axis points at the goal: the Jacobian is the unit axis, so one step moves the
// slide by exactly the distance along it.
TEST_F(SolverTest, SingleSlideReachesAGoalOnItsAxisInOneStep) {
    System system;
    RigidBody* base = system.add_rigid(Mat4x4f(MatrixInit::Identity), get_rotate_degrees(Vec3f(0, 0, 1), -90));
    RigidBody* rod = system.add_rigid(Mat4x4f(MatrixInit::Identity), Mat4x4f(MatrixInit::Identity));
    Effector* tip = rod->add_effector(Vec3f(0, 0, 0));
    JointSlide* slide = system.add_joint_slide(base, rod, 0);
    tip->goal = Vec3f(1.25f, 0, 0);  // the slide axis is world +X
    system.solve(1);
    EXPECT_NEAR(slide->dof_slide.value_target, 1.25f, 1e-6f);
    expect_near(tip->get_position_target(), tip->goal, 1e-6f);
}

// Goals made from random poses of the chain itself are reachable; ten iterations get there and
// stay within the slide's limits.
TEST_F(SolverTest, ReachesGoalsTakenFromRandomPoses) {
    std::mt19937 random(42);
    std::uniform_real_distribution<float> angle(-60.0f, 60.0f);
    std::uniform_real_distribution<float> length(-0.3f, 0.5f);
    for (int n = 0; n < 20; ++n) {
        DemoChain chain;
        chain.ball->dof_x.value_target = angle(random);
        chain.ball->dof_y.value_target = angle(random);
        chain.ball->dof_z.value_target = angle(random);
        chain.slide->dof_slide.value_target = length(random);
        const Vec3f goal = chain.effector->get_position_target();
        DemoChain solver;
        solver.effector->goal = goal;
        solver.system.solve(10);
        expect_near(solver.effector->get_position_target(), goal, 1e-3f);
        EXPECT_GE(solver.slide->dof_slide.value_target, -0.3f);
        EXPECT_LE(solver.slide->dof_slide.value_target, 0.5f);
    }
    EXPECT_TRUE(checks().empty());
}

void set_targets(DemoChain& chain, const Targets& targets) {
    chain.ball->dof_x.value_target = targets.x;
    chain.ball->dof_y.value_target = targets.y;
    chain.ball->dof_z.value_target = targets.z;
    chain.slide->dof_slide.value_target = targets.slide;
}

// Five bodies, ball-slide-ball-slide: eight degrees of freedom and two effectors exactly fill
// the matrices. The inner effector is not moved by the outer joints; if their columns were
// filled for it anyway, the step would throw the outer tip millions of units away.
struct EightDOFChain {
    EightDOFChain() {
        RigidBody* upper = chain.system.add_rigid(get_translate(0, -0.5f, 0), get_translate(0, 0.5f, 0));
        upper_ball = chain.system.add_joint_ball(chain.tip, upper, 0, 0, 0);
        RigidBody* end = chain.system.add_rigid(get_translate(0, -0.5f, 0), get_translate(0, 0.5f, 0));
        chain.system.add_joint_slide(upper, end, 0);
        outer = end->add_effector(Vec3f(0, 0.5f, 0));
    }
    DemoChain chain;
    JointBall* upper_ball;
    Effector* outer;
};

TEST_F(SolverTest, ChainAtTheLimitsSolvesForAnEffectorShortOfTheEnd) {
    EightDOFChain pose;
    set_targets(pose.chain, {20, 5, -30, 0.2f});
    pose.upper_ball->dof_x.value_target = -25;
    pose.upper_ball->dof_y.value_target = 10;
    pose.upper_ball->dof_z.value_target = 40;
    pose.chain.system.joints.back()->dof_slide.value_target = 0.3f;

    EightDOFChain solver;
    set_targets(solver.chain, {15, 0, -20, 0.1f});
    solver.upper_ball->dof_x.value_target = -15;
    solver.upper_ball->dof_z.value_target = 30;
    solver.chain.effector->goal = pose.chain.effector->get_position_target();
    solver.outer->goal = pose.outer->get_position_target();
    solver.chain.system.solve(10);
    expect_near(solver.chain.effector->get_position_target(), solver.chain.effector->goal, 1e-3f);
    expect_near(solver.outer->get_position_target(), solver.outer->goal, 1e-3f);
    EXPECT_TRUE(checks().empty());
}

// Moore-Penrose conditions checked against the matrix itself, for the shapes the solver meets
// with full row rank: two effectors and eight degrees of freedom, one effector and eight, and
// the demonstration's one effector and four (unused rows and columns zero).
TEST(PseudoInverseTest, SatisfiesThePenroseConditions) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> entry(-2.0f, 2.0f);
    const int shapes[][2] = {{6, 8}, {3, 8}, {3, 4}};
    for (const auto& shape : shapes) {
        const int used_rows = shape[0];
        const int used_columns = shape[1];
        for (int n = 0; n < 5; ++n) {
            Jacobian J(MatrixInit::Zeros);
            for (int r = 0; r < used_rows; ++r)
                for (int c = 0; c < used_columns; ++c) J(r, c) = entry(random);
            const JacobianPseudoInverse P = pseudo_inverse(J);
            const Jacobian JPJ = J * P * J;
            const JacobianPseudoInverse PJP = P * J * P;
            const Matrix<float, 6, 6> JP = J * P;
            const Matrix<float, 8, 8> PJ = P * J;
            for (int r = 0; r < 6; ++r)
                for (int c = 0; c < 8; ++c) {
                    EXPECT_NEAR(JPJ(r, c), J(r, c), 1e-4f) << used_rows << 'x' << used_columns;
                    EXPECT_NEAR(PJP(c, r), P(c, r), 1e-4f * (1 + std::fabs(P(c, r)))) << used_rows << 'x' << used_columns;
                }
            for (int r = 0; r < 6; ++r)
                for (int c = 0; c < 6; ++c) EXPECT_NEAR(JP(r, c), JP(c, r), 1e-4f);
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c) EXPECT_NEAR(PJ(r, c), PJ(c, r), 1e-4f);
            // Unused columns of J give unused rows of the pseudo-inverse, and unused rows of J
            // unused columns.
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 6; ++c)
                    if (r >= used_columns || c >= used_rows) {
                        EXPECT_NEAR(P(r, c), 0.0f, 1e-6f);
                    }
        }
    }
}

}  // namespace
