#include "kinematics/solvers/ccd.hpp"

#include <cmath>

#include "kinematics/effector.hpp"
#include "kinematics/joint.hpp"
#include "kinematics/solvers/jacobian_builder.hpp"
#include "kinematics/solvers/solver_chain.hpp"
#include "math/block.hpp"
#include "math/scalar.hpp"
#include "math/transform.hpp"
#include "math/vector.hpp"

namespace Brakel::Solvers {

namespace {

float inner(const Vec3f& a, const Vec3f& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The axis (unit, world) and the pivot a record of `joint` turns about or slides along, with
// the targets as they are now: X about F * x, Y about F * Rx * y, Z about F * Rx * Ry * z, all
// through F's origin; the slide along the fully rotated Y.
struct Motion {
    Vec3f axis;
    Vec3f pivot;
};

Motion motion_of(const JointBase& joint, int record, ChainFrames& frames) {
    if (record == 3) return {truncate(frames.joint_world(joint) * Vec4f(0, 1, 0, 0)), Vec3f(0, 0, 0)};
    Mat4x4f turned = frames.joint_base(joint);
    if (record > 0 && joint.dof_x.supported) turned = turned * get_rotate_degrees(Vec3f(1, 0, 0), joint.dof_x.value_target);
    if (record > 1 && joint.dof_y.supported) turned = turned * get_rotate_degrees(Vec3f(0, 1, 0), joint.dof_y.value_target);
    Vec4f local(0, 0, 0, 0);
    local[record] = 1;
    return {truncate(turned * local), truncate(turned * Vec4f(0, 0, 0, 1))};
}

// The angle (radians) about the unit `axis` through `pivot` that minimises the summed squared
// distances of the carried effectors to their goals. Rotating r = s - pivot by phi gives
// r_par + cos(phi) r_perp + sin(phi) axis x r; its distance to t = g - pivot is least where
// cos(phi) <r_perp, t> + sin(phi) <axis x r, t> is largest, at phi = atan2 of the two sums.
float best_angle(const SolverChain& chain, const JointBase& joint, const Motion& motion, ChainFrames& frames) {
    float along_cos = 0.0f;
    float along_sin = 0.0f;
    bool all_there = true;
    for (const Effector* effector : chain.effectors) {
        if (!moves(joint, *effector)) continue;
        const Vec3f position = frames.effector_position(*effector);
        all_there = all_there && position == effector->goal;
        const Vec3f r = position - motion.pivot;
        const Vec3f t = effector->goal - motion.pivot;
        const Vec3f r_perp = r - inner(r, motion.axis) * motion.axis;
        along_cos += inner(r_perp, t);
        along_sin += inner(cross(motion.axis, r), t);
    }
    // Effectors exactly at their goals would otherwise turn by the rounding of the two sums.
    if (all_there || (along_cos == 0.0f && along_sin == 0.0f)) return 0.0f;
    return std::atan2(along_sin, along_cos);
}

// The slide length that minimises the summed squared distances: the mean of the errors'
// projections on the axis.
float best_slide(const SolverChain& chain, const JointBase& joint, const Motion& motion, ChainFrames& frames) {
    float sum = 0.0f;
    int count = 0;
    for (const Effector* effector : chain.effectors) {
        if (!moves(joint, *effector)) continue;
        sum += inner(effector->goal - frames.effector_position(*effector), motion.axis);
        ++count;
    }
    return count == 0 ? 0.0f : sum / static_cast<float>(count);
}

// Where a limited angle should go when the best angle `wanted` (degrees) is outside its limits:
// an equal angle a turn away if one is inside, else the limit nearer to it around the circle.
// The summed squared distance is a cosine of the angle, so that limit is the better of the two.
float angle_within_limits(const DOF::DOFBase& dof, float wanted) {
    for (float turn : {0.0f, -360.0f, 360.0f, -720.0f, 720.0f}) {
        const float equal = wanted + turn;
        if (equal >= dof.constraint_min && equal <= dof.constraint_max) return equal;
    }
    auto around = [](float a, float b) { return std::fabs(std::remainder(a - b, 360.0f)); };
    return around(wanted, dof.constraint_min) <= around(wanted, dof.constraint_max) ? dof.constraint_min
                                                                                     : dof.constraint_max;
}

}  // namespace

void CyclicCoordinateDescentSolver::iterate(SolverChain& chain) {
    for (auto joint_it = chain.joints.rbegin(); joint_it != chain.joints.rend(); ++joint_it) {
        JointBase& joint = **joint_it;
        JointBase::DOFBase* records[4] = {&joint.dof_x, &joint.dof_y, &joint.dof_z, &joint.dof_slide};
        for (int record = 3; record >= 0; --record) {
            JointBase::DOFBase& dof = *records[record];
            if (!dof.supported) continue;
            // Every move changes the frames below it, so each record sees a fresh pose.
            ChainFrames frames(chain.joints);
            const Motion motion = motion_of(joint, record, frames);
            const float change = record == 3 ? best_slide(chain, joint, motion, frames)
                                             : degrees(best_angle(chain, joint, motion, frames));
            float moved = dof.value_target + change;
            if (!std::isfinite(moved)) continue;
            if (record < 3 && dof.constrained) moved = angle_within_limits(dof, moved);
            dof.value_target = moved;
            dof.constrain();
        }
    }
}

}  // namespace Brakel::Solvers
