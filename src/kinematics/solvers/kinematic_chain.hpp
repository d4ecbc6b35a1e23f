#pragma once

#include <Eigen/Geometry>

#include "kinematics/goal.hpp"
#include "kinematics/solvers/solver.hpp"

namespace Brakel::Solvers {

// How one column's degree of freedom moves whatever it carries, in world coordinates: a turn
// about the unit `axis` through `pivot`, or a slide along the unit `axis`.
struct ColumnMotion {
    bool turns = true;
    Eigen::Vector3d axis = Eigen::Vector3d::UnitZ();
    Eigen::Vector3d pivot = Eigen::Vector3d::Zero();
};

// What every method works on: columns (one per degree of freedom a solver may move, values in
// radians or length units) and effectors with goals of any kind, rows in effector order. Two
// chains implement it: the float System of the demo and the scene files (SystemChain), and a
// double-precision robot model (RobotChain). Queries answer for the values as they are now;
// a change of values makes the chain recompute what depends on them.
class KinematicChain {
public:
    virtual ~KinematicChain() = default;

    virtual int columns() const = 0;
    virtual int effectors() const = 0;

    virtual const Goal& goal(int effector) const = 0;
    // False for a goal nobody set (the System's +infinity mark), which no method takes.
    virtual bool goal_set(int effector) const = 0;
    // The effector's world pose (position, and the orientation its orientation rows compare).
    virtual Eigen::Isometry3d effector_pose(int effector) = 0;

    // The motion of a column. `axes` matters only to a chain whose columns have two readings
    // (the System's Euler angles); a robot's joints turn about one axis either way.
    virtual ColumnMotion motion(int column, Axes axes) = 0;
    // Whether the column's degree of freedom carries the effector.
    virtual bool moves(int column, int effector) const = 0;

    virtual double value(int column) const = 0;
    // The range a value is clamped into; infinite bounds where there is none.
    virtual double lower(int column) const = 0;
    virtual double upper(int column) const = 0;
    // Whether the value is an angle (a turn of 2 pi is the same pose).
    bool turns(int column) { return motion(column, Axes::Exact).turns; }

    // Adds step[c] to every column and brings each value into range as the chain's kind of
    // joint does. A step with a non-finite entry, or one that would make a value non-finite,
    // is not applied at all; returns whether it was.
    virtual bool apply_step(const double* step) = 0;
    // Sets one column's value, brought into range the same way.
    virtual void set_value(int column, double value) = 0;

    // Rows of all goals, and the first row of an effector's.
    int rows() const;
    int first_row(int effector) const;
};

}  // namespace Brakel::Solvers
