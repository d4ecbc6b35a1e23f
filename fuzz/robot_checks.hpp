#pragma once

// What every robot a reader builds must be, whatever its input: links after their parents,
// one configuration entry per moving joint, unit axes, ordered limits, every tip below a moving
// joint, and finite frames in the middle of its ranges. For the URDF fuzz targets.
#include <cmath>
#include <set>
#include <string>

#include "byte_reader.hpp"
#include "scene/urdf_reader.hpp"

inline void check_robot(const Scenes::RobotScene& robot) {
    const Brakel::Robot::Model& model = robot.model;
    FUZZ_EXPECT(!model.links.empty() && model.links[0].parent_joint == -1);
    FUZZ_EXPECT(model.links.size() == model.joints.size() + 1);
    std::set<int> entries;
    for (std::size_t j = 0; j < model.joints.size(); ++j) {
        const Brakel::Robot::Joint& joint = model.joints[j];
        FUZZ_EXPECT(joint.parent_link >= 0 && joint.parent_link < joint.child_link);
        FUZZ_EXPECT(joint.child_link < static_cast<int>(model.links.size()));
        FUZZ_EXPECT(model.links[joint.child_link].parent_joint == static_cast<int>(j));
        if (joint.moves()) {
            FUZZ_EXPECT(joint.q_index >= 0 && joint.q_index < model.nq && entries.insert(joint.q_index).second);
            FUZZ_EXPECT(std::fabs(joint.axis.norm() - 1.0) < 1e-9);
        } else {
            FUZZ_EXPECT(joint.q_index == -1);
        }
        if (joint.limited()) FUZZ_EXPECT(joint.lower <= joint.upper);
    }
    FUZZ_EXPECT(static_cast<int>(entries.size()) == model.nq && model.nq > 0);
    FUZZ_EXPECT(!robot.tips.empty());
    for (const Brakel::Robot::Tip& tip : robot.tips) {
        FUZZ_EXPECT(tip.link > 0 && tip.link < static_cast<int>(model.links.size()));
        bool moves = false;
        for (int joint : model.joints_to(tip.link)) moves = moves || model.joints[joint].moves();
        FUZZ_EXPECT(moves);
    }
    Brakel::Robot::Data data(model);
    data.q = model.middle_configuration();
    Brakel::Robot::forward_kinematics(model, data);
    for (const Eigen::Isometry3d& frame : data.link_world) FUZZ_EXPECT(frame.matrix().allFinite());
}

// A reader's answer: a robot (whole, as above) or one line of error that names `source`, never
// both and never neither.
inline void check_load_result(const Scenes::RobotLoadResult& result, const std::string& source) {
    FUZZ_EXPECT(result.robot.has_value() == result.error.empty());
    if (!result.error.empty()) {
        FUZZ_EXPECT(result.error.compare(0, source.size(), source) == 0);
        FUZZ_EXPECT(result.error.find('\n') == std::string::npos);
    } else {
        check_robot(*result.robot);
    }
}
