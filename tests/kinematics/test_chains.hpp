#pragma once

#include <algorithm>
#include <random>
#include <vector>

#include "demo_chain.hpp"

// Chains beyond the demo's, built in code, and the helpers the solver tests share.

namespace test_chains {

using namespace Brakel;

// A body of length `length` along its local Y, its parent joint at the lower end and its child
// joint at the upper end.
inline RigidBody* add_link(System& system, float length) {
    return system.add_rigid(get_translate(0, -0.5f * length, 0), get_translate(0, 0.5f * length, 0));
}

// A ball joint that turns about the given local axes only.
inline JointBall* add_hinge(System& system, RigidBody* parent, RigidBody* child, bool x, bool y, bool z) {
    JointBall* joint = system.add_joint_ball(parent, child, 0, 0, 0);
    joint->dof_x.supported = x;
    joint->dof_y.supported = y;
    joint->dof_z.supported = z;
    return joint;
}

// A chain under test, whatever built it: its system and its effectors in row order.
struct TestChain {
    virtual ~TestChain() = default;
    virtual System& system() = 0;
    std::vector<Effector*> effectors;
};

// The demo's chain with its goal.
struct DemoTestChain : TestChain {
    DemoTestChain() { effectors.push_back(demo.effector); }
    System& system() override { return demo.system; }
    DemoChain demo;
};

// Three unit links turning about Z in the XY plane, the middle hinge limited to [-120, 120]
// degrees; one effector at the tip, (0, 3, 0) at rest.
struct PlanarChain : TestChain {
    PlanarChain() {
        RigidBody* root = system_.add_rigid(Mat4x4f(MatrixInit::Identity), Mat4x4f(MatrixInit::Identity));
        RigidBody* parent = root;
        for (int i = 0; i < 3; ++i) {
            RigidBody* link = add_link(system_, 1.0f);
            add_hinge(system_, parent, link, false, false, true);
            parent = link;
        }
        system_.joints[1]->dof_z.set_constraint(-120, 120);
        effectors.push_back(parent->add_effector(Vec3f(0, 0.5f, 0)));
    }
    System& system() override { return system_; }
    System system_;
};

// A Y: a trunk on a full ball joint, and two branches from its top, one on an X-Z joint, the
// other on an X-Z joint limited to [-90, 90] followed by a slide limited to [0, 0.5]; an
// effector at the end of each branch. Eight degrees of freedom and two effectors, so that the
// classic solver takes it too.
struct TreeChain : TestChain {
    TreeChain() {
        RigidBody* root = system_.add_rigid(Mat4x4f(MatrixInit::Identity), Mat4x4f(MatrixInit::Identity));
        RigidBody* trunk = add_link(system_, 1.0f);
        system_.add_joint_ball(root, trunk, 0, 0, 0);
        RigidBody* left = add_link(system_, 1.0f);
        JointBall* left_joint = add_hinge(system_, trunk, left, true, false, true);
        left_joint->dof_z.value = left_joint->dof_z.value_target = 30;
        RigidBody* right = add_link(system_, 0.75f);
        JointBall* right_joint = add_hinge(system_, trunk, right, true, false, true);
        right_joint->dof_z.value = right_joint->dof_z.value_target = -30;
        right_joint->dof_x.set_constraint(-90, 90);
        right_joint->dof_z.set_constraint(-90, 90);
        RigidBody* end = add_link(system_, 0.5f);
        system_.add_joint_slide(right, end, 0)->dof_slide.set_constraint(0, 0.5f);
        effectors.push_back(left->add_effector(Vec3f(0, 0.5f, 0)));
        effectors.push_back(end->add_effector(Vec3f(0, 0.25f, 0)));
    }
    System& system() override { return system_; }
    System system_;
};

// Every supported record's target, joints in creation order.
inline std::vector<float> targets(const System& system) {
    std::vector<float> values;
    for (const JointBase* joint : system.joints)
        for (const JointBase::DOFBase* dof : {static_cast<const JointBase::DOFBase*>(&joint->dof_x),
                                              static_cast<const JointBase::DOFBase*>(&joint->dof_y),
                                              static_cast<const JointBase::DOFBase*>(&joint->dof_z),
                                              static_cast<const JointBase::DOFBase*>(&joint->dof_slide)})
            if (dof->supported) values.push_back(dof->value_target);
    return values;
}

// Sets every supported record's target to a random value inside its limits (angles inside
// [-spread, spread] where unconstrained) and returns the effectors' positions there: goals
// known to be reachable. The targets are put back afterwards.
inline std::vector<Vec3f> reachable_goals(System& system, const std::vector<Effector*>& effectors, std::mt19937& random,
                                          float spread = 60.0f) {
    const std::vector<float> rest = targets(system);
    for (JointBase* joint : system.joints)
        for (JointBase::DOFBase* dof : {static_cast<JointBase::DOFBase*>(&joint->dof_x),
                                        static_cast<JointBase::DOFBase*>(&joint->dof_y),
                                        static_cast<JointBase::DOFBase*>(&joint->dof_z),
                                        static_cast<JointBase::DOFBase*>(&joint->dof_slide)}) {
            if (!dof->supported) continue;
            const bool slide = dof == &joint->dof_slide;
            float lo = slide ? 0.0f : -spread;
            float hi = slide ? 0.0f : spread;
            if (dof->constrained) {
                lo = std::max(lo, dof->constraint_min);
                hi = std::min(hi, dof->constraint_max);
                if (slide) {
                    lo = dof->constraint_min;
                    hi = dof->constraint_max;
                }
            }
            dof->value_target = std::uniform_real_distribution<float>(lo, hi)(random);
        }
    std::vector<Vec3f> goals;
    for (const Effector* effector : effectors) goals.push_back(effector->get_position_target());
    int i = 0;
    for (JointBase* joint : system.joints)
        for (JointBase::DOFBase* dof : {static_cast<JointBase::DOFBase*>(&joint->dof_x),
                                        static_cast<JointBase::DOFBase*>(&joint->dof_y),
                                        static_cast<JointBase::DOFBase*>(&joint->dof_z),
                                        static_cast<JointBase::DOFBase*>(&joint->dof_slide)})
            if (dof->supported) dof->value_target = rest[i++];
    return goals;
}

}  // namespace test_chains
