#include <array>
#include <limits>

#include "base/check.hpp"
#include "kinematics/effector.hpp"
#include "kinematics/joint.hpp"
#include "kinematics/pseudo_inverse.hpp"
#include "kinematics/rigid_body.hpp"
#include "kinematics/system.hpp"
#include "math/block.hpp"
#include "math/transform.hpp"
#include "math/vector.hpp"

namespace Brakel {

namespace {

int supported_dofs(const JointBase& joint) {
    return joint.dof_x.supported + joint.dof_y.supported + joint.dof_z.supported + joint.dof_slide.supported;
}

int count_supported_dofs(const std::vector<JointBase*>& joints) {
    int count = 0;
    for (const JointBase* joint : joints) count += supported_dofs(*joint);
    return count;
}

// Whether `joint` lies on the path from the effector's body up to the root, i.e. moves it.
bool moves(const JointBase& joint, const Effector& effector) {
    for (const RigidBody* body = effector.rigid; body->joint_parent != nullptr; body = body->joint_parent->rigid_parent)
        if (body->joint_parent == &joint) return true;
    return false;
}

bool goal_is_set(const Effector& effector) {
    // A NaN x counts as set: only the initial +infinity marks a goal nobody wrote.
    return effector.goal[0] != std::numeric_limits<float>::infinity();
}

// The effectors in row order: bodies in creation order, each body's in set order. Kept on the
// stack; `count` goes on past MAX_EFFECTORS so that an oversized chain can be reported.
struct Effectors {
    std::array<Effector*, MAX_EFFECTORS> items;
    int count = 0;
    bool goals_set = true;

    explicit Effectors(const std::vector<RigidBody*>& rigids) {
        for (const RigidBody* rigid : rigids)
            for (Effector* effector : rigid->effectors) {
                if (count < MAX_EFFECTORS) items[count] = effector;
                ++count;
                goals_set = goals_set && goal_is_set(*effector);
            }
    }
    const Effector* operator[](int k) const { return items[k]; }
};

// The fixed matrices have room for MAX_EFFECTORS and MAX_DOFS, and an unset goal would turn
// every target into NaN; such a chain is refused before anything changes.
bool can_solve(const Effectors& effectors, const std::vector<JointBase*>& joints) {
    const bool effectors_fit = effectors.count <= MAX_EFFECTORS;
    check(effectors_fit, "Cannot solve for %d effectors; the solver handles at most %d!", effectors.count, MAX_EFFECTORS);
    const int dof_count = count_supported_dofs(joints);
    const bool dofs_fit = dof_count <= MAX_DOFS;
    check(dofs_fit, "Cannot solve for %d degrees of freedom; the solver handles at most %d!", dof_count, MAX_DOFS);
    check(effectors.goals_set, "Did not set an effector's goal!");
    return effectors_fit && dofs_fit && effectors.goals_set;
}

// The target-pose world frames one iteration needs. Each joint's frame is computed on first use
// and then served to every later query of the same iteration (the effector's position, then the
// Jacobian column of each joint below it), instead of walking to the root for each query. The
// products are those of JointBase::get_transform_world_target and RigidBody's and Effector's
// target queries, in the same order, so every value is identical to theirs. An instance lives
// for one iteration only: nothing is carried over once the targets move.
class IterationFrames {
public:
    explicit IterationFrames(const std::vector<JointBase*>& joints) : joints_(joints) {}

    const Mat4x4f& joint_world(const JointBase& joint) {
        const int index = index_of(joint);
        // Past CAPACITY (only when some joints support no record) or outside this system's
        // list, the frame is computed the joint's own way, uncached.
        if (index >= CAPACITY) {
            overflow_ = joint.get_transform_world_target();
            return overflow_;
        }
        if (!known_[index]) {
            world_[index] = child_joint(*joint.rigid_parent) * joint.get_transform_local_target();
            known_[index] = true;
        }
        return world_[index];
    }

    Vec3f effector_position(const Effector& effector) {
        return truncate(center(*effector.rigid) * get_translate(effector.offset) * Vec4f(0, 0, 0, 1));
    }

private:
    static constexpr int CAPACITY = MAX_DOFS;

    Mat4x4f center(const RigidBody& body) {
        if (body.joint_parent == nullptr) return Mat4x4f(MatrixInit::Identity);
        return joint_world(*body.joint_parent) * body.transform_to_parent_joint_inverse;
    }
    Mat4x4f child_joint(const RigidBody& body) { return center(body) * body.transform_to_child_joint; }

    int index_of(const JointBase& joint) const {
        const int count = static_cast<int>(joints_.size());
        for (int i = 0; i < count && i < CAPACITY; ++i)
            if (joints_[i] == &joint) return i;
        return CAPACITY;
    }

    const std::vector<JointBase*>& joints_;
    std::array<Mat4x4f, CAPACITY> world_;
    std::array<bool, CAPACITY> known_{};
    Mat4x4f overflow_;
};

// JointBase::fill_jacobian with the joint's world frame given: one column per supported record
// in rows row..row+2, angle columns about the frame's (fully rotated) axes, the slide column
// along its Y axis.
void fill_jacobian(const JointBase& joint, const Mat4x4f& world, Jacobian& J, int row, int& j, const Vec3f& si) {
    const Vec3f pj = truncate(world * Vec4f(0, 0, 0, 1));
    const Vec3f lever = si - pj;
    auto axis = [&](const Vec4f& local_tip) { return truncate(world * local_tip) - pj; };
    auto write_column = [&](const Vec3f& column) {
        for (int i = 0; i < 3; ++i) J(row + i, j) = column[i];
        ++j;
    };
    if (joint.dof_x.supported) write_column(cross(axis(Vec4f(1, 0, 0, 1)), lever));
    if (joint.dof_y.supported) write_column(cross(axis(Vec4f(0, 1, 0, 1)), lever));
    if (joint.dof_z.supported) write_column(cross(axis(Vec4f(0, 0, 1, 1)), lever));
    if (joint.dof_slide.supported) write_column(axis(Vec4f(0, 1, 0, 1)));
}

}  // namespace

void System::solve(int iterations) {
    const Effectors effectors(rigids);
    if (iterations <= 0 || !can_solve(effectors, joints)) return;

    for (int iteration = 0; iteration < iterations; ++iteration) {
        IterationFrames frames(joints);

        // Every effector shares the same columns: a degree of freedom's column is its rank among
        // the supported records, joints in creation order, X, Y, Z, slide within a joint. The
        // error rows take the same positions as the Jacobian: the targets do not move between.
        Jacobian J(MatrixInit::Zeros);
        ErrorVector E(MatrixInit::Zeros);
        for (int k = 0; k < effectors.count; ++k) {
            const Effector& effector = *effectors[k];
            const int row = 3 * k;
            const Vec3f si = frames.effector_position(effector);
            int j = 0;
            for (const JointBase* joint : joints) {
                // A joint that does not carry the effector leaves its columns zero in the
                // effector's rows; otherwise effectors short of the chain's end get a step
                // computed for motions they do not have.
                if (moves(*joint, effector))
                    fill_jacobian(*joint, frames.joint_world(*joint), J, row, j, si);
                else
                    j += supported_dofs(*joint);
            }
            const Vec3f delta = effector.goal - si;
            for (int i = 0; i < 3; ++i) E[row + i] = delta[i];
        }

        const JacobianPseudoInverse inverse = pseudo_inverse(J);
        const Step delT = inverse * E;

        int j = 0;
        for (JointBase* joint : joints) joint->apply_step(delT, j);
    }
}

}  // namespace Brakel
