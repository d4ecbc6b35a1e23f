#pragma once

#include <string>

#include "kinematics/goal.hpp"
#include "kinematics/robot/model.hpp"

namespace App::Lab {

class Lab;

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

// The panel's readouts for the robot `lab` shows, `width` pixels wide: per goal the position
// error in millimetres, the orientation error in degrees and whether it is met; the method
// with its parameters, the time budget, the restarts and iterations of this frame; per joint
// its value and range as a bar, red near a limit; the position and orientation errors over time.
void draw_robot_readouts(Lab& lab, float width);
// "1.234 mm, 0.56 deg" for a goal's distance.
std::string position_and_angle(const Brakel::GoalDistance& distance);

}  // namespace App::Lab
