#include "app/scene.hpp"

#include "app/app_state.hpp"
#include "kinematics/kinematics.hpp"
#include "math/transform.hpp"
#include "math/vector.hpp"

namespace App {

void build_scene() {
    system = new Brakel::System();

    Brakel::RigidBody* base = system->add_rigid(Mat4x4f(MatrixInit::Identity), get_translate(0, 0.5f, 0));
    Brakel::RigidBody* middle = system->add_rigid(get_translate(0, -0.5f, 0), get_translate(0, 0.5f, 0));
    Brakel::RigidBody* tip = system->add_rigid(get_translate(0, -0.5f, 0), get_translate(0, 0.5f, 0));

    effector = tip->add_effector(Vec3f(0, 0.5f, 0));
    effector->goal = Vec3f(1.5f, 0, 1.5f);

    system->add_joint_ball(base, middle, 0, 0, 0);
    Brakel::JointSlide* slide = system->add_joint_slide(middle, tip, 0);
    slide->dof_slide.set_constraint(-0.3f, 0.5f);
}

void destroy_scene() {
    delete system;
    system = nullptr;
    effector = nullptr;
}

void step_solver() {
    // The displayed pose decides, so the solver rests once the shown effector has arrived and
    // wakes up as soon as the goal moves.
    if (length(effector->get_position() - effector->goal) < GOAL_TOLERANCE) return;
    system->solve(SOLVER_ITERATIONS);
    for (Brakel::JointBase* joint : system->joints) joint->update(1.0f);
}

}  // namespace App
