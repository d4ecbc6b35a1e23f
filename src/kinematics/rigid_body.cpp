#include "kinematics/rigid_body.hpp"

#include "kinematics/effector.hpp"
#include "kinematics/joint.hpp"
#include "math/inverse.hpp"

namespace Brakel {

RigidBody::RigidBody(const Mat4x4f& transform_to_parent_joint, const Mat4x4f& transform_to_child_joint)
    : transform_to_parent_joint(transform_to_parent_joint),
      transform_to_child_joint(transform_to_child_joint),
      transform_to_parent_joint_inverse(inverse(transform_to_parent_joint)) {}

RigidBody::~RigidBody() {
    for (Effector* effector : effectors) delete effector;
}

Effector* RigidBody::add_effector(const Vec3f& offset) {
    Effector* effector = new Effector(this, offset);
    effectors.insert(effector);
    return effector;
}

Mat4x4f RigidBody::get_transform_center() const {
    if (joint_parent == nullptr) return Mat4x4f(MatrixInit::Identity);
    return joint_parent->get_transform_world() * transform_to_parent_joint_inverse;
}

Mat4x4f RigidBody::get_transform_center_target() const {
    if (joint_parent == nullptr) return Mat4x4f(MatrixInit::Identity);
    return joint_parent->get_transform_world_target() * transform_to_parent_joint_inverse;
}

Mat4x4f RigidBody::get_transform_child_joint() const {
    return get_transform_center() * transform_to_child_joint;
}

Mat4x4f RigidBody::get_transform_child_joint_target() const {
    return get_transform_center_target() * transform_to_child_joint;
}

}  // namespace Brakel
