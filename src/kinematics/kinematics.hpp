#pragma once

// The kinematics layer: degrees of freedom and joints, rigid bodies, effectors, the owning
// System and its pseudo-inverse solver, and the solver objects (make_solver).
#include "kinematics/dof.hpp"
#include "kinematics/effector.hpp"
#include "kinematics/joint.hpp"
#include "kinematics/pseudo_inverse.hpp"
#include "kinematics/rigid_body.hpp"
#include "kinematics/solver_sizes.hpp"
#include "kinematics/solvers/registry.hpp"
#include "kinematics/svd.hpp"
#include "kinematics/system.hpp"
