#include "kinematics/dof.hpp"

#include <cmath>

#include "base/check.hpp"
#include "math/scalar.hpp"

namespace Brakel::DOF {

void DOFBase::set_constraint(float min, float max) {
    check(supported, "Setting constraint is meaningless; this joint does not support this degree of freedom!");
    constrained = true;
    constraint_min = min;
    constraint_max = max;
}

void DOFBase::update(float t) {
    if (!supported) return;
    // A full step lands on the target exactly; the rounded difference could overshoot it by
    // an ulp and leave a clamped value just outside its limits.
    if (t == 1.0f)
        value = value_target;
    else
        value += (value_target - value) * t;
}

void DOFAngleBase::constrain() {
    // fmodf keeps the sign, so a limit range such as [-30, 30] still sees negative angles.
    value = std::fmod(value, 360.0f);
    value_target = std::fmod(value_target, 360.0f);
    if (constrained) {
        value = clamp(value, constraint_min, constraint_max);
        value_target = clamp(value_target, constraint_min, constraint_max);
    }
}

void DOFSlide::constrain() {
    if (constrained) {
        value = clamp(value, constraint_min, constraint_max);
        value_target = clamp(value_target, constraint_min, constraint_max);
    }
}

}  // namespace Brakel::DOF
