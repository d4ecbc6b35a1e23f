#include "lab/goals.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "kinematics/effector.hpp"
#include "kinematics/joint.hpp"
#include "kinematics/system.hpp"
#include "lab/random.hpp"
#include "math/degree_trig.hpp"

namespace Lab {

namespace {

// An angle's range when the record sets none.
constexpr double FREE_ANGLE_MIN = -180.0;
constexpr double FREE_ANGLE_MAX = 180.0;

// A joint's four records, X, Y, Z, slide, supported or not.
std::array<Brakel::DOF::DOFBase*, 4> records(Brakel::JointBase& joint) {
    return {&joint.dof_x, &joint.dof_y, &joint.dof_z, &joint.dof_slide};
}

bool is_angle(const Brakel::DOF::DOFBase& dof) {
    return dynamic_cast<const Brakel::DOF::DOFAngleBase*>(&dof) != nullptr;
}

// Every record's displayed and target value, to put back after sampling.
struct SavedValues {
    explicit SavedValues(Brakel::System& system) {
        for (Brakel::JointBase* joint : system.joints)
            for (Brakel::DOF::DOFBase* dof : records(*joint)) saved.push_back({dof, dof->value, dof->value_target});
    }
    ~SavedValues() {
        for (const Entry& entry : saved) {
            entry.dof->value = entry.value;
            entry.dof->value_target = entry.value_target;
        }
    }
    struct Entry {
        Brakel::DOF::DOFBase* dof;
        float value;
        float value_target;
    };
    std::vector<Entry> saved;
};

}  // namespace

const char* kind_name(GoalKind kind) { return kind == GoalKind::Reachable ? "reachable" : "unreachable"; }

std::vector<Brakel::DOF::DOFBase*> supported_dofs(Brakel::System& system) {
    std::vector<Brakel::DOF::DOFBase*> dofs;
    for (Brakel::JointBase* joint : system.joints)
        for (Brakel::DOF::DOFBase* dof : records(*joint))
            if (dof->supported) dofs.push_back(dof);
    return dofs;
}

std::vector<Goal> sample_reachable_goals(Brakel::System& system, const std::vector<Brakel::Effector*>& effectors,
                                         int count, LabRandom& random) {
    const SavedValues saved(system);
    const std::vector<Brakel::DOF::DOFBase*> dofs = supported_dofs(system);
    std::vector<Goal> goals;
    goals.reserve(count);
    for (int i = 0; i < count; ++i) {
        Goal goal;
        for (Brakel::DOF::DOFBase* dof : dofs) {
            float value = dof->value_target;
            if (dof->constrained)
                value = static_cast<float>(random.uniform(dof->constraint_min, dof->constraint_max));
            else if (is_angle(*dof))
                value = static_cast<float>(random.uniform(FREE_ANGLE_MIN, FREE_ANGLE_MAX));
            dof->value = value;
            dof->value_target = value;
            goal.pose.push_back(value);
        }
        for (const Brakel::Effector* effector : effectors) goal.positions.push_back(effector->get_position_target());
        goals.push_back(std::move(goal));
    }
    return goals;
}

std::vector<Goal> sample_unreachable_goals(int effector_count, float reach, int count, LabRandom& random) {
    const double distance = static_cast<double>(UNREACHABLE_DISTANCE) * reach;
    std::vector<Goal> goals;
    goals.reserve(count);
    for (int i = 0; i < count; ++i) {
        Goal goal;
        goal.kind = GoalKind::Unreachable;
        for (int k = 0; k < effector_count; ++k) {
            // Uniform on the sphere: the height is uniform in [-1, 1] (Archimedes), the azimuth
            // in [0, 360) degrees, turned without the C library so that every build has the
            // same goals.
            const double z = random.uniform(-1.0, 1.0);
            const CosSin azimuth = cos_sin_degrees(random.uniform(0.0, 360.0));
            const double radius = std::sqrt(std::max(0.0, 1.0 - z * z));
            goal.positions.emplace_back(static_cast<float>(distance * radius * azimuth.cos),
                                        static_cast<float>(distance * radius * azimuth.sin),
                                        static_cast<float>(distance * z));
        }
        goals.push_back(std::move(goal));
    }
    return goals;
}

}  // namespace Lab
