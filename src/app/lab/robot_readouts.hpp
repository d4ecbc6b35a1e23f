#pragma once

#include <string>

#include "kinematics/robot/model.hpp"

namespace App::Lab {

// A moving joint as the panel shows it: its value in the unit people read (degrees for a
// turning joint, millimetres for a sliding one) and where it stands in its range.
struct JointReadout {
    std::string name;
    const char* unit = "deg";
    double value = 0.0;
    bool limited = false;          // a continuous joint has no range
    double lower = 0.0, upper = 0.0;
    double fraction = 0.5;         // 0 at the lower limit, 1 at the upper, clamped
    bool near_limit = false;       // within NEAR_LIMIT_SHARE of the range from either end
};

// A joint counts as near its limit within this share of its range from either end.
constexpr double NEAR_LIMIT_SHARE = 0.05;

JointReadout joint_readout(const Brakel::Robot::Joint& joint, double q);

}  // namespace App::Lab
