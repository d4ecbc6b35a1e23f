#pragma once

// The pose benchmark's queries and rows, shared by every solver that runs in it, so that each
// row answers the very same queries: as TRAC-IK's authors measure (Beeson and Ames, 2015),
// random configurations drawn uniformly within the joint limits (fixed seed), forward
// kinematics gives every tip's target pose, and a solver starting from the middle of the joint
// ranges must reach all of them within a tolerance and a time budget.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kinematics/goal.hpp"
#include "kinematics/robot/model.hpp"
#include "kinematics/robot/tip.hpp"
#include "lab/pose_queries.hpp"

namespace PoseBench {

struct PoseQuery {
    Eigen::VectorXd q;                      // the configuration the targets came from
    std::vector<Eigen::Isometry3d> targets;  // one per tip
};

// `count` queries for `tips` of `model` from `seed`: iklab's own queries (a continuous joint
// draws from [-pi, pi]), so this benchmark and iklab --benchmark poses ask the same.
inline std::vector<PoseQuery> make_pose_queries(const Brakel::Robot::Model& model,
                                                const std::vector<Brakel::Robot::Tip>& tips, int count,
                                                std::uint64_t seed) {
    std::vector<PoseQuery> queries;
    for (const Lab::PoseQuery& asked : Lab::make_pose_queries(model, tips, count, static_cast<std::uint32_t>(seed))) {
        PoseQuery query;
        query.q = asked.configuration;
        for (const Brakel::Goal& goal : asked.goals) {
            Eigen::Isometry3d target = Eigen::Isometry3d::Identity();
            target.linear() = goal.orientation.toRotationMatrix();
            target.translation() = goal.position;
            query.targets.push_back(target);
        }
        queries.push_back(query);
    }
    return queries;
}

// Whether `q` puts every tip within `tolerance` of its target in each of the six components
// (x, y, z and the rotation vector's three), and lies within the joint limits. Judged here, by
// our model's forward kinematics, whatever the solver believes; `error` gets the largest
// component.
inline bool pose_reached(const Brakel::Robot::Model& model, const std::vector<Brakel::Robot::Tip>& tips,
                         const PoseQuery& query, const Eigen::VectorXd& q, double tolerance, double& error) {
    error = 0.0;
    if (q.size() != model.nq || !q.allFinite()) {
        error = INFINITY;
        return false;
    }
    for (int i = 0; i < model.nq; ++i) {
        const Brakel::Robot::Joint& joint = model.joint_of(i);
        if (joint.limited() && (q[i] < joint.lower || q[i] > joint.upper)) {
            error = INFINITY;
            return false;
        }
    }
    Brakel::Robot::Data data(model);
    data.q = q;
    Brakel::Robot::forward_kinematics(model, data);
    for (std::size_t t = 0; t < tips.size(); ++t) {
        Brakel::Goal goal;
        goal.kind = Brakel::GoalKind::Pose;
        goal.position = query.targets[t].translation();
        goal.orientation = Eigen::Quaterniond(query.targets[t].linear());
        double rows[6];
        Brakel::goal_error(goal, data.link_world[tips[t].link], rows);
        for (double row : rows) error = std::max(error, std::fabs(row));
    }
    return error <= tolerance;
}

// What one solver did on one query: the configuration it answered with (empty for none).
using SolveOne = std::function<Eigen::VectorXd(const PoseQuery&)>;

// One row of the table.
struct PoseRow {
    std::string solver;
    int queries = 0;
    int solved = 0;
    double mean_ms = 0.0;            // every query, failures included
    double median_solved_ms = 0.0;   // the solved ones
    double max_solved_error = 0.0;   // the largest component error of a solved answer
    double solved_percent() const { return queries ? 100.0 * solved / queries : 0.0; }
};

// Runs `solve_one` on every query, timing each on its own with the wall clock, and judges
// each answer with pose_reached.
inline PoseRow run_pose_row(const std::string& solver, const Brakel::Robot::Model& model,
                            const std::vector<Brakel::Robot::Tip>& tips, const std::vector<PoseQuery>& queries,
                            double tolerance, const SolveOne& solve_one) {
    using Clock = std::chrono::steady_clock;
    PoseRow row;
    row.solver = solver;
    row.queries = static_cast<int>(queries.size());
    std::vector<double> solved_ms;
    double total_ms = 0.0;
    for (const PoseQuery& query : queries) {
        const Clock::time_point start = Clock::now();
        const Eigen::VectorXd q = solve_one(query);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        total_ms += ms;
        double error = 0.0;
        if (pose_reached(model, tips, query, q, tolerance, error)) {
            ++row.solved;
            solved_ms.push_back(ms);
            row.max_solved_error = std::max(row.max_solved_error, error);
        }
    }
    row.mean_ms = queries.empty() ? 0.0 : total_ms / queries.size();
    if (!solved_ms.empty()) {
        std::nth_element(solved_ms.begin(), solved_ms.begin() + solved_ms.size() / 2, solved_ms.end());
        row.median_solved_ms = solved_ms[solved_ms.size() / 2];
    }
    return row;
}

}  // namespace PoseBench
