#include "kinematics/solvers/robot_chain.hpp"

#include <cmath>

namespace Brakel::Solvers {

RobotChain::RobotChain(const Robot::Model& model, Robot::Data& data, const std::vector<Robot::Tip>& tips,
                       const std::vector<Goal>& goals)
    : model_(model), data_(data), tips_(tips), goals_(goals), joint_of_column_(model.nq, -1),
      carries_(tips.size() * model.nq, 0) {
    for (size_t j = 0; j < model.joints.size(); ++j)
        if (model.joints[j].moves()) joint_of_column_[model.joints[j].q_index] = static_cast<int>(j);
    for (size_t k = 0; k < tips.size(); ++k)
        for (int joint : model.joints_to(tips[k].link))
            if (model.joints[joint].moves()) carries_[k * model.nq + model.joints[joint].q_index] = 1;
    Robot::forward_kinematics(model_, data_);
}

bool RobotChain::goal_set(int effector) const {
    const Goal& goal = goals_[effector];
    return goal.position.allFinite() && goal.orientation.coeffs().allFinite();
}

ColumnMotion RobotChain::motion(int column, Axes) {
    const Robot::Joint& joint = model_.joints[joint_of_column_[column]];
    // The joint's own frame before its motion: turning about the axis moves neither the axis
    // nor the frame's origin, so the frame after it would give the same.
    const Eigen::Isometry3d frame = data_.link_world[joint.parent_link] * joint.origin;
    ColumnMotion motion;
    motion.turns = joint.type != Robot::JointType::Prismatic;
    motion.axis = frame.linear() * joint.axis;
    motion.pivot = frame.translation();
    return motion;
}

double RobotChain::lower(int column) const {
    const Robot::Joint& joint = model_.joints[joint_of_column_[column]];
    return joint.limited() ? joint.lower : -HUGE_VAL;
}

double RobotChain::upper(int column) const {
    const Robot::Joint& joint = model_.joints[joint_of_column_[column]];
    return joint.limited() ? joint.upper : HUGE_VAL;
}

double RobotChain::in_range(int column, double value) const {
    const Robot::Joint& joint = model_.joints[joint_of_column_[column]];
    if (joint.limited()) return std::min(std::max(value, joint.lower), joint.upper);
    // A continuous joint keeps its value within one turn either side, as a turn changes nothing.
    return std::remainder(value, 2.0 * M_PI);
}

bool RobotChain::apply_step(const double* step) {
    for (int c = 0; c < model_.nq; ++c)
        if (!std::isfinite(step[c]) || !std::isfinite(data_.q[c] + step[c])) return false;
    for (int c = 0; c < model_.nq; ++c) data_.q[c] = in_range(c, data_.q[c] + step[c]);
    Robot::forward_kinematics(model_, data_);
    return true;
}

void RobotChain::set_value(int column, double value) {
    if (!std::isfinite(value)) return;
    data_.q[column] = in_range(column, value);
    Robot::forward_kinematics(model_, data_);
}

void RobotChain::set_configuration(const Eigen::VectorXd& q) {
    for (int c = 0; c < model_.nq; ++c) data_.q[c] = std::isfinite(q[c]) ? in_range(c, q[c]) : 0.0;
    Robot::forward_kinematics(model_, data_);
}

}  // namespace Brakel::Solvers
