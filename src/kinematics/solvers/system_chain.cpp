#include "kinematics/solvers/system_chain.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "base/check.hpp"
#include "kinematics/effector.hpp"
#include "kinematics/joint.hpp"
#include "kinematics/rigid_body.hpp"
#include "kinematics/solvers/jacobian_builder.hpp"
#include "kinematics/system.hpp"
#include "math/scalar.hpp"
#include "math/transform.hpp"
#include "math/block.hpp"
#include "math/vector.hpp"

namespace Brakel::Solvers {

bool goal_is_set(const Effector& effector) { return effector.goal[0] != std::numeric_limits<float>::infinity(); }

namespace {

// Every reason a chain is beyond a solver, in the classic solver's words, in the order it
// checks them.
std::vector<std::string> refusals(int effector_count, int dof_count, bool goals_set, int max_effectors, int max_dofs) {
    std::vector<std::string> reasons;
    char line[128];
    if (effector_count > max_effectors) {
        std::snprintf(line, sizeof line, "Cannot solve for %d effectors; the solver handles at most %d!", effector_count,
                      max_effectors);
        reasons.push_back(line);
    }
    if (dof_count > max_dofs) {
        std::snprintf(line, sizeof line, "Cannot solve for %d degrees of freedom; the solver handles at most %d!",
                      dof_count, max_dofs);
        reasons.push_back(line);
    }
    if (!goals_set) reasons.push_back("Did not set an effector's goal!");
    return reasons;
}

}  // namespace

bool check_solvable(int effector_count, int dof_count, bool goals_set, int max_effectors, int max_dofs) {
    const std::vector<std::string> reasons = refusals(effector_count, dof_count, goals_set, max_effectors, max_dofs);
    for (const std::string& reason : reasons) check(false, "%s", reason.c_str());
    return reasons.empty();
}

std::string refusal_reason(int effector_count, int dof_count, bool goals_set, int max_effectors, int max_dofs) {
    const std::vector<std::string> reasons = refusals(effector_count, dof_count, goals_set, max_effectors, max_dofs);
    return reasons.empty() ? std::string() : reasons.front();
}

namespace {

Eigen::Vector3d to_double(const Vec3f& v) { return {v[0], v[1], v[2]}; }

}  // namespace

SystemChain::SystemChain(System& system, const std::vector<Goal>* goals) : joints(system.joints) {
    for (const RigidBody* rigid : system.rigids)
        for (Effector* effector : rigid->effectors) effector_list.push_back(effector);
    for (JointBase* joint : joints) {
        DOF::DOFBase* joint_records[4] = {&joint->dof_x, &joint->dof_y, &joint->dof_z, &joint->dof_slide};
        for (int axis = 0; axis < 4; ++axis)
            if (joint_records[axis]->supported) {
                records.push_back(joint_records[axis]);
                record_joint.push_back(joint);
                record_axis.push_back(axis);
            }
    }
    dof_count = static_cast<int>(records.size());
    if (goals != nullptr && goals->size() == effector_list.size()) {
        goals_ = *goals;
    } else {
        goals_.resize(effector_list.size());
        for (size_t k = 0; k < effector_list.size(); ++k) goals_[k].position = to_double(effector_list[k]->goal);
    }
}

SystemChain::~SystemChain() = default;

void SystemChain::changed() { frames_.reset(); }

ChainFrames& SystemChain::frames() {
    if (!frames_) frames_ = std::make_unique<ChainFrames>(joints);
    return *frames_;
}

bool SystemChain::goal_set(int effector) const { return goal_is_set(*effector_list[effector]); }

Eigen::Isometry3d SystemChain::effector_pose(int effector) {
    const Mat4x4f frame = frames().effector_frame(*effector_list[effector]);
    Eigen::Matrix3d rotation;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) rotation(r, c) = frame(r, c);
    Eigen::Isometry3d pose = Eigen::Isometry3d::Identity();
    // Single-precision products drift from a rotation by a few ulps; the nearest rotation keeps
    // the orientation error a true angle.
    pose.linear() = Eigen::Quaterniond(rotation).normalized().toRotationMatrix();
    pose.translation() = to_double(frames().effector_position(*effector_list[effector]));
    return pose;
}

ColumnMotion SystemChain::motion(int column, Axes axes) {
    const JointBase& joint = *record_joint[column];
    const int axis = record_axis[column];
    ChainFrames& chain_frames = frames();
    const Mat4x4f& world = chain_frames.joint_world(joint);
    ColumnMotion motion;
    if (axis == 3) {
        motion.turns = false;
        motion.axis = to_double(truncate(world * Vec4f(0, 1, 0, 0)));
        return motion;
    }
    Mat4x4f turned = world;
    if (axes == Axes::Exact) {
        // X about F x, Y about F Rx y, Z about F Rx Ry z: the angles that come before it turn it.
        turned = chain_frames.joint_base(joint);
        if (axis > 0 && joint.dof_x.supported) turned = turned * get_rotate_degrees(Vec3f(1, 0, 0), joint.dof_x.value_target, joint.trig);
        if (axis > 1 && joint.dof_y.supported) turned = turned * get_rotate_degrees(Vec3f(0, 1, 0), joint.dof_y.value_target, joint.trig);
    }
    Vec4f local(0, 0, 0, 0);
    local[axis] = 1;
    motion.axis = to_double(truncate(turned * local));
    motion.pivot = to_double(truncate(turned * Vec4f(0, 0, 0, 1)));
    return motion;
}

bool SystemChain::moves(int column, int effector) const {
    return Solvers::moves(*record_joint[column], *effector_list[effector]);
}

double SystemChain::value(int column) const {
    const double target = records[column]->value_target;
    return record_axis[column] == 3 ? target : target * (M_PI / 180.0);
}

double SystemChain::lower(int column) const {
    const DOF::DOFBase& record = *records[column];
    if (!record.constrained) return -HUGE_VAL;
    return record_axis[column] == 3 ? record.constraint_min : record.constraint_min * (M_PI / 180.0);
}

double SystemChain::upper(int column) const {
    const DOF::DOFBase& record = *records[column];
    if (!record.constrained) return HUGE_VAL;
    return record_axis[column] == 3 ? record.constraint_max : record.constraint_max * (M_PI / 180.0);
}

bool SystemChain::apply_step(const double* step) {
    std::vector<float> single(step, step + dof_count);
    return apply_step(single.data());
}

bool SystemChain::apply_step(const float* step) {
    for (int j = 0; j < dof_count; ++j) {
        const float moved = records[j]->value_target + (record_axis[j] < 3 ? degrees(step[j]) : step[j]);
        if (!std::isfinite(step[j]) || !std::isfinite(moved)) return false;
    }
    int j = 0;
    for (JointBase* joint : joints) joint->apply_step(step, j);
    changed();
    return true;
}

void SystemChain::set_value(int column, double value) {
    DOF::DOFBase& record = *records[column];
    const double target = record_axis[column] == 3 ? value : value * (180.0 / M_PI);
    if (!std::isfinite(target)) return;
    record.value_target = static_cast<float>(target);
    record.constrain();
    changed();
}

}  // namespace Brakel::Solvers
