#include "scene/robot_summary.hpp"

#include <cmath>

#include <nlohmann/json.hpp>

namespace Scenes {

namespace {

using nlohmann::json;

const char* joint_type_name(Brakel::Robot::JointType type) {
    switch (type) {
        case Brakel::Robot::JointType::Revolute: return "revolute";
        case Brakel::Robot::JointType::Continuous: return "continuous";
        case Brakel::Robot::JointType::Prismatic: return "prismatic";
        case Brakel::Robot::JointType::Fixed: return "fixed";
    }
    return "?";
}

// JSON has no infinity: a continuous joint's open limits are written as text.
json limit_value(double value) { return std::isfinite(value) ? json(value) : json(value > 0 ? "inf" : "-inf"); }

json matrix_rows(const Eigen::Matrix4d& m) {
    json rows = json::array();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) rows.push_back(m(r, c));
    return rows;
}

}  // namespace

std::string robot_summary(const RobotScene& robot) {
    const Brakel::Robot::Model& model = robot.model;
    json out;
    out["name"] = robot.name;
    out["nq"] = model.nq;
    json joints = json::array();
    for (const Brakel::Robot::Joint& joint : model.joints)
        joints.push_back({{"name", joint.name},
                          {"type", joint_type_name(joint.type)},
                          {"parent", model.links.at(joint.parent_link).name},
                          {"child", model.links.at(joint.child_link).name},
                          {"axis", {joint.axis.x(), joint.axis.y(), joint.axis.z()}},
                          {"lower", limit_value(joint.lower)},
                          {"upper", limit_value(joint.upper)},
                          {"origin", matrix_rows(joint.origin.matrix())}});
    out["joints"] = joints;
    json tips = json::array();
    Brakel::Robot::Data data(model);
    data.q = model.middle_configuration();
    Brakel::Robot::forward_kinematics(model, data);
    for (const Brakel::Robot::Tip& tip : robot.tips)
        tips.push_back({{"link", model.links.at(tip.link).name},
                        {"kind", Brakel::goal_kind_name(tip.kind)},
                        {"frame", matrix_rows(data.link_world.at(tip.link).matrix())}});
    out["tips"] = tips;
    json visuals = json::array();
    for (const Visual& visual : robot.visuals)
        visuals.push_back({{"link", model.links.at(visual.link).name},
                           {"shape", static_cast<int>(visual.shape)},
                           {"size", {visual.size.x(), visual.size.y(), visual.size.z()}},
                           {"mesh", visual.mesh_uri},
                           {"rgba", visual.rgba},
                           {"coloured", visual.coloured},
                           {"origin", matrix_rows(visual.origin.matrix())}});
    out["visuals"] = visuals;
    return out.dump();
}

}  // namespace Scenes
