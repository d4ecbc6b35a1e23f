#include "kinematics/robot/model.hpp"

#include <algorithm>
#include <cmath>

namespace Brakel::Robot {

int Model::link_index(const std::string& link_name) const {
    for (size_t i = 0; i < links.size(); ++i)
        if (links[i].name == link_name) return static_cast<int>(i);
    return -1;
}

std::vector<int> Model::joints_to(int link) const {
    std::vector<int> path;
    for (int joint = links.at(link).parent_joint; joint >= 0; joint = links[joints[joint].parent_link].parent_joint)
        path.push_back(joint);
    std::reverse(path.begin(), path.end());
    return path;
}

const Joint& Model::joint_of(int q) const {
    for (const Joint& joint : joints)
        if (joint.q_index == q) return joint;
    return joints.at(joints.size());  // throws: no joint owns that entry
}

Eigen::VectorXd Model::middle_configuration() const {
    Eigen::VectorXd q = Eigen::VectorXd::Zero(nq);
    for (const Joint& joint : joints)
        if (joint.limited()) q[joint.q_index] = 0.5 * (joint.lower + joint.upper);
    return q;
}

Data::Data(const Model& model)
    : q(Eigen::VectorXd::Zero(model.nq)), link_world(model.links.size(), Eigen::Isometry3d::Identity()) {}

Eigen::Isometry3d joint_motion(const Joint& joint, double q) {
    Eigen::Isometry3d motion = Eigen::Isometry3d::Identity();
    switch (joint.type) {
        case JointType::Revolute:
        case JointType::Continuous: motion.linear() = Eigen::AngleAxisd(q, joint.axis).toRotationMatrix(); break;
        case JointType::Prismatic: motion.translation() = q * joint.axis; break;
        case JointType::Fixed: break;
    }
    return motion;
}

void forward_kinematics(const Model& model, Data& data) {
    if (!data.link_world.empty()) data.link_world[0] = Eigen::Isometry3d::Identity();
    for (const Joint& joint : model.joints) {
        Eigen::Isometry3d frame = data.link_world[joint.parent_link] * joint.origin;
        if (joint.moves()) frame = frame * joint_motion(joint, data.q[joint.q_index]);
        data.link_world[joint.child_link] = frame;
    }
}

}  // namespace Brakel::Robot
