#include "kinematics/solvers/jacobian_builder.hpp"

#include "kinematics/effector.hpp"
#include "kinematics/joint.hpp"
#include "kinematics/rigid_body.hpp"
#include "math/block.hpp"
#include "math/transform.hpp"
#include "math/vector.hpp"

namespace Brakel::Solvers {

int ChainFrames::index_of(const JointBase& joint) const {
    const int count = static_cast<int>(joints_.size());
    for (int i = 0; i < count && i < CAPACITY; ++i)
        if (joints_[i] == &joint) return i;
    return CAPACITY;
}

bool ChainFrames::known(const JointBase& joint, int index) {
    if (index >= CAPACITY) return false;
    if (!known_[index]) {
        base_[index] = child_joint(*joint.rigid_parent);
        world_[index] = base_[index] * joint.get_transform_local_target();
        known_[index] = true;
    }
    return true;
}

const Mat4x4f& ChainFrames::joint_world(const JointBase& joint) {
    const int index = index_of(joint);
    // Past CAPACITY (only when some joints support no record) or outside this system's list,
    // the frame is computed the joint's own way, uncached.
    if (!known(joint, index)) {
        overflow_ = joint.get_transform_world_target();
        return overflow_;
    }
    return world_[index];
}

const Mat4x4f& ChainFrames::joint_base(const JointBase& joint) {
    const int index = index_of(joint);
    if (!known(joint, index)) {
        overflow_ = joint.rigid_parent->get_transform_child_joint_target();
        return overflow_;
    }
    return base_[index];
}

Vec3f ChainFrames::effector_position(const Effector& effector) {
    return truncate(center(*effector.rigid) * get_translate(effector.offset) * Vec4f(0, 0, 0, 1));
}

Mat4x4f ChainFrames::effector_frame(const Effector& effector) {
    return center(*effector.rigid) * get_translate(effector.offset);
}

Mat4x4f ChainFrames::center(const RigidBody& body) {
    if (body.joint_parent == nullptr) return Mat4x4f(MatrixInit::Identity);
    return joint_world(*body.joint_parent) * body.transform_to_parent_joint_inverse;
}

Mat4x4f ChainFrames::child_joint(const RigidBody& body) { return center(body) * body.transform_to_child_joint; }

int supported_dofs(const JointBase& joint) {
    return joint.dof_x.supported + joint.dof_y.supported + joint.dof_z.supported + joint.dof_slide.supported;
}

bool moves(const JointBase& joint, const Effector& effector) {
    for (const RigidBody* body = effector.rigid; body->joint_parent != nullptr; body = body->joint_parent->rigid_parent)
        if (body->joint_parent == &joint) return true;
    return false;
}

int rotated_columns(const JointBase& joint, const Mat4x4f& world, const Vec3f& si, Vec3f columns[4]) {
    const Vec3f pj = truncate(world * Vec4f(0, 0, 0, 1));
    const Vec3f lever = si - pj;
    // A local axis in world coordinates: the image of its tip minus the image of the origin.
    auto axis = [&](const Vec4f& local_tip) { return truncate(world * local_tip) - pj; };
    int count = 0;
    if (joint.dof_x.supported) columns[count++] = cross(axis(Vec4f(1, 0, 0, 1)), lever);
    if (joint.dof_y.supported) columns[count++] = cross(axis(Vec4f(0, 1, 0, 1)), lever);
    if (joint.dof_z.supported) columns[count++] = cross(axis(Vec4f(0, 0, 1, 1)), lever);
    if (joint.dof_slide.supported) columns[count++] = axis(Vec4f(0, 1, 0, 1));
    return count;
}

namespace {

// Each Euler angle turns the part of the joint that follows it: X about the base frame's X, Y
// about X's image of Y, Z about Y's image of Z, all through the base frame's origin.
int exact_columns(const JointBase& joint, const Mat4x4f& base, const Mat4x4f& world, const Vec3f& si,
                  Vec3f columns[4]) {
    const Vec3f pivot = truncate(base * Vec4f(0, 0, 0, 1));
    const Vec3f lever = si - pivot;
    auto direction = [](const Mat4x4f& frame, const Vec4f& local) { return truncate(frame * local); };
    Mat4x4f turned = base;  // base times the rotations applied so far
    int count = 0;
    if (joint.dof_x.supported) {
        columns[count++] = cross(direction(turned, Vec4f(1, 0, 0, 0)), lever);
        turned = turned * get_rotate_degrees(Vec3f(1, 0, 0), joint.dof_x.value_target, joint.trig);
    }
    if (joint.dof_y.supported) {
        columns[count++] = cross(direction(turned, Vec4f(0, 1, 0, 0)), lever);
        turned = turned * get_rotate_degrees(Vec3f(0, 1, 0), joint.dof_y.value_target, joint.trig);
    }
    if (joint.dof_z.supported) columns[count++] = cross(direction(turned, Vec4f(0, 0, 1, 0)), lever);
    if (joint.dof_slide.supported) columns[count++] = direction(world, Vec4f(0, 1, 0, 0));
    return count;
}

}  // namespace

int joint_columns(const JointBase& joint, ChainFrames& frames, const Vec3f& si, Axes axes, Vec3f columns[4]) {
    if (axes == Axes::Rotated) return rotated_columns(joint, frames.joint_world(joint), si, columns);
    return exact_columns(joint, frames.joint_base(joint), frames.joint_world(joint), si, columns);
}

void fill_effector_rows(const std::vector<JointBase*>& joints, ChainFrames& frames, const Effector& effector,
                        const Vec3f& si, Axes axes, float* rows, int row_stride, int column_stride) {
    int j = 0;
    for (const JointBase* joint : joints) {
        if (!moves(*joint, effector)) {
            j += supported_dofs(*joint);
            continue;
        }
        Vec3f columns[4];
        const int count = joint_columns(*joint, frames, si, axes, columns);
        for (int c = 0; c < count; ++c, ++j)
            for (int i = 0; i < 3; ++i) rows[i * row_stride + j * column_stride] = columns[c][i];
    }
}

}  // namespace Brakel::Solvers
