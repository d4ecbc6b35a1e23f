// The bundled arms' forward kinematics against their makers' published Denavit-Hartenberg
// tables, computed here by a separate routine from the tables alone.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "scene/robot_scene.hpp"

namespace {

struct DhRow {
    double a, d, alpha;
};

Eigen::Matrix4d rot_z(double t) {
    Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
    m(0, 0) = std::cos(t), m(0, 1) = -std::sin(t), m(1, 0) = std::sin(t), m(1, 1) = std::cos(t);
    return m;
}
Eigen::Matrix4d rot_x(double t) {
    Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
    m(1, 1) = std::cos(t), m(1, 2) = -std::sin(t), m(2, 1) = std::sin(t), m(2, 2) = std::cos(t);
    return m;
}
Eigen::Matrix4d trans(double x, double z) {
    Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
    m(0, 3) = x, m(2, 3) = z;
    return m;
}

// Craig's (modified) convention, as Franka publishes it: Rx(alpha) Tx(a) Rz(q) Tz(d) per row;
// rows past the joints are the flange with q = 0.
Eigen::Matrix4d modified_dh(const std::vector<DhRow>& rows, const Eigen::VectorXd& q) {
    Eigen::Matrix4d t = Eigen::Matrix4d::Identity();
    for (std::size_t i = 0; i < rows.size(); ++i)
        t = t * rot_x(rows[i].alpha) * trans(rows[i].a, 0) * rot_z(i < std::size_t(q.size()) ? q[i] : 0.0) *
            trans(0, rows[i].d);
    return t;
}

// The classic (standard) convention, as Universal Robots publishes it: Rz(q) Tz(d) Tx(a) Rx(alpha).
Eigen::Matrix4d standard_dh(const std::vector<DhRow>& rows, const Eigen::VectorXd& q) {
    Eigen::Matrix4d t = Eigen::Matrix4d::Identity();
    for (std::size_t i = 0; i < rows.size(); ++i)
        t = t * rot_z(q[i]) * trans(0, rows[i].d) * trans(rows[i].a, 0) * rot_x(rows[i].alpha);
    return t;
}

struct Published {
    const char* robot;
    bool modified;
    std::vector<DhRow> rows;
};

TEST(BundledRobotKinematics, MatchPublishedDenavitHartenbergTables) {
    const double h = M_PI / 2;
    const std::vector<Published> tables = {
        // Franka Emika: Panda robot kinematics (modified DH), flange 0.107 past joint 7.
        {"panda", true,
         {{0, 0.333, 0}, {0, 0, -h}, {0, 0.316, h}, {0.0825, 0, h}, {-0.0825, 0.384, -h}, {0, 0, h}, {0.088, 0, h},
          {0, 0.107, 0}}},
        // KUKA LBR iiwa 14 R820 from its dimensions: 0.36, 0.42, 0.40 and 0.126 m to the flange.
        {"iiwa14", true,
         {{0, 0.36, 0}, {0, 0, -h}, {0, 0.42, h}, {0, 0, h}, {0, 0.4, -h}, {0, 0, -h}, {0, 0, h}, {0, 0.126, 0}}},
        // Universal Robots: UR5e (standard DH).
        {"ur5e", false,
         {{0, 0.1625, h}, {-0.425, 0, 0}, {-0.3922, 0, 0}, {0, 0.1333, h}, {0, 0.0997, -h}, {0, 0.0996, 0}}},
    };
    std::mt19937 random(17);
    for (const Published& table : tables) {
        SCOPED_TRACE(table.robot);
        const Scenes::RobotLoadResult loaded = Scenes::load_robot(table.robot);
        ASSERT_TRUE(loaded.robot) << loaded.error;
        const Brakel::Robot::Model& model = loaded.robot->model;
        Brakel::Robot::Data data(model);
        for (int sample = 0; sample < 8; ++sample) {
            for (int i = 0; i < model.nq; ++i) {
                const Brakel::Robot::Joint& joint = model.joint_of(i);
                data.q[i] = sample == 0 ? 0.0 : std::uniform_real_distribution<double>(joint.lower, joint.upper)(random);
            }
            Brakel::Robot::forward_kinematics(model, data);
            const Eigen::Matrix4d expected = table.modified ? modified_dh(table.rows, data.q) : standard_dh(table.rows, data.q);
            const Eigen::Matrix4d actual = data.link_world[loaded.robot->tips[0].link].matrix();
            EXPECT_LT((actual - expected).cwiseAbs().maxCoeff(), 1e-9) << "q = " << data.q.transpose();
        }
    }
}

}  // namespace
