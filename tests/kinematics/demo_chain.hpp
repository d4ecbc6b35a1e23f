#pragma once

#include "kinematics/kinematics.hpp"
#include "math/transform.hpp"

// The demonstration's chain, built here so the kinematics tests need nothing above the layer:
// three bodies stacked along Y, a ball joint, a slide joint limited to [-0.3, 0.5] and one
// effector at the tip (at (0, 2.5, 0) in the rest pose).
struct DemoChain {
    DemoChain() {
        base = system.add_rigid(Mat4x4f(MatrixInit::Identity), get_translate(0, 0.5f, 0));
        middle = system.add_rigid(get_translate(0, -0.5f, 0), get_translate(0, 0.5f, 0));
        tip = system.add_rigid(get_translate(0, -0.5f, 0), get_translate(0, 0.5f, 0));
        effector = tip->add_effector(Vec3f(0, 0.5f, 0));
        effector->goal = Vec3f(1.5f, 0, 1.5f);
        ball = system.add_joint_ball(base, middle, 0, 0, 0);
        slide = system.add_joint_slide(middle, tip, 0);
        slide->dof_slide.set_constraint(-0.3f, 0.5f);
    }

    Brakel::System system;
    Brakel::RigidBody* base;
    Brakel::RigidBody* middle;
    Brakel::RigidBody* tip;
    Brakel::Effector* effector;
    Brakel::JointBall* ball;
    Brakel::JointSlide* slide;
};
