#pragma once

#include <array>
#include <vector>

#include "kinematics/solvers/solver.hpp"
#include "math/matrix.hpp"

namespace Brakel {

class Effector;
class JointBase;
class RigidBody;

namespace Solvers {

// The target-pose world frames one iteration needs. Each joint's frame (and the parent body's
// child-joint frame it starts from) is computed on first use and then served to every later
// query of the same iteration, instead of walking to the root for each query. The products are
// those of JointBase::get_transform_world_target and RigidBody's and Effector's target queries,
// in the same order, so every value is identical to theirs. An instance lives for one
// iteration only: nothing is carried over once the targets move. It allocates nothing.
class ChainFrames {
public:
    explicit ChainFrames(const std::vector<JointBase*>& joints) : joints_(joints) {}

    // F * local: the joint's world frame.
    const Mat4x4f& joint_world(const JointBase& joint);
    // F: the parent body's child-joint frame, where the joint's local transform starts.
    const Mat4x4f& joint_base(const JointBase& joint);
    Vec3f effector_position(const Effector& effector);
    // The effector's frame: its body's centre frame moved to the effector's offset.
    Mat4x4f effector_frame(const Effector& effector);

private:
    static constexpr int CAPACITY = MAX_SOLVER_DOFS;

    Mat4x4f center(const RigidBody& body);
    Mat4x4f child_joint(const RigidBody& body);
    int index_of(const JointBase& joint) const;
    // Fills both frames of joint `index`; false past CAPACITY or for a joint of another system.
    bool known(const JointBase& joint, int index);

    const std::vector<JointBase*>& joints_;
    std::array<Mat4x4f, CAPACITY> world_;
    std::array<Mat4x4f, CAPACITY> base_;
    std::array<bool, CAPACITY> known_{};
    Mat4x4f overflow_;
};

// The columns of one joint's supported records (X, Y, Z, slide; at most four) for the point
// si: the rate of change of si per radian of each angle, per unit of the slide. Returns how
// many it wrote.
//   Rotated: each angle turns about the joint's fully rotated world axis through the joint's
//            world origin (the demo's classic columns; not the derivatives of X and Y once a
//            later angle is nonzero).
//   Exact:   with local transform Rx * Ry * Rz * T(0, s, 0) under the frame F, X turns about
//            F * x, Y about F * Rx * y, Z about F * Rx * Ry * z, all through F's origin: the
//            true derivatives.
// The slide column is the fully rotated Y axis either way.
int joint_columns(const JointBase& joint, ChainFrames& frames, const Vec3f& si, Axes axes, Vec3f columns[4]);

// The rotated columns from a joint's world frame; the one routine every rotated column comes from.
int rotated_columns(const JointBase& joint, const Mat4x4f& world, const Vec3f& si, Vec3f columns[4]);

// The number of supported records of a joint, i.e. its columns.
int supported_dofs(const JointBase& joint);

// Whether `joint` lies on the path from the effector's body up to the root, i.e. moves it.
bool moves(const JointBase& joint, const Effector& effector);

// Writes one effector's three rows at si, every joint in creation order: element (i, c) goes to
// rows[i * row_stride + c * column_stride]. A joint that does not carry the effector leaves its
// columns as they were (zero in a zeroed matrix): otherwise an effector short of the chain's
// end would get a step computed for motions it does not have.
void fill_effector_rows(const std::vector<JointBase*>& joints, ChainFrames& frames, const Effector& effector,
                        const Vec3f& si, Axes axes, float* rows, int row_stride, int column_stride);

}  // namespace Solvers
}  // namespace Brakel
