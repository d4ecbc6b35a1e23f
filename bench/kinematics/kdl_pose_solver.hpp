#pragma once

// Orocos KDL's Newton-Raphson solver with joint limits on a URDF robot's chain, run as
// TRAC-IK's authors run it in their benchmark: ChainIkSolverPos_NR_JL (with
// ChainFkSolverPos_recursive and ChainIkSolverVel_pinv, eps 1e-5) called one iteration at a
// time, each call going on from the last one's answer, until it reports success or the wall
// clock passes the budget. No restarts: every query starts from the middle of the ranges.
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include <kdl/chain.hpp>
#include <kdl/chainfksolverpos_recursive.hpp>
#include <kdl/chainiksolverpos_nr_jl.hpp>
#include <kdl/chainiksolvervel_pinv.hpp>
#include <kdl/tree.hpp>
#include <kdl_parser/kdl_parser.hpp>

#include "kinematics/robot/model.hpp"

namespace PoseBench {

// KDL's frame of an Eigen isometry, and back.
inline KDL::Frame to_kdl(const Eigen::Isometry3d& pose) {
    const Eigen::Matrix3d r = pose.linear();
    return KDL::Frame(KDL::Rotation(r(0, 0), r(0, 1), r(0, 2), r(1, 0), r(1, 1), r(1, 2), r(2, 0), r(2, 1), r(2, 2)),
                      KDL::Vector(pose.translation().x(), pose.translation().y(), pose.translation().z()));
}
inline Eigen::Isometry3d from_kdl(const KDL::Frame& frame) {
    Eigen::Isometry3d pose = Eigen::Isometry3d::Identity();
    for (int i = 0; i < 3; ++i) {
        pose.translation()[i] = frame.p[i];
        for (int j = 0; j < 3; ++j) pose.linear()(i, j) = frame.M(i, j);
    }
    return pose;
}

// KDL's chain from `base` to `tip` of the URDF file at `path`, read by kdl_parser.
inline KDL::Chain kdl_chain(const std::string& path, const std::string& base, const std::string& tip) {
    KDL::Tree tree;
    if (!kdl_parser::treeFromFile(path, tree)) throw std::runtime_error(path + ": kdl_parser cannot read it");
    KDL::Chain chain;
    if (!tree.getChain(base, tip, chain)) throw std::runtime_error(path + ": no chain from " + base + " to " + tip);
    return chain;
}

class KdlPoseSolver {
public:
    // `model` is the same robot as our reader gives it (base to one tip): its limits, in its
    // configuration order, which is the chain's order.
    KdlPoseSolver(KDL::Chain chain, const Brakel::Robot::Model& model, double budget_ms, double eps = 1e-5)
        : chain_(std::move(chain)),
          q_min_(chain_.getNrOfJoints()),
          q_max_(chain_.getNrOfJoints()),
          q_middle_(chain_.getNrOfJoints()),
          fk_(chain_),
          velocity_(chain_),
          budget_(std::chrono::duration<double, std::milli>(budget_ms)) {
        if (static_cast<int>(chain_.getNrOfJoints()) != model.nq)
            throw std::runtime_error("KDL's chain and our model differ in their joints");
        const Eigen::VectorXd middle = model.middle_configuration();
        for (int i = 0; i < model.nq; ++i) {
            const Brakel::Robot::Joint& joint = model.joint_of(i);
            // NR_JL needs finite limits; a continuous joint gets a wide range.
            q_min_(i) = joint.limited() ? joint.lower : -1e3;
            q_max_(i) = joint.limited() ? joint.upper : 1e3;
            q_middle_(i) = middle[i];
        }
        // One iteration per call, so that the budget is checked between iterations.
        solver_ = std::make_unique<KDL::ChainIkSolverPos_NR_JL>(chain_, q_min_, q_max_, fk_, velocity_, 1, eps);
    }
    // KDL's solvers hold references to the chain and to each other.
    KdlPoseSolver(const KdlPoseSolver&) = delete;
    KdlPoseSolver& operator=(const KdlPoseSolver&) = delete;

    // The answer for a target pose, or an empty vector when the budget ran out first.
    Eigen::VectorXd solve(const Eigen::Isometry3d& target) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(budget_);
        const KDL::Frame goal = to_kdl(target);
        KDL::JntArray q = q_middle_;
        KDL::JntArray out(q.rows());
        for (;;) {
            const int status = solver_->CartToJnt(q, goal, out);
            if (status >= 0) return out.data;
            if (Clock::now() >= deadline) return Eigen::VectorXd();
            q = out;
        }
    }

    // KDL's own forward kinematics of the tip.
    Eigen::Isometry3d tip_pose(const Eigen::VectorXd& q) {
        KDL::JntArray joints(q.size());
        joints.data = q;
        KDL::Frame frame;
        fk_.JntToCart(joints, frame);
        return from_kdl(frame);
    }

private:
    KDL::Chain chain_;
    KDL::JntArray q_min_, q_max_, q_middle_;
    KDL::ChainFkSolverPos_recursive fk_;
    KDL::ChainIkSolverVel_pinv velocity_;
    std::unique_ptr<KDL::ChainIkSolverPos_NR_JL> solver_;
    std::chrono::duration<double, std::milli> budget_;
};

}  // namespace PoseBench
