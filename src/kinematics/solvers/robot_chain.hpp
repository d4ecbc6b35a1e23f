#pragma once

#include <vector>

#include "kinematics/robot/model.hpp"
#include "kinematics/robot/tip.hpp"
#include "kinematics/solvers/kinematic_chain.hpp"

namespace Brakel::Solvers {

// A robot seen as a KinematicChain, in double precision: one column per configuration entry,
// one effector per tip with goals[k] its goal. Writes data.q and keeps data.link_world in step
// with it. The model, data, tips and goals are the caller's and must outlive the chain; any
// number of chains on one model may run at once, each with its own data.
class RobotChain : public KinematicChain {
public:
    RobotChain(const Robot::Model& model, Robot::Data& data, const std::vector<Robot::Tip>& tips,
               const std::vector<Goal>& goals);

    int columns() const override { return model_.nq; }
    int effectors() const override { return static_cast<int>(tips_.size()); }
    const Goal& goal(int effector) const override { return goals_[effector]; }
    bool goal_set(int effector) const override;
    Eigen::Isometry3d effector_pose(int effector) override { return data_.link_world[tips_[effector].link]; }
    ColumnMotion motion(int column, Axes axes) override;
    bool moves(int column, int effector) const override { return carries_[effector * model_.nq + column]; }
    double value(int column) const override { return data_.q[column]; }
    double lower(int column) const override;
    double upper(int column) const override;
    bool apply_step(const double* step) override;
    void set_value(int column, double value) override;

    // Sets the whole configuration (each value brought into range) and the frames.
    void set_configuration(const Eigen::VectorXd& q);

private:
    double in_range(int column, double value) const;

    const Robot::Model& model_;
    Robot::Data& data_;
    const std::vector<Robot::Tip>& tips_;
    const std::vector<Goal>& goals_;
    std::vector<int> joint_of_column_;
    std::vector<char> carries_;  // effector-major: whether column c moves effector k
};

}  // namespace Brakel::Solvers
