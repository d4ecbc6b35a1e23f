#pragma once

#include "kinematics/goal.hpp"

namespace Brakel::Robot {

// A link of a robot that a goal pulls on, and the kind of goal it takes.
struct Tip {
    int link = -1;
    GoalKind kind = GoalKind::Pose;
};

}  // namespace Brakel::Robot
