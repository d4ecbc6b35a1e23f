#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kinematics/demo_chain.hpp"
#include "lab/goals.hpp"
#include "lab/random.hpp"
#include "math/vector.hpp"

namespace {

constexpr double PI = 3.14159265358979323846;

// The demo chain's effector written out: the ball joint sits at (0, 0.5, 0) and turns the rest
// of the chain, (0, 2 + slide, 0) from it, by Rx(x) * Ry(y) * Rz(z).
Vec3f demo_effector(double x_degrees, double y_degrees, double z_degrees, double slide) {
    const double x = x_degrees * PI / 180, y = y_degrees * PI / 180, z = z_degrees * PI / 180;
    const double length = 2.0 + slide;
    // Rz, then Ry, then Rx applied to (0, length, 0).
    const double zx = -length * std::sin(z), zy = length * std::cos(z), zz = 0;
    const double yx = zx * std::cos(y) + zz * std::sin(y), yy = zy, yz = -zx * std::sin(y) + zz * std::cos(y);
    const double xx = yx, xy = yy * std::cos(x) - yz * std::sin(x), xz = yy * std::sin(x) + yz * std::cos(x);
    return Vec3f(static_cast<float>(xx), static_cast<float>(0.5 + xy), static_cast<float>(xz));
}

TEST(LabGoals, ReachableGoalsAreWhereTheSampledPoseLeavesTheEffector) {
    DemoChain chain;
    chain.ball->dof_x.value_target = 12.0f;
    chain.slide->dof_slide.value = 0.25f;
    Lab::LabRandom random(7);
    const std::vector<Lab::Goal> goals = Lab::sample_reachable_goals(chain.system, {chain.effector}, 200, random);

    ASSERT_EQ(goals.size(), 200u);
    for (const Lab::Goal& goal : goals) {
        EXPECT_EQ(goal.kind, Lab::GoalKind::Reachable);
        ASSERT_EQ(goal.pose.size(), 4u);  // ball X, Y, Z, then the slide
        ASSERT_EQ(goal.positions.size(), 1u);
        for (int axis = 0; axis < 3; ++axis) {  // the ball has no limits
            EXPECT_GE(goal.pose[axis], -180.0f);
            EXPECT_LT(goal.pose[axis], 180.0f);
        }
        EXPECT_GE(goal.pose[3], -0.3f);
        EXPECT_LE(goal.pose[3], 0.5f);
        const Vec3f expected = demo_effector(goal.pose[0], goal.pose[1], goal.pose[2], goal.pose[3]);
        EXPECT_LT(length(goal.positions[0] - expected), 1e-5f);
    }
    // The chain is left as it was.
    EXPECT_EQ(chain.ball->dof_x.value_target, 12.0f);
    EXPECT_EQ(chain.ball->dof_y.value_target, 0.0f);
    EXPECT_EQ(chain.slide->dof_slide.value, 0.25f);
    EXPECT_EQ(chain.slide->dof_slide.value_target, 0.0f);
}

TEST(LabGoals, SamplingCoversTheLimitsAndRepeatsWithTheSeed) {
    DemoChain chain;
    Lab::LabRandom first(3), second(3), other(4);
    const std::vector<Lab::Goal> a = Lab::sample_reachable_goals(chain.system, {chain.effector}, 500, first);
    const std::vector<Lab::Goal> b = Lab::sample_reachable_goals(chain.system, {chain.effector}, 500, second);
    const std::vector<Lab::Goal> c = Lab::sample_reachable_goals(chain.system, {chain.effector}, 500, other);
    float slide_min = 1, slide_max = -1;
    for (std::size_t g = 0; g < a.size(); ++g) {
        EXPECT_EQ(a[g].pose, b[g].pose);
        slide_min = std::min(slide_min, a[g].pose[3]);
        slide_max = std::max(slide_max, a[g].pose[3]);
    }
    EXPECT_NE(a[0].pose, c[0].pose);
    // 500 uniform draws leave no gap wider than a few percent at either end of [-0.3, 0.5].
    EXPECT_LT(slide_min, -0.27f);
    EXPECT_GT(slide_max, 0.47f);
}

TEST(LabGoals, UnreachableGoalsLieBeyondTheReachInEveryDirection) {
    const float reach = 3.0f;  // the demo chain's effector is never farther than 0.5 + 2.5 from the origin
    Lab::LabRandom random(11);
    const std::vector<Lab::Goal> goals = Lab::sample_unreachable_goals(2, reach, 1000, random);
    ASSERT_EQ(goals.size(), 1000u);
    Vec3f sum(MatrixInit::Zeros);
    int octants[8] = {};
    for (const Lab::Goal& goal : goals) {
        EXPECT_EQ(goal.kind, Lab::GoalKind::Unreachable);
        EXPECT_TRUE(goal.pose.empty());
        ASSERT_EQ(goal.positions.size(), 2u);
        for (const Vec3f& position : goal.positions) {
            EXPECT_NEAR(length(position), 1.5f * reach, 1e-4f);
            sum = sum + (1.0f / length(position)) * position;
            ++octants[(position[0] > 0) + 2 * (position[1] > 0) + 4 * (position[2] > 0)];
        }
        EXPECT_NE(goal.positions[0], goal.positions[1]);
    }
    // Uniform on the sphere: 2000 unit vectors average near zero and fill every octant about
    // equally (250 each on average).
    EXPECT_LT(length((1.0f / 2000.0f) * sum), 0.06f);
    for (int octant : octants) EXPECT_GT(octant, 180);
}

}  // namespace
