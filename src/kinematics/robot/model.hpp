#pragma once

#include <string>
#include <vector>

#include <Eigen/Geometry>

namespace Brakel::Robot {

// How a robot joint moves its child link, as robot descriptions (URDF) name the kinds.
enum class JointType { Revolute, Continuous, Prismatic, Fixed };

// One joint as a description states it. At zero the child link's frame is the parent link's
// frame times `origin`; a revolute or continuous joint then turns it by q radians about `axis`,
// a prismatic joint moves it by q metres along `axis` (unit, in the joint's own frame).
struct Joint {
    std::string name;
    JointType type = JointType::Fixed;
    int parent_link = -1;
    int child_link = -1;
    Eigen::Isometry3d origin = Eigen::Isometry3d::Identity();
    Eigen::Vector3d axis = Eigen::Vector3d::UnitZ();
    // Limits in radians or metres; a continuous joint has none (lower = -inf, upper = +inf).
    double lower = 0.0;
    double upper = 0.0;
    // The joint's entry in a configuration, or -1 for a fixed joint.
    int q_index = -1;

    bool moves() const { return type != JointType::Fixed; }
    bool limited() const { return type == JointType::Revolute || type == JointType::Prismatic; }
};

struct Link {
    std::string name;
    int parent_joint = -1;  // -1 for the root link
};

// The unchanging description of a robot (a tree of links joined by joints), like Pinocchio's
// Model: copied as a value, shared read-only by every solve; what a solve writes lives in Data.
// Links[0] is the root; every joint comes after the joint of its parent link, so one pass in
// order computes all frames. Moving joints take configuration entries 0..nq-1 in joint order.
class Model {
public:
    std::string name;
    std::vector<Link> links;
    std::vector<Joint> joints;
    int nq = 0;

    // The index of the link called `name`, or -1.
    int link_index(const std::string& name) const;
    // The joints from the root down to `link`, root first.
    std::vector<int> joints_to(int link) const;
    // The joint that owns configuration entry `q`.
    const Joint& joint_of(int q) const;
    // The middle of every joint's range (0 for a continuous joint): where the benchmark starts.
    Eigen::VectorXd middle_configuration() const;
};

// What a solve reads and writes: a configuration and the world frame of every link.
struct Data {
    explicit Data(const Model& model);

    Eigen::VectorXd q;
    std::vector<Eigen::Isometry3d> link_world;  // one per link, the root at the identity
};

// Fills data.link_world from data.q.
void forward_kinematics(const Model& model, Data& data);

// The transform a moving joint adds at value q, after its origin.
Eigen::Isometry3d joint_motion(const Joint& joint, double q);

}  // namespace Brakel::Robot
