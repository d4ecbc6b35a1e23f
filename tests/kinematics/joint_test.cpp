#include <cmath>
#include <random>

#include "demo_chain.hpp"
#include "kinematics/solvers/jacobian_builder.hpp"
#include "kinematics/solvers/system_chain.hpp"
#include "math/math.hpp"
#include "support/check_recorder.hpp"
#include "support/float_checks.hpp"

namespace {

using namespace Brakel;

constexpr float HALF_PI = 1.5707963267948966f;

// A root body and one body above it, joined at (0, 0.5, 0).
struct TwoBodies {
    System system;
    RigidBody* base = system.add_rigid(Mat4x4f(MatrixInit::Identity), get_translate(0, 0.5f, 0));
    RigidBody* top = system.add_rigid(get_translate(0, -0.5f, 0), get_translate(0, 0.5f, 0));
};

TEST(JointTest, LocalTransformsOfTheRestPose) {
    TwoBodies ball_bodies;
    const JointBall* ball = ball_bodies.system.add_joint_ball(ball_bodies.base, ball_bodies.top, 0, 0, 0);
    EXPECT_EQ(ball->get_transform_local(), Mat4x4f(MatrixInit::Identity));

    TwoBodies slide_bodies;
    const JointSlide* slide = slide_bodies.system.add_joint_slide(slide_bodies.base, slide_bodies.top, 0.2f);
    EXPECT_EQ(slide->get_transform_local(), get_translate(0, 0.2f, 0));
    EXPECT_EQ(slide->get_transform_world(), get_translate(0, 0.7f, 0));
}

// The rotations compose as Rx * Ry * Rz: with X and Y at 90 degrees the local X axis ends up
// on world Y (Ry first turns it to -Z, Rx then to +Y); the other order would leave it on -Z.
TEST(JointTest, RotationsComposeXThenYThenZ) {
    TwoBodies bodies;
    JointBall* ball = bodies.system.add_joint_ball(bodies.base, bodies.top, 90, 90, 0);
    expect_near(ball->get_axis_x_target(), Vec3f(0, 1, 0), 1e-6f);
    expect_near(ball->get_axis_z_target(), Vec3f(1, 0, 0), 1e-6f);
    expect_near(ball->get_position_target(), Vec3f(0, 0.5f, 0), 1e-6f);

    // Displayed and target variants are separate.
    ball->dof_x.value_target = 0;
    ball->dof_y.value_target = 0;
    expect_near(ball->get_axis_x_target(), Vec3f(1, 0, 0), 1e-6f);
    expect_near(truncate(ball->get_transform_world() * Vec4f(1, 0, 0, 0)), Vec3f(0, 1, 0), 1e-6f);
}

TEST(JointTest, FillJacobianWritesOneColumnPerSupportedRecord) {
    DemoChain chain;
    const Vec3f si = chain.effector->get_position_target();
    Jacobian J(MatrixInit::Zeros);
    int j = 0;
    chain.ball->fill_jacobian(J, 3, j, si);  // rows 3..5, as for a second effector
    EXPECT_EQ(j, 3);
    chain.slide->fill_jacobian(J, 3, j, si);
    EXPECT_EQ(j, 4);

    const float expected_rows[3][4] = {{0, 0, -2, 0}, {0, 0, 0, 1}, {2, 0, 0, 0}};
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c) {
            const float expected = r >= 3 && c < 4 ? expected_rows[r - 3][c] : 0.0f;
            EXPECT_EQ(J(r, c), expected) << r << ',' << c;
        }
}

// Independent route, over random poses with a fixed seed. An angle column is the effector's
// rate of change per radian of rotation about the joint's fully rotated world axis: nudge the
// joint's world frame T by a small rotation about its own local axis (T * R * inverse(T)) and
// difference the effector's positions. For the slide, and for Z (the last rotation applied), the
// column is also the derivative with respect to the record's own value, so those are nudged
// directly as well. X and Y are not: their Euler angles turn about partly rotated axes.
void expect_jacobian_matches_finite_differences(System& system, Effector& effector, std::mt19937& random) {
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::uniform_real_distribution<float> length(-0.3f, 0.5f);
    const float h = 1e-3f;  // radians or units
    const float tolerance = 2e-3f;
    const Vec3f local_axes[3] = {Vec3f(1, 0, 0), Vec3f(0, 1, 0), Vec3f(0, 0, 1)};

    for (int pose = 0; pose < 20; ++pose) {
        for (JointBase* joint : system.joints) {
            joint->dof_x.value_target = angle(random);
            joint->dof_y.value_target = angle(random);
            joint->dof_z.value_target = angle(random);
            joint->dof_slide.value_target = length(random);
        }
        const Vec3f si = effector.get_position_target();
        const Vec4f si_h(si[0], si[1], si[2], 1);
        Jacobian J(MatrixInit::Zeros);
        int j = 0;
        for (const JointBase* joint : system.joints) joint->fill_jacobian(J, 0, j, si);

        // Central difference of the effector position while `nudge(+1)` / `nudge(-1)` is applied.
        auto rate_of = [&](auto nudge) {
            const Vec3f ahead = nudge(1.0f);
            const Vec3f behind = nudge(-1.0f);
            return (0.5f / h) * (ahead - behind);
        };
        auto expect_column = [&](int column, const Vec3f& rate, const char* what) {
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(J(i, column), rate[i], tolerance) << what << ", pose " << pose << ", column " << column;
        };

        int column = 0;
        for (JointBase* joint : system.joints) {
            const Mat4x4f T = joint->get_transform_world_target();
            const Mat4x4f T_inverse = inverse(T);
            JointBase::DOFAngleBase* angles[3] = {&joint->dof_x, &joint->dof_y, &joint->dof_z};
            for (int a = 0; a < 3; ++a) {
                if (!angles[a]->supported) continue;
                expect_column(column, rate_of([&](float sign) {
                    return truncate(T * get_rotate(local_axes[a], sign * h) * T_inverse * si_h);
                }), "frame rotation");
                if (a == 2) {
                    JointBase::DOFBase& dof = *angles[a];
                    const float held = dof.value_target;
                    expect_column(column, rate_of([&](float sign) {
                        dof.value_target = held + sign * degrees(h);
                        const Vec3f p = effector.get_position_target();
                        dof.value_target = held;
                        return p;
                    }), "Z angle");
                }
                ++column;
            }
            if (joint->dof_slide.supported) {
                JointBase::DOFBase& dof = joint->dof_slide;
                const float held = dof.value_target;
                expect_column(column, rate_of([&](float sign) {
                    dof.value_target = held + sign * h;
                    const Vec3f p = effector.get_position_target();
                    dof.value_target = held;
                    return p;
                }), "slide");
                ++column;
            }
        }
        ASSERT_EQ(column, j);
    }
}

TEST(JointTest, JacobianMatchesFiniteDifferencesOnTheDemoChain) {
    std::mt19937 random(1);
    DemoChain chain;
    expect_jacobian_matches_finite_differences(chain.system, *chain.effector, random);
}

// Tilted body frames, two ball joints and a slide in the middle: a chain where no axis is a
// world axis.
TEST(JointTest, JacobianMatchesFiniteDifferencesOnATiltedChain) {
    std::mt19937 random(2);
    System system;
    const Mat4x4f tilt = get_rotate_degrees(normalize(Vec3f(1, 2, 3)), 25);
    RigidBody* a = system.add_rigid(Mat4x4f(MatrixInit::Identity), get_translate(0.2f, 0.5f, 0) * tilt);
    RigidBody* b = system.add_rigid(tilt * get_translate(0, -0.4f, 0.1f), get_translate(0, 0.6f, 0));
    RigidBody* c = system.add_rigid(get_translate(0, -0.3f, 0), tilt * get_translate(0.1f, 0.3f, 0));
    RigidBody* d = system.add_rigid(get_translate(0, -0.5f, 0), get_translate(0, 0.5f, 0));
    system.add_joint_ball(a, b, 0, 0, 0);
    system.add_joint_slide(b, c, 0);
    system.add_joint_ball(c, d, 0, 0, 0);
    Effector* tip = d->add_effector(Vec3f(0.2f, 0.7f, -0.1f));
    expect_jacobian_matches_finite_differences(system, *tip, random);
}

TEST(JointTest, ApplyStepConvertsAnglesConsumesEntriesInOrderAndConstrains) {
    CheckRecorder recorder;
    DemoChain chain;
    Step delT(MatrixInit::Zeros);
    delT[0] = HALF_PI;
    delT[1] = -HALF_PI;
    delT[2] = 8 * HALF_PI;  // a full turn twice, wrapped away
    delT[3] = 2.0f;         // beyond the slide's upper limit
    delT[4] = 100.0f;       // never read: the chain has four degrees of freedom
    int j = 0;
    chain.ball->apply_step(delT, j);
    EXPECT_EQ(j, 3);
    chain.slide->apply_step(delT, j);
    EXPECT_EQ(j, 4);

    EXPECT_NEAR(chain.ball->dof_x.value_target, 90.0f, 1e-4f);
    EXPECT_NEAR(chain.ball->dof_y.value_target, -90.0f, 1e-4f);
    EXPECT_NEAR(chain.ball->dof_z.value_target, 0.0f, 1e-3f);
    EXPECT_EQ(chain.slide->dof_slide.value_target, 0.5f);
    // Only targets move; the displayed pose waits for update().
    EXPECT_EQ(chain.ball->dof_x.value, 0.0f);
    EXPECT_EQ(chain.slide->dof_slide.value, 0.0f);
    chain.ball->update(1.0f);
    chain.slide->update(1.0f);
    EXPECT_EQ(chain.ball->dof_x.value, chain.ball->dof_x.value_target);
    EXPECT_EQ(chain.slide->dof_slide.value, 0.5f);
    EXPECT_EQ(chain.slide->dof_x.value, 0.0f);
    EXPECT_TRUE(CheckRecorder::messages().empty());
}

// The lab's chains turn with the portable cosine and sine, whose quarter turns are exact; the
// C library's cosf(pi / 2) is about -4.4e-8, so each value below would be off in its last bits
// if the transforms, the solvers' exact columns or a later joint still used it.
TEST(JointTest, PortableTrigReachesEveryJointTheLaterOnesAndTheSolversColumns) {
    TwoBodies bodies;
    JointBall* first = bodies.system.add_joint_ball(bodies.base, bodies.top, 90, 0, 0);
    EXPECT_EQ(first->trig, Trig::Library);  // the demo's own
    bodies.system.set_trig(Trig::Portable);
    RigidBody* tip = bodies.system.add_rigid(get_translate(0, -0.5f, 0), Mat4x4f(MatrixInit::Identity));
    JointBall* second = bodies.system.add_joint_ball(bodies.top, tip, 0, 0, 90);
    ASSERT_EQ(second->trig, Trig::Portable);

    // X then Z a quarter turn: the second joint's X axis goes to world Z, and it stands a unit
    // from the first along the first's turned Y, which is world Z.
    EXPECT_EQ(second->get_axis_x_target(), Vec3f(0, 0, 1));
    EXPECT_EQ(second->get_position_target(), Vec3f(0, 0.5f, 1));

    // Exact columns: Y turns about Rx(90) y = z, Z about Rx(90) z = -y, through the first
    // joint's origin; the lever to (1, 0.5, 0) is x.
    Solvers::ChainFrames frames(bodies.system.joints);
    Vec3f columns[4];
    ASSERT_EQ(Solvers::joint_columns(*first, frames, Vec3f(1, 0.5f, 0), Solvers::Axes::Exact, columns), 3);
    EXPECT_EQ(columns[1], Vec3f(0, 1, 0));
    EXPECT_EQ(columns[2], Vec3f(0, 0, 1));
    Solvers::SystemChain chain(bodies.system);
    EXPECT_EQ(chain.motion(1, Solvers::Axes::Exact).axis, Eigen::Vector3d(0, 0, 1));
    EXPECT_EQ(chain.motion(2, Solvers::Axes::Exact).axis, Eigen::Vector3d(0, -1, 0));
}

}  // namespace
