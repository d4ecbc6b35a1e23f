// Goals of every kind: their rows and distances worked out by hand, the Jacobian's pose rows
// against finite differences on a robot and on a System, and every method on pose,
// orientation and mixed goals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kinematics/goal.hpp"
#include "kinematics/solvers/dense_jacobian.hpp"
#include "kinematics/solvers/registry.hpp"
#include "kinematics/solvers/robot_chain.hpp"
#include "kinematics/solvers/system_chain.hpp"
#include "test_chains.hpp"
#include "support/test_robot.hpp"

namespace {

using namespace Brakel;
using Solvers::Axes;
using Solvers::KinematicChain;

Eigen::Isometry3d turned_about_z(double angle, const Eigen::Vector3d& at) {
    Eigen::Isometry3d pose = Eigen::Isometry3d::Identity();
    pose.linear() = Eigen::AngleAxisd(angle, Eigen::Vector3d::UnitZ()).toRotationMatrix();
    pose.translation() = at;
    return pose;
}

TEST(GoalKinds, RowsErrorsAndDistancesAsWorkedOutByHand) {
    EXPECT_EQ(goal_rows(GoalKind::Position), 3);
    EXPECT_EQ(goal_rows(GoalKind::Pose), 6);
    EXPECT_EQ(goal_rows(GoalKind::Orientation), 3);
    for (GoalKind kind : {GoalKind::Position, GoalKind::Pose, GoalKind::Orientation}) {
        GoalKind read = GoalKind::Position;
        ASSERT_TRUE(goal_kind_from_name(goal_kind_name(kind), read));
        EXPECT_EQ(read, kind);
    }
    GoalKind unknown = GoalKind::Pose;
    EXPECT_FALSE(goal_kind_from_name("twist", unknown));

    // The goal turned a quarter about z from the identity, 0.3 along x and 0.4 along y away.
    Goal goal;
    goal.kind = GoalKind::Pose;
    goal.position = Eigen::Vector3d(0.3, 0.4, 0);
    goal.orientation = Eigen::Quaterniond(Eigen::AngleAxisd(M_PI / 2, Eigen::Vector3d::UnitZ()));
    const Eigen::Isometry3d at_origin = Eigen::Isometry3d::Identity();
    double rows[6];
    goal_error(goal, at_origin, rows);
    const double expected[6] = {0.3, 0.4, 0, 0, 0, M_PI / 2};
    for (int r = 0; r < 6; ++r) EXPECT_NEAR(rows[r], expected[r], 1e-12) << r;

    const GoalDistance distance = goal_distance(goal, at_origin);
    EXPECT_NEAR(distance.position, 0.5, 1e-12);
    EXPECT_NEAR(distance.orientation, M_PI / 2, 1e-12);

    // Three quarters the other way is the same pose as one quarter: the error takes the short way.
    goal_error(goal, turned_about_z(-M_PI, Eigen::Vector3d::Zero()), rows);
    EXPECT_NEAR(std::fabs(rows[5]), M_PI / 2, 1e-12);

    // Bands: rows within them count as met, the rest only by their excess.
    goal.bands = {0.3, 0.1, 0, 0, 0, M_PI};
    const GoalDistance banded = goal_distance(goal, at_origin);
    EXPECT_NEAR(banded.position, 0.3, 1e-12);
    EXPECT_NEAR(banded.orientation, 0.0, 1e-12);
    EXPECT_FALSE(goal_met(goal, at_origin, 0.29));
    EXPECT_TRUE(goal_met(goal, at_origin, 0.31));

    // An orientation goal has no position rows; a position goal no orientation rows.
    Goal orientation_only = goal;
    orientation_only.kind = GoalKind::Orientation;
    orientation_only.bands = {};
    goal_error(orientation_only, at_origin, rows);
    EXPECT_NEAR(rows[2], M_PI / 2, 1e-12);
    EXPECT_EQ(goal_distance(orientation_only, at_origin).position, 0.0);
    Goal position_only = goal;
    position_only.kind = GoalKind::Position;
    position_only.bands = {};
    EXPECT_EQ(goal_distance(position_only, at_origin).orientation, 0.0);

    Goal broken = position_only;
    broken.position.x() = NAN;
    EXPECT_FALSE(goal_met(broken, at_origin, 1e9));
}

// A chain under test with its values: a robot, or the demo System with a pose goal on its
// effector.
struct Fixture {
    Robot::Model model = test_robot::odd_arm();
    Robot::Data data{model};
    std::vector<Robot::Tip> tips;
    std::vector<Goal> goals;
    std::unique_ptr<DemoChain> demo;
    std::unique_ptr<KinematicChain> chain;
};

using FixtureMaker = std::function<void(Fixture&, GoalKind)>;

void robot_fixture(Fixture& f, GoalKind kind) {
    f.tips = {{test_robot::tool(f.model), kind}};
    f.goals.assign(1, Goal());
    f.goals[0].kind = kind;
    f.goals[0].angle_weight = 0.7;
    auto chain = std::make_unique<Solvers::RobotChain>(f.model, f.data, f.tips, f.goals);
    Eigen::VectorXd q(f.model.nq);
    q << 0.4, -0.6, 0.05, 0.9, -2.2, 1.1;
    chain->set_configuration(q);
    f.chain = std::move(chain);
}

void system_fixture(Fixture& f, GoalKind kind) {
    f.demo = std::make_unique<DemoChain>();
    f.demo->ball->dof_x.value_target = 20;
    f.demo->ball->dof_y.value_target = -35;
    f.demo->ball->dof_z.value_target = 50;
    f.demo->effector->goal = Vec3f(1, 1, 1);
    f.goals.assign(1, Goal());
    f.goals[0].kind = kind;
    f.goals[0].angle_weight = 1.3;
    f.chain = std::make_unique<Solvers::SystemChain>(f.demo->system, &f.goals);
}

// Exact axes against central differences of the effector's pose: the position's rate, and the
// world angular velocity log(R(q + h) R(q - h)^T) / 2h, each row weighted as the goal says.
TEST(PoseGoals, JacobianRowsMatchFiniteDifferences) {
    const std::pair<const char*, FixtureMaker> makers[] = {{"robot", robot_fixture}, {"system", system_fixture}};
    for (const auto& [name, make] : makers)
        for (GoalKind kind : {GoalKind::Position, GoalKind::Pose, GoalKind::Orientation}) {
            Fixture f;
            make(f, kind);
            KinematicChain& chain = *f.chain;
            Eigen::MatrixXd J;
            Eigen::VectorXd e;
            ASSERT_TRUE(Solvers::build_dense(chain, Axes::Exact, J, e));
            ASSERT_EQ(J.rows(), goal_rows(kind));
            // The System moves in single precision: a coarser step and tolerance.
            const bool single = std::string(name) == "system";
            const double h = single ? 1e-3 : 1e-6;
            const double tolerance = single ? 2e-3 : 1e-7;
            for (int c = 0; c < chain.columns(); ++c) {
                const double value = chain.value(c);
                chain.set_value(c, value + h);
                const Eigen::Isometry3d plus = chain.effector_pose(0);
                chain.set_value(c, value - h);
                const Eigen::Isometry3d minus = chain.effector_pose(0);
                chain.set_value(c, value);
                const Eigen::Vector3d linear = (plus.translation() - minus.translation()) / (2 * h);
                const Eigen::AngleAxisd turn(plus.linear() * minus.linear().transpose());
                const Eigen::Vector3d angular = turn.angle() * turn.axis() / (2 * h);
                Eigen::VectorXd expected(6);
                expected << linear, chain.goal(0).angle_weight * angular;
                const Eigen::VectorXd column = J.col(c);
                const Eigen::VectorXd wanted = kind == GoalKind::Position    ? Eigen::VectorXd(expected.head(3))
                                               : kind == GoalKind::Orientation ? Eigen::VectorXd(expected.tail(3))
                                                                               : expected;
                EXPECT_LT((column - wanted).cwiseAbs().maxCoeff(), tolerance)
                    << name << ' ' << goal_kind_name(kind) << " column " << c << "\n"
                    << column.transpose() << "\n"
                    << wanted.transpose();
            }
        }
}

// Goals taken from other poses of the robot: a tool pose, a tool orientation, and on a
// two-tip robot a position for one tip and a pose for the other. Every method comes closer;
// the Newton-like ones meet the goal.
TEST(PoseGoals, EveryMethodTakesEveryKind) {
    Robot::Model model = test_robot::odd_arm();
    struct Case {
        const char* name;
        std::vector<Robot::Tip> tips;
    };
    const int tool = test_robot::tool(model);
    const Case cases[] = {
        {"pose", {{tool, GoalKind::Pose}}},
        {"orientation", {{tool, GoalKind::Orientation}}},
        {"position and pose", {{tool - 3, GoalKind::Position}, {tool, GoalKind::Pose}}},
    };
    std::mt19937 random(5);
    for (const Case& c : cases) {
        Robot::Data data(model);
        // The goals: the tips where a nearby configuration puts them.
        Eigen::VectorXd start(model.nq);
        start << 0.2, 0.3, 0.0, -0.4, 0.5, 0.6;
        Eigen::VectorXd target = start;
        std::uniform_real_distribution<double> nudge(-0.3, 0.3);
        for (int i = 0; i < model.nq; ++i) target[i] += i == 2 ? 0.2 * nudge(random) : nudge(random);
        data.q = target;
        Robot::forward_kinematics(model, data);
        std::vector<Goal> goals;
        for (const Robot::Tip& tip : c.tips) {
            Goal goal;
            goal.kind = tip.kind;
            goal.position = data.link_world[tip.link].translation();
            goal.orientation = Eigen::Quaterniond(data.link_world[tip.link].linear());
            goals.push_back(goal);
        }
        for (const Solvers::Method& method : Solvers::methods()) {
            Solvers::RobotChain chain(model, data, c.tips, goals);
            chain.set_configuration(start);
            Solvers::SolveRequest request;
            request.iterations = 300;
            request.tolerance = 1e-9;
            const Solvers::SolveOutcome outcome = method.make()->solve(chain, request);
            const std::string what = std::string(c.name) + ' ' + method.name;
            if (std::string(method.name) == "pinv" && chain.rows() > 6) {
                EXPECT_TRUE(outcome.refused()) << what;
                continue;
            }
            ASSERT_FALSE(outcome.refused()) << what << ": " << outcome.refusal;
            double before = 0, after = 0;
            for (size_t k = 0; k < goals.size(); ++k) {
                before += outcome.before[k].position + outcome.before[k].orientation;
                after += outcome.after[k].position + outcome.after[k].orientation;
            }
            EXPECT_LT(after, before) << what;
            for (int col = 0; col < chain.columns(); ++col) {
                EXPECT_GE(chain.value(col), chain.lower(col)) << what;
                EXPECT_LE(chain.value(col), chain.upper(col)) << what;
            }
            const std::string name = method.name;
            if (name == "lm" || name == "dls" || name == "sdls" || name == "pinv") EXPECT_TRUE(outcome.met) << what << ' ' << after;
        }
    }
}

}  // namespace
