#include <cmath>

#include "demo_chain.hpp"
#include "math/math.hpp"
#include "support/check_recorder.hpp"
#include "support/float_checks.hpp"

namespace {

using namespace Brakel;

Vec3f origin_of(const Mat4x4f& frame) { return truncate(frame * Vec4f(0, 0, 0, 1)); }

TEST(ChainTest, BodyFramesFollowTheChainFromTheRoot) {
    DemoChain chain;
    EXPECT_EQ(chain.base->get_transform_center(), Mat4x4f(MatrixInit::Identity));
    EXPECT_EQ(chain.base->get_transform_child_joint(), get_translate(0, 0.5f, 0));
    EXPECT_EQ(origin_of(chain.middle->get_transform_center()), Vec3f(0, 1, 0));
    EXPECT_EQ(origin_of(chain.middle->get_transform_child_joint()), Vec3f(0, 1.5f, 0));
    EXPECT_EQ(origin_of(chain.tip->get_transform_center()), Vec3f(0, 2, 0));
    EXPECT_EQ(chain.effector->get_position(), Vec3f(0, 2.5f, 0));

    // A root body sits at the origin whatever its parent-joint frame says.
    System system;
    const RigidBody* root = system.add_rigid(get_translate(4, 5, 6), get_translate(0, 1, 0));
    EXPECT_EQ(root->get_transform_center(), Mat4x4f(MatrixInit::Identity));
    EXPECT_EQ(root->transform_to_parent_joint_inverse, get_translate(-4, -5, -6));
}

TEST(ChainTest, DisplayedAndTargetPosesAreSeparate) {
    DemoChain chain;
    chain.slide->dof_slide.value_target = 0.5f;
    chain.ball->dof_z.value_target = 90.0f;
    expect_near(chain.effector->get_position(), Vec3f(0, 2.5f, 0), 1e-6f);
    // Turned 90 degrees about Z at (0, 0.5, 0), the 2.5 units above the joint point along -X.
    expect_near(chain.effector->get_position_target(), Vec3f(-2.5f, 0.5f, 0), 1e-5f);
    expect_near(origin_of(chain.tip->get_transform_center_target()), Vec3f(-2.0f, 0.5f, 0), 1e-5f);

    chain.ball->update(1.0f);
    chain.slide->update(1.0f);
    expect_near(chain.effector->get_position(), Vec3f(-2.5f, 0.5f, 0), 1e-5f);
}

TEST(ChainTest, EffectorGoalStartsUnset) {
    System system;
    RigidBody* body = system.add_rigid(Mat4x4f(MatrixInit::Identity), Mat4x4f(MatrixInit::Identity));
    const Effector* effector = body->add_effector(Vec3f(1, 2, 3));
    EXPECT_EQ(effector->rigid, body);
    EXPECT_EQ(effector->offset, Vec3f(1, 2, 3));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(effector->goal[i], INFINITY);
    EXPECT_EQ(body->effectors.count(const_cast<Effector*>(effector)), 1u);
}

class JointRefusalTest : public CheckedTest {};

// Frame queries walk up through parent joints, so a joint that would close a cycle, or one
// without both bodies, is refused before it touches anything.
TEST_F(JointRefusalTest, CyclesAndMissingBodiesAreRefusedAndChangeNothing) {
    const std::string cycle = "Cannot create a joint whose child body is its parent body or an ancestor of it!";
    const std::string missing = "Cannot create a joint without a parent and a child body!";
    DemoChain chain;  // base -> middle -> tip
    struct Case {
        RigidBody* parent;
        RigidBody* child;
        const std::string& message;
    };
    const Case cases[] = {
        {chain.middle, chain.middle, cycle},  // a body as its own parent
        {chain.middle, chain.base, cycle},    // closes base -> middle -> base
        {chain.tip, chain.base, cycle},       // closes the whole chain
        {chain.tip, chain.middle, cycle},
        {nullptr, chain.tip, missing},
        {chain.tip, nullptr, missing},
    };
    for (const Case& c : cases) {
        clear_checks();
        JointBase* const parent_joint_before = c.child != nullptr ? c.child->joint_parent : nullptr;
        EXPECT_EQ(chain.system.add_joint_ball(c.parent, c.child, 1, 2, 3), nullptr);
        EXPECT_EQ(chain.system.add_joint_slide(c.parent, c.child, 0.1f), nullptr);
        EXPECT_EQ(checks(), std::vector<std::string>(2, c.message));
        EXPECT_EQ(chain.system.joints.size(), 2u);
        if (c.child != nullptr) {
            EXPECT_EQ(c.child->joint_parent, parent_joint_before);
        }
    }
    // The chain is intact and its frames still evaluate.
    EXPECT_EQ(chain.effector->get_position(), Vec3f(0, 2.5f, 0));

    // A new leaf below the tip is fine.
    clear_checks();
    RigidBody* leaf = chain.system.add_rigid(get_translate(0, -0.5f, 0), get_translate(0, 0.5f, 0));
    const JointBall* joint = chain.system.add_joint_ball(chain.tip, leaf, 0, 0, 0);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(leaf->joint_parent, joint);
    EXPECT_EQ(origin_of(leaf->get_transform_center()), Vec3f(0, 3, 0));
    EXPECT_TRUE(checks().empty());
}

}  // namespace
