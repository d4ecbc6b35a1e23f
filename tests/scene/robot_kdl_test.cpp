// Our forward kinematics of every bundled robot against Orocos KDL's, on the chain kdl_parser
// reads from the same URDF file: another reader and another FK, so a slip in ours shows.
#include <gtest/gtest.h>

#include <random>

#include <kdl/chain.hpp>
#include <kdl/chainfksolverpos_recursive.hpp>
#include <kdl/tree.hpp>
#include <kdl_parser/kdl_parser.hpp>

#include "scene/robot_scene.hpp"

namespace {

TEST(BundledRobotKinematics, MatchKdlOnTheSameUrdf) {
    std::mt19937 random(5);
    for (const std::string& name : Scenes::bundled_robot_names()) {
        SCOPED_TRACE(name);
        const Scenes::RobotLoadResult loaded = Scenes::load_robot(name);
        ASSERT_TRUE(loaded.robot) << loaded.error;
        const Brakel::Robot::Model& model = loaded.robot->model;
        KDL::Tree tree;
        ASSERT_TRUE(kdl_parser::treeFromFile(Scenes::bundled_scene_dir() + "/robots/" + name + ".urdf", tree));
        Brakel::Robot::Data data(model);
        for (const Brakel::Robot::Tip& tip : loaded.robot->tips) {
            KDL::Chain chain;
            ASSERT_TRUE(tree.getChain(model.links.front().name, model.links[tip.link].name, chain));
            // The chain's joints in order, as configuration entries of our model.
            std::vector<int> entries;
            for (const KDL::Segment& segment : chain.segments) {
                if (segment.getJoint().getType() == KDL::Joint::None) continue;
                for (const Brakel::Robot::Joint& joint : model.joints)
                    if (joint.name == segment.getJoint().getName()) entries.push_back(joint.q_index);
            }
            ASSERT_EQ(entries.size(), chain.getNrOfJoints());
            KDL::ChainFkSolverPos_recursive fk(chain);
            for (int sample = 0; sample < 10; ++sample) {
                for (int i = 0; i < model.nq; ++i) {
                    const Brakel::Robot::Joint& joint = model.joint_of(i);
                    data.q[i] = std::uniform_real_distribution<double>(joint.lower, joint.upper)(random);
                }
                Brakel::Robot::forward_kinematics(model, data);
                KDL::JntArray q(chain.getNrOfJoints());
                for (std::size_t i = 0; i < entries.size(); ++i) q(i) = data.q[entries[i]];
                KDL::Frame frame;
                ASSERT_GE(fk.JntToCart(q, frame), 0);
                const Eigen::Isometry3d& ours = data.link_world[tip.link];
                for (int r = 0; r < 3; ++r) {
                    EXPECT_NEAR(ours.translation()[r], frame.p[r], 1e-9);
                    for (int c = 0; c < 3; ++c) EXPECT_NEAR(ours.linear()(r, c), frame.M(r, c), 1e-9);
                }
            }
        }
    }
}

}  // namespace
