#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kinematics/solvers/kinematic_chain.hpp"

namespace Brakel {

class Effector;
class JointBase;
class System;

namespace DOF {
class DOFBase;
}

namespace Solvers {

class ChainFrames;

// Whether an effector's goal was written: only the initial +infinity x marks a goal nobody set
// (a NaN x counts as set).
bool goal_is_set(const Effector& effector);

// Reports through check why a chain is beyond System::solve, and returns whether it can be
// solved: at most max_effectors effectors and max_dofs supported degrees of freedom, every goal set.
bool check_solvable(int effector_count, int dof_count, bool goals_set, int max_effectors, int max_dofs);

// The same judgement as one line for a method's outcome, in the same words; empty when the
// chain can be solved.
std::string refusal_reason(int effector_count, int dof_count, bool goals_set, int max_effectors, int max_dofs);

// A System seen as a KinematicChain, for one solver call. Effectors in row order (bodies in
// creation order, each body's in insertion order); columns one per supported record (joints in
// creation order, X, Y, Z, slide within a joint). Values are the records' targets, angles in
// radians here and degrees in the records. Each effector's goal is a position goal at
// Effector::goal unless the caller gives goals of its own (one per effector, same order), whose
// orientation rows compare the effector's body frame.
class SystemChain : public KinematicChain {
public:
    explicit SystemChain(System& system, const std::vector<Goal>* goals = nullptr);
    ~SystemChain() override;

    int columns() const override { return dof_count; }
    int effectors() const override { return static_cast<int>(effector_list.size()); }
    const Goal& goal(int effector) const override { return goals_[effector]; }
    bool goal_set(int effector) const override;
    Eigen::Isometry3d effector_pose(int effector) override;
    ColumnMotion motion(int column, Axes axes) override;
    bool moves(int column, int effector) const override;
    double value(int column) const override;
    double lower(int column) const override;
    double upper(int column) const override;
    bool apply_step(const double* step) override;
    void set_value(int column, double value) override;

    // The classic single-precision step: adds step (radians for angles, units for slides), one
    // entry per column, to the targets and wraps and clamps each record as
    // JointBase::apply_step does; all or nothing as apply_step above.
    bool apply_step(const float* step);

    // Frames of the targets as they are now, recomputed after any change of values.
    ChainFrames& frames();

    const std::vector<JointBase*>& joints;
    std::vector<Effector*> effector_list;
    std::vector<DOF::DOFBase*> records;   // the supported records in column order
    std::vector<JointBase*> record_joint;  // the joint of each record
    std::vector<int> record_axis;          // 0, 1, 2 for the angles, 3 for the slide
    int dof_count = 0;

private:
    void changed();

    std::vector<Goal> goals_;
    std::unique_ptr<ChainFrames> frames_;
};

}  // namespace Solvers
}  // namespace Brakel
