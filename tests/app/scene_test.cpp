#include <cmath>
#include <random>

#include "app/app_state.hpp"
#include "app/scene.hpp"
#include "kinematics/kinematics.hpp"
#include "math/math.hpp"
#include "support/check_recorder.hpp"

namespace {

using namespace Brakel;

// The ball joint sits at (0, 0.5, 0) and the tip is 2 + slide away from it, so with the slide in
// [-0.3, 0.5] the reachable goals form the shell 1.7 ... 2.5 around the joint.
const Vec3f BALL_JOINT(0, 0.5f, 0);
constexpr float SLIDE_MIN = -0.3f;
constexpr float SLIDE_MAX = 0.5f;

// Builds the scene for one test and tears it down after it.
class SceneTest : public CheckedTest {
protected:
    void SetUp() override { App::build_scene(); }
    void TearDown() override { App::destroy_scene(); }

    JointBase& ball() const { return *App::system->joints[0]; }
    JointBase& slide() const { return *App::system->joints[1]; }
    float distance_to_goal() const { return length(App::effector->get_position() - App::effector->goal); }

    // Every value of every degree of freedom is finite and the slide keeps to its limits.
    void expect_sane_pose() const {
        for (const JointBase* joint : App::system->joints)
            for (const JointBase::DOFBase* dof : {static_cast<const JointBase::DOFBase*>(&joint->dof_x),
                                                  static_cast<const JointBase::DOFBase*>(&joint->dof_y),
                                                  static_cast<const JointBase::DOFBase*>(&joint->dof_z),
                                                  static_cast<const JointBase::DOFBase*>(&joint->dof_slide)}) {
                EXPECT_TRUE(std::isfinite(dof->value));
                EXPECT_TRUE(std::isfinite(dof->value_target));
            }
        EXPECT_GE(slide().dof_slide.value, SLIDE_MIN);
        EXPECT_LE(slide().dof_slide.value, SLIDE_MAX);
    }

    // Calls step_solver() until the displayed effector is within the tolerance, at most
    // `max_calls` times; returns how many calls that took (max_calls + 1 if it never got there).
    int step_until_reached(int max_calls) {
        for (int call = 1; call <= max_calls; ++call) {
            App::step_solver();
            expect_sane_pose();
            if (distance_to_goal() < App::GOAL_TOLERANCE) return call;
        }
        return max_calls + 1;
    }
};

TEST(AppStateTest, StartsWithTheDemonstrationDefaults) {
    EXPECT_TRUE(App::running);
    EXPECT_EQ(App::window_width, 1024);
    EXPECT_EQ(App::window_height, 768);
    EXPECT_EQ(App::camera_angles[0], 20.0f);
    EXPECT_EQ(App::camera_angles[1], 20.0f);
    EXPECT_EQ(App::camera_distance, 6.0f);
    EXPECT_EQ(App::system, nullptr);
    EXPECT_EQ(App::effector, nullptr);
}

TEST_F(SceneTest, BuildsTheDemonstrationChain) {
    ASSERT_EQ(App::system->rigids.size(), 3u);
    ASSERT_EQ(App::system->joints.size(), 2u);
    EXPECT_NE(dynamic_cast<JointBall*>(&ball()), nullptr);
    EXPECT_NE(dynamic_cast<JointSlide*>(&slide()), nullptr);
    EXPECT_EQ(ball().rigid_parent, App::system->rigids[0]);
    EXPECT_EQ(ball().rigid_child, App::system->rigids[1]);
    EXPECT_EQ(slide().rigid_child, App::system->rigids[2]);
    EXPECT_FALSE(ball().dof_x.constrained || ball().dof_y.constrained || ball().dof_z.constrained);
    EXPECT_TRUE(slide().dof_slide.constrained);
    EXPECT_EQ(slide().dof_slide.constraint_min, SLIDE_MIN);
    EXPECT_EQ(slide().dof_slide.constraint_max, SLIDE_MAX);

    EXPECT_EQ(App::effector->rigid, App::system->rigids[2]);
    EXPECT_EQ(App::effector->get_position(), Vec3f(0, 2.5f, 0));
    EXPECT_EQ(App::effector->goal, Vec3f(1.5f, 0, 1.5f));
    EXPECT_EQ(truncate(ball().get_transform_world() * Vec4f(0, 0, 0, 1)), BALL_JOINT);
    EXPECT_EQ(truncate(slide().get_transform_world() * Vec4f(0, 0, 0, 1)), Vec3f(0, 1.5f, 0));
    EXPECT_TRUE(checks().empty());
}

// The first call moves the displayed pose; the effector arrives within a few calls, and from
// then on step_solver() leaves the chain alone until the goal moves.
TEST_F(SceneTest, StepSolverReachesTheGoalThenRestsUntilItMoves) {
    App::step_solver();
    EXPECT_NE(App::effector->get_position(), Vec3f(0, 2.5f, 0));
    EXPECT_EQ(ball().dof_x.value, ball().dof_x.value_target);  // update(1) follows the solve

    EXPECT_LE(step_until_reached(10), 10);
    EXPECT_LT(distance_to_goal(), 0.001f);

    // A target that differs from its displayed value shows whether solve() and update() ran.
    ball().dof_y.value_target = ball().dof_y.value + 5.0f;
    for (int call = 0; call < 3; ++call) App::step_solver();
    EXPECT_EQ(ball().dof_y.value_target, ball().dof_y.value + 5.0f);

    App::effector->goal = Vec3f(-1.5f, 0.5f, 1.2f);  // 1.92 from the ball joint
    App::step_solver();
    EXPECT_EQ(ball().dof_y.value, ball().dof_y.value_target);
    EXPECT_LE(step_until_reached(10), 10);
    EXPECT_TRUE(checks().empty());
}

TEST_F(SceneTest, AnUnreachableGoalKeepsTheSolverRunningWithoutFailure) {
    App::effector->goal = Vec3f(10, 10, 10);
    for (int call = 0; call < 30; ++call) {
        ball().dof_y.value_target += 1.0f;  // undone by update(1) whenever the solver runs
        App::step_solver();
        EXPECT_EQ(ball().dof_y.value, ball().dof_y.value_target);
        expect_sane_pose();
    }
    EXPECT_GT(distance_to_goal(), length(App::effector->goal - BALL_JOINT) - 2.5f - 1e-4f);
    EXPECT_TRUE(checks().empty());
}

// A user dragging the goal around: goals inside the reachable shell, inside its hole, beyond it
// and out to the picking limits, one after another on the same chain (fixed seed).
TEST_F(SceneTest, DrivenToManyGoalsTheChainStaysSane) {
    std::mt19937 random(2014);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_real_distribution<float> radius(0.2f, 16.0f);
    int reachable = 0;
    for (int n = 0; n < 48; ++n) {
        Vec3f direction;
        do direction = Vec3f(unit(random), unit(random), unit(random));
        while (length(direction) < 0.1f || length(direction) > 1.0f);
        const float r = n % 3 == 0 ? 1.75f + 0.7f * (0.5f + 0.5f * unit(random)) : radius(random);
        Vec3f goal = BALL_JOINT + r * normalize(direction);
        for (int i = 0; i < 3; ++i) goal[i] = clamp(goal[i], -10, 10);
        App::effector->goal = goal;
        const float reach = length(goal - BALL_JOINT);
        const int calls = step_until_reached(20);
        if (reach > 1.71f && reach < 2.49f) {
            ++reachable;
            EXPECT_LE(calls, 20) << "goal " << goal[0] << ' ' << goal[1] << ' ' << goal[2];
        } else if (reach < 1.69f || reach > 2.51f) {
            EXPECT_GT(calls, 20) << "goal " << goal[0] << ' ' << goal[1] << ' ' << goal[2];
        }
    }
    EXPECT_GE(reachable, 16);
    EXPECT_TRUE(checks().empty());
}

}  // namespace
