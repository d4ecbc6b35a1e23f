#pragma once

#include <vector>

#include "math/matrix.hpp"

namespace Brakel {
class Effector;
class System;
namespace DOF {
class DOFBase;
}
}  // namespace Brakel

namespace Lab {

class LabRandom;

enum class GoalKind { Reachable, Unreachable };

// "reachable" or "unreachable", as the CSV writes it.
const char* kind_name(GoalKind kind);

// One goal for every effector of a chain at once.
struct Goal {
    GoalKind kind = GoalKind::Reachable;
    std::vector<Vec3f> positions;  // one per effector, effectors in row order
    // For a reachable goal, the pose it was taken from: the value of each supported degree of
    // freedom in supported_dofs() order. Empty for an unreachable goal.
    std::vector<float> pose;
};

// Unreachable goals lie this many times the chain's reach from the root.
constexpr float UNREACHABLE_DISTANCE = 1.5f;

// The supported degree-of-freedom records of the system: joints in creation order, each
// joint's X, Y, Z, slide.
std::vector<Brakel::DOF::DOFBase*> supported_dofs(Brakel::System& system);

// `count` goals that some pose reaches: each supported degree of freedom is drawn uniformly
// inside its limits (an angle without limits in [-180, 180) degrees; a slide without limits
// keeps its current value), and the goal is where the effectors are in that pose. Displayed and
// target values are left as they were.
std::vector<Goal> sample_reachable_goals(Brakel::System& system, const std::vector<Brakel::Effector*>& effectors,
                                         int count, LabRandom& random);

// `count` goals that no pose reaches: each effector's goal is UNREACHABLE_DISTANCE * reach from
// the root body's centre (the world origin), in a direction drawn uniformly on the sphere.
std::vector<Goal> sample_unreachable_goals(int effector_count, float reach, int count, LabRandom& random);

}  // namespace Lab
