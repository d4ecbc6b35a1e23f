#pragma once

// The demonstration's chain and the goals the solver benchmarks run toward, shared by the
// benchmarks of this folder so they all measure the same thing.

#include "kinematics/kinematics.hpp"
#include "math/transform.hpp"

namespace bench {

// Three bodies stacked along Y, a ball joint at (0, 0.5, 0), a slide joint at (0, 1.5, 0)
// limited to [-0.3, 0.5] and one effector at the tip, (0, 2.5, 0) in the rest pose.
struct DemoChain {
    DemoChain() {
        Brakel::RigidBody* base = system.add_rigid(Mat4x4f(MatrixInit::Identity), get_translate(0, 0.5f, 0));
        Brakel::RigidBody* middle = system.add_rigid(get_translate(0, -0.5f, 0), get_translate(0, 0.5f, 0));
        Brakel::RigidBody* tip = system.add_rigid(get_translate(0, -0.5f, 0), get_translate(0, 0.5f, 0));
        effector = tip->add_effector(Vec3f(0, 0.5f, 0));
        ball = system.add_joint_ball(base, middle, 0, 0, 0);
        slide = system.add_joint_slide(middle, tip, 0);
        slide->dof_slide.set_constraint(-0.3f, 0.5f);
    }

    // Back to the rest pose (every value and target 0) without rebuilding anything.
    void rest() {
        for (Brakel::JointBase* joint : system.joints)
            for (Brakel::JointBase::DOFBase* dof : {static_cast<Brakel::JointBase::DOFBase*>(&joint->dof_x),
                                                    static_cast<Brakel::JointBase::DOFBase*>(&joint->dof_y),
                                                    static_cast<Brakel::JointBase::DOFBase*>(&joint->dof_z),
                                                    static_cast<Brakel::JointBase::DOFBase*>(&joint->dof_slide)})
                dof->value = dof->value_target = 0.0f;
    }

    Brakel::System system;
    Brakel::Effector* effector;
    Brakel::JointBall* ball;
    Brakel::JointSlide* slide;
};

struct Goal {
    const char* name;
    float x, y, z;
};

// The demonstration's goal, other reachable ones, goals beyond reach, and goals that keep the
// chain near its stretched upright pose (straight above, or slightly off the axis).
inline constexpr Goal GOALS[] = {
    {"demo (1.5,0,1.5)", 1.5f, 0.0f, 1.5f},
    {"reachable (-1,1.5,1)", -1.0f, 1.5f, 1.0f},
    {"reachable (0.5,2.5,-0.5)", 0.5f, 2.5f, -0.5f},
    {"unreachable (10,10,10)", 10.0f, 10.0f, 10.0f},
    {"unreachable (0,0.6,0) inside", 0.0f, 0.6f, 0.0f},
    {"stretched above (0,5,0)", 0.0f, 5.0f, 0.0f},
    {"near stretched (1e-4,3,0)", 1e-4f, 3.0f, 0.0f},
};
inline constexpr int GOAL_COUNT = static_cast<int>(sizeof(GOALS) / sizeof(GOALS[0]));

}  // namespace bench
