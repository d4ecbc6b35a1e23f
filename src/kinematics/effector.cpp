#include "kinematics/effector.hpp"

#include <limits>

#include "kinematics/rigid_body.hpp"
#include "math/block.hpp"
#include "math/transform.hpp"

namespace Brakel {

namespace {
constexpr float UNSET = std::numeric_limits<float>::infinity();
}

Effector::Effector(RigidBody* rigid, const Vec3f& offset) : rigid(rigid), offset(offset), goal(UNSET, UNSET, UNSET) {}

Vec3f Effector::get_position() const {
    return truncate(rigid->get_transform_center() * get_translate(offset) * Vec4f(0, 0, 0, 1));
}

Vec3f Effector::get_position_target() const {
    return truncate(rigid->get_transform_center_target() * get_translate(offset) * Vec4f(0, 0, 0, 1));
}

}  // namespace Brakel
