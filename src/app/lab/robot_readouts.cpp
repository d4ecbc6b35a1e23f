#include "app/lab/robot_readouts.hpp"

#include <algorithm>
#include <cmath>

namespace App::Lab {

JointReadout joint_readout(const Brakel::Robot::Joint& joint, double q) {
    using Brakel::Robot::JointType;
    JointReadout out;
    out.name = joint.name;
    const bool slides = joint.type == JointType::Prismatic;
    const double scale = slides ? 1000.0 : 180.0 / M_PI;
    out.unit = slides ? "mm" : "deg";
    out.value = q * scale;
    out.limited = joint.limited() && joint.upper > joint.lower;
    if (!out.limited) return out;
    out.lower = joint.lower * scale;
    out.upper = joint.upper * scale;
    const double range = joint.upper - joint.lower;
    out.fraction = std::clamp((q - joint.lower) / range, 0.0, 1.0);
    out.near_limit = q - joint.lower <= NEAR_LIMIT_SHARE * range || joint.upper - q <= NEAR_LIMIT_SHARE * range;
    return out;
}

}  // namespace App::Lab
