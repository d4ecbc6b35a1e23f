#include "kinematics/joint.hpp"

#include "kinematics/rigid_body.hpp"
#include "kinematics/solvers/jacobian_builder.hpp"
#include "math/block.hpp"
#include "math/scalar.hpp"
#include "math/transform.hpp"
#include "math/vector.hpp"

namespace Brakel {

JointBase::JointBase(RigidBody* parent, RigidBody* child) : rigid_parent(parent), rigid_child(child) {
    rigid_child->joint_parent = this;
}

Mat4x4f JointBase::compose_local(float x, float y, float z, float slide) const {
    Mat4x4f m(MatrixInit::Identity);
    if (dof_x.supported) m = m * get_rotate_degrees(Vec3f(1, 0, 0), x, trig);
    if (dof_y.supported) m = m * get_rotate_degrees(Vec3f(0, 1, 0), y, trig);
    if (dof_z.supported) m = m * get_rotate_degrees(Vec3f(0, 0, 1), z, trig);
    if (dof_slide.supported) m = m * get_translate(0, slide, 0);
    return m;
}

Mat4x4f JointBase::get_transform_local() const {
    return compose_local(dof_x.value, dof_y.value, dof_z.value, dof_slide.value);
}

Mat4x4f JointBase::get_transform_local_target() const {
    return compose_local(dof_x.value_target, dof_y.value_target, dof_z.value_target, dof_slide.value_target);
}

Mat4x4f JointBase::get_transform_world() const {
    return rigid_parent->get_transform_child_joint() * get_transform_local();
}

Mat4x4f JointBase::get_transform_world_target() const {
    return rigid_parent->get_transform_child_joint_target() * get_transform_local_target();
}

Vec3f JointBase::get_position_target() const {
    return truncate(get_transform_world_target() * Vec4f(0, 0, 0, 1));
}

namespace {
// A local axis in world coordinates: the image of its tip minus the image of the origin.
Vec3f world_axis(const Mat4x4f& world, const Vec4f& local_tip) {
    return truncate(world * local_tip) - truncate(world * Vec4f(0, 0, 0, 1));
}
}  // namespace

Vec3f JointBase::get_axis_target(const Vec4f& local_tip) const {
    return world_axis(get_transform_world_target(), local_tip);
}

Vec3f JointBase::get_axis_x_target() const { return get_axis_target(Vec4f(1, 0, 0, 1)); }
Vec3f JointBase::get_axis_y_target() const { return get_axis_target(Vec4f(0, 1, 0, 1)); }
Vec3f JointBase::get_axis_z_target() const { return get_axis_target(Vec4f(0, 0, 1, 1)); }

void JointBase::fill_jacobian(Jacobian& J, int row, int& j, const Vec3f& si) const {
    Vec3f columns[4];
    const int count = Solvers::rotated_columns(*this, get_transform_world_target(), si, columns);
    for (int c = 0; c < count; ++c, ++j)
        for (int i = 0; i < 3; ++i) J(row + i, j) = columns[c][i];
}

void JointBase::apply_step(const Step& delT, int& j) { apply_step(delT.data(), j); }

void JointBase::apply_step(const float* delT, int& j) {
    for (DOFAngleBase* angle : {static_cast<DOFAngleBase*>(&dof_x), static_cast<DOFAngleBase*>(&dof_y),
                                static_cast<DOFAngleBase*>(&dof_z)}) {
        if (!angle->supported) continue;
        angle->value_target += degrees(delT[j]);
        ++j;
        angle->constrain();
    }
    if (dof_slide.supported) {
        dof_slide.value_target += delT[j];
        ++j;
        dof_slide.constrain();
    }
}

void JointBase::update(float t) {
    dof_x.update(t);
    dof_y.update(t);
    dof_z.update(t);
    dof_slide.update(t);
}

JointBall::JointBall(RigidBody* parent, RigidBody* child, float x, float y, float z) : JointBase(parent, child) {
    dof_x.supported = dof_y.supported = dof_z.supported = true;
    dof_x.value = dof_x.value_target = x;
    dof_y.value = dof_y.value_target = y;
    dof_z.value = dof_z.value_target = z;
}

JointSlide::JointSlide(RigidBody* parent, RigidBody* child, float s) : JointBase(parent, child) {
    dof_slide.supported = true;
    dof_slide.value = dof_slide.value_target = s;
}

}  // namespace Brakel
