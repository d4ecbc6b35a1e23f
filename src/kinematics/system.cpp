#include "kinematics/system.hpp"

#include "base/check.hpp"
#include "kinematics/joint.hpp"
#include "kinematics/rigid_body.hpp"

namespace Brakel {

System::~System() {
    for (RigidBody* rigid : rigids) delete rigid;
    for (JointBase* joint : joints) delete joint;
}

RigidBody* System::add_rigid(const Mat4x4f& transform_to_parent_joint, const Mat4x4f& transform_to_child_joint) {
    rigids.push_back(new RigidBody(transform_to_parent_joint, transform_to_child_joint));
    return rigids.back();
}

// Frame queries walk from a body up through its parent joints, so a joint whose child is its
// own parent body or an ancestor of it would make them recurse without end.
bool System::can_link(const RigidBody* parent, const RigidBody* child) const {
    const bool has_bodies = parent != nullptr && child != nullptr;
    check(has_bodies, "Cannot create a joint without a parent and a child body!");
    if (!has_bodies) return false;
    for (const RigidBody* body = parent; body != nullptr;
         body = body->joint_parent != nullptr ? body->joint_parent->rigid_parent : nullptr) {
        if (body == child) {
            check(false, "Cannot create a joint whose child body is its parent body or an ancestor of it!");
            return false;
        }
    }
    return true;
}

JointBall* System::add_joint_ball(RigidBody* parent, RigidBody* child, float x, float y, float z) {
    if (!can_link(parent, child)) return nullptr;
    JointBall* joint = new JointBall(parent, child, x, y, z);
    joint->trig = trig_;
    joints.push_back(joint);
    return joint;
}

JointSlide* System::add_joint_slide(RigidBody* parent, RigidBody* child, float s) {
    if (!can_link(parent, child)) return nullptr;
    JointSlide* joint = new JointSlide(parent, child, s);
    joint->trig = trig_;
    joints.push_back(joint);
    return joint;
}

void System::set_trig(Trig trig) {
    trig_ = trig;
    for (JointBase* joint : joints) joint->trig = trig;
}

}  // namespace Brakel
