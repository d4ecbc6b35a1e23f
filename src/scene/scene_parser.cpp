// parse_scene: a scene file's text to a built System, or one line saying what is wrong. The
// document is read and checked completely into plain records first and the System is built
// only from records that passed, so nothing half-built escapes and no `check` of the
// kinematics layer fires on bad input.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "kinematics/kinematics.hpp"
#include "math/transform.hpp"
#include "math/vector.hpp"
#include "scene/json_reader.hpp"
#include "scene/scene.hpp"

namespace Scenes {

namespace {

using Json::Node;
using Json::one_line;

constexpr const char* AXIS_NAMES[3] = {"x", "y", "z"};
constexpr int SLIDE = 3;  // record index after the three angles

struct BodySpec {
    std::string name;
    Mat4x4f to_parent_joint;
    Mat4x4f to_child_joint;
    // Lengths of the two frames' translations: rotations do not move the origins.
    float parent_joint_distance = 0.0f;
    float child_joint_distance = 0.0f;
};

// One degree-of-freedom record: X, Y, Z angle or the slide.
struct RecordSpec {
    bool supported = false;
    float value = 0.0f;
    bool limited = false;
    float min = 0.0f;
    float max = 0.0f;
};

struct JointSpec {
    bool ball = true;
    int parent = 0;
    int child = 0;
    RecordSpec records[4];  // X, Y, Z, slide
};

struct EffectorSpec {
    int body = 0;
    Vec3f offset;
    Vec3f goal;
};

struct SceneSpec {
    std::string name;
    std::vector<BodySpec> bodies;
    std::vector<JointSpec> joints;
    std::vector<EffectorSpec> effectors;
};

// A frame of a body: "[x, y, z]" (a translation), or {"translation": [...], "rotation": [...]}
// with the rotation in degrees about X, then Y, then Z, composed as the joints compose theirs.
Mat4x4f read_frame(const Node& node, float& distance) {
    Vec3f translation(0, 0, 0);
    Vec3f rotation(0, 0, 0);
    if (node.value.is_array()) {
        translation = node.vector3(MAX_SCENE_LENGTH);
    } else {
        node.expect_object({"translation", "rotation"});
        if (node.has("translation")) translation = node["translation"].vector3(MAX_SCENE_LENGTH);
        if (node.has("rotation")) rotation = node["rotation"].vector3(MAX_SCENE_ANGLE);
    }
    distance = length(translation);
    Mat4x4f frame = get_translate(translation);
    const Vec3f axes[3] = {Vec3f(1, 0, 0), Vec3f(0, 1, 0), Vec3f(0, 0, 1)};
    for (int i = 0; i < 3; ++i)
        if (rotation[i] != 0.0f) frame = frame * get_rotate_degrees(axes[i], rotation[i]);
    return frame;
}

BodySpec read_body(const Node& node) {
    node.expect_object({"name", "to_parent_joint", "to_child_joint"});
    BodySpec body;
    body.name = node.required("name").string(MAX_SCENE_NAME_BYTES);
    body.to_parent_joint = Mat4x4f(MatrixInit::Identity);
    body.to_child_joint = Mat4x4f(MatrixInit::Identity);
    if (node.has("to_parent_joint")) body.to_parent_joint = read_frame(node["to_parent_joint"], body.parent_joint_distance);
    if (node.has("to_child_joint")) body.to_child_joint = read_frame(node["to_child_joint"], body.child_joint_distance);
    return body;
}

int find_body(const Node& node, const std::vector<BodySpec>& bodies) {
    const std::string name = node.string(MAX_SCENE_NAME_BYTES);
    for (std::size_t i = 0; i < bodies.size(); ++i)
        if (bodies[i].name == name) return static_cast<int>(i);
    node.fail("no body named \"" + name + "\"");
}

// [min, max] in ascending order.
void read_limits(const Node& node, double bound, RecordSpec& record) {
    node.array_size(2, 2, "numbers (min and max)");
    record.min = node[0].number(bound);
    record.max = node[1].number(bound);
    if (record.min > record.max)
        node.fail("limits in reverse order: min " + Json::format_number(record.min) + " > max " +
                  Json::format_number(record.max));
    record.limited = true;
}

void check_within_limits(const Node& value_node, const RecordSpec& record) {
    if (record.limited && (record.value < record.min || record.value > record.max))
        value_node.fail(Json::format_number(record.value) + " lies outside the limits [" + Json::format_number(record.min) +
                        ", " + Json::format_number(record.max) + "]");
}

int axis_index(const Node& node, const std::string& name) {
    for (int i = 0; i < 3; ++i)
        if (name == AXIS_NAMES[i]) return i;
    node.fail("unknown axis \"" + name + "\" (expected \"x\", \"y\" or \"z\")");
}

// "axes": ["x", "z"]; "angles": {"x": 10}; "limits": {"z": [-90, 90]}.
void read_ball_records(const Node& node, JointSpec& joint) {
    const Node axes = node.required("axes");
    const std::size_t count = axes.array_size(1, 3, "axes");
    for (std::size_t i = 0; i < count; ++i) {
        const Node axis = axes[i];
        RecordSpec& record = joint.records[axis_index(axis, axis.string(16))];
        if (record.supported) axis.fail("axis listed twice");
        record.supported = true;
    }
    // Keys of "angles" and "limits" name supported axes.
    auto record_of = [&](const Node& member, const std::string& key) -> RecordSpec& {
        RecordSpec& record = joint.records[axis_index(member, key)];
        if (!record.supported) member.fail("axis \"" + key + "\" is not among the joint's axes");
        return record;
    };
    if (node.has("limits")) {
        const Node limits = node["limits"];
        limits.expect_object({"x", "y", "z"});
        for (const auto& item : limits.value.items()) {
            const Node range = limits[item.key()];
            read_limits(range, MAX_SCENE_ANGLE, record_of(range, item.key()));
        }
    }
    if (node.has("angles")) {
        const Node angles = node["angles"];
        angles.expect_object({"x", "y", "z"});
        for (const auto& item : angles.value.items()) {
            const Node angle = angles[item.key()];
            RecordSpec& record = record_of(angle, item.key());
            record.value = angle.number(MAX_SCENE_ANGLE);
            check_within_limits(angle, record);
        }
    }
    // An angle left out starts at zero, which must lie within its limits too.
    for (int i = 0; i < 3; ++i) {
        const bool given = node.has("angles") && node["angles"].has(AXIS_NAMES[i]);
        if (!given && joint.records[i].limited) check_within_limits(node["limits"][AXIS_NAMES[i]], joint.records[i]);
    }
}

// "value": 0.1; "limits": [-0.3, 0.5].
void read_slide_record(const Node& node, JointSpec& joint) {
    RecordSpec& record = joint.records[SLIDE];
    record.supported = true;
    if (node.has("limits")) read_limits(node["limits"], MAX_SCENE_LENGTH, record);
    if (node.has("value")) {
        record.value = node["value"].number(MAX_SCENE_LENGTH);
        check_within_limits(node["value"], record);
    } else if (record.limited) {
        check_within_limits(node["limits"], record);  // the value left out is zero
    }
}

JointSpec read_joint(const Node& node, const std::vector<BodySpec>& bodies) {
    // The keys allowed depend on the type, so only the object itself is checked first.
    if (!node.value.is_object()) node.expect_object({});
    const Node type = node.required("type");
    const std::string kind = type.string(16);
    JointSpec joint;
    if (kind == "ball") {
        node.expect_object({"type", "parent", "child", "axes", "angles", "limits"});
        joint.ball = true;
    } else if (kind == "slide") {
        node.expect_object({"type", "parent", "child", "value", "limits"});
        joint.ball = false;
    } else {
        type.fail("unknown joint type \"" + kind + "\" (expected \"ball\" or \"slide\")");
    }
    joint.parent = find_body(node.required("parent"), bodies);
    joint.child = find_body(node.required("child"), bodies);
    if (joint.ball)
        read_ball_records(node, joint);
    else
        read_slide_record(node, joint);
    return joint;
}

int supported_count(const JointSpec& joint) {
    int count = 0;
    for (const RecordSpec& record : joint.records) count += record.supported;
    return count;
}

// The first body is the root and every other body hangs from exactly one joint, so the bodies
// form a tree: frame queries walk from a body up to the root and must get there.
void check_tree(const Node& joints_node, const std::vector<JointSpec>& joints, const std::vector<BodySpec>& bodies,
                const Node& bodies_node) {
    std::vector<int> parent_joint(bodies.size(), -1);
    for (std::size_t j = 0; j < joints.size(); ++j) {
        const Node node = joints_node[j];
        const JointSpec& joint = joints[j];
        const std::string& child_name = bodies[joint.child].name;
        if (joint.child == joint.parent) node.fail("joins body \"" + child_name + "\" to itself");
        if (joint.child == 0)
            node["child"].fail("body \"" + child_name + "\" is the root (the first body) and cannot be a joint's child");
        if (parent_joint[joint.child] >= 0)
            node["child"].fail("body \"" + child_name + "\" already has a parent joint (/joints/" +
                               std::to_string(parent_joint[joint.child]) + ")");
        // The joints so far form a tree, so this walk from the parent up ends at a body without one.
        for (int body = joint.parent; parent_joint[body] >= 0;) {
            body = joints[parent_joint[body]].parent;
            if (body == joint.child)
                node.fail("closes a cycle: body \"" + child_name + "\" is an ancestor of \"" + bodies[joint.parent].name + "\"");
        }
        parent_joint[joint.child] = static_cast<int>(j);
    }
    for (std::size_t b = 1; b < bodies.size(); ++b)
        if (parent_joint[b] < 0)
            bodies_node[b].fail("body \"" + bodies[b].name + "\" is not joined to the root: no joint has it as its child");
}

EffectorSpec read_effector(const Node& node, const std::vector<BodySpec>& bodies) {
    node.expect_object({"body", "offset", "goal"});
    EffectorSpec effector;
    effector.body = find_body(node.required("body"), bodies);
    effector.offset = node.has("offset") ? node["offset"].vector3(MAX_SCENE_LENGTH) : Vec3f(0, 0, 0);
    effector.goal = node.required("goal").vector3(MAX_SCENE_LENGTH);
    return effector;
}

std::string stem_of(const std::string& source) {
    const std::string stem = std::filesystem::path(source).stem().string();
    return stem.empty() ? "scene" : stem;
}

SceneSpec read_scene(const Node& root, const std::string& source) {
    root.expect_object({"name", "bodies", "joints", "effectors"});
    SceneSpec scene;
    scene.name = root.has("name") ? root["name"].string(MAX_SCENE_NAME_BYTES) : stem_of(source);

    const Node bodies = root.required("bodies");
    const std::size_t body_count = bodies.array_size(2, MAX_SCENE_BODIES, "bodies");
    for (std::size_t i = 0; i < body_count; ++i) {
        BodySpec body = read_body(bodies[i]);
        for (std::size_t k = 0; k < i; ++k)
            if (scene.bodies[k].name == body.name)
                bodies[i]["name"].fail("a second body named \"" + body.name + "\" (the first is /bodies/" + std::to_string(k) + ")");
        scene.bodies.push_back(body);
    }

    const Node joints = root.required("joints");
    const std::size_t joint_count = joints.array_size(1, MAX_SCENE_JOINTS, "joints");
    int dofs = 0;
    for (std::size_t i = 0; i < joint_count; ++i) {
        scene.joints.push_back(read_joint(joints[i], scene.bodies));
        dofs += supported_count(scene.joints.back());
        if (dofs > MAX_SCENE_DOFS)
            joints[i].fail("brings the degrees of freedom to " + std::to_string(dofs) + "; a scene has at most " +
                           std::to_string(MAX_SCENE_DOFS));
    }
    check_tree(joints, scene.joints, scene.bodies, bodies);

    const Node effectors = root.required("effectors");
    const std::size_t effector_count = effectors.array_size(1, MAX_SCENE_EFFECTORS, "effectors");
    for (std::size_t i = 0; i < effector_count; ++i) scene.effectors.push_back(read_effector(effectors[i], scene.bodies));
    return scene;
}

// An upper bound of each body centre's distance from the root's: along the path up, every frame
// translation at full length and every slide at its largest extent (MAX_SCENE_LENGTH unlimited).
std::vector<float> centre_distance_bounds(const SceneSpec& spec) {
    std::vector<int> parent_joint(spec.bodies.size(), -1);
    for (std::size_t j = 0; j < spec.joints.size(); ++j) parent_joint[spec.joints[j].child] = static_cast<int>(j);
    std::vector<float> bound(spec.bodies.size(), 0.0f);
    for (std::size_t b = 0; b < spec.bodies.size(); ++b) {
        double sum = 0.0;
        for (int body = static_cast<int>(b); parent_joint[body] >= 0;) {
            const JointSpec& joint = spec.joints[parent_joint[body]];
            const RecordSpec& slide = joint.records[SLIDE];
            if (slide.supported)
                sum += slide.limited ? std::max(std::fabs(slide.min), std::fabs(slide.max)) : MAX_SCENE_LENGTH;
            sum += spec.bodies[body].parent_joint_distance + spec.bodies[joint.parent].child_joint_distance;
            body = joint.parent;
        }
        bound[b] = static_cast<float>(sum);
    }
    return bound;
}

std::unique_ptr<Scene> build(const SceneSpec& spec) {
    auto scene = std::make_unique<Scene>();
    scene->name = spec.name;
    scene->system = std::make_unique<Brakel::System>();
    Brakel::System& system = *scene->system;

    for (const BodySpec& body : spec.bodies) system.add_rigid(body.to_parent_joint, body.to_child_joint);
    for (const JointSpec& joint : spec.joints) {
        Brakel::RigidBody* parent = system.rigids[joint.parent];
        Brakel::RigidBody* child = system.rigids[joint.child];
        const RecordSpec* r = joint.records;
        Brakel::JointBase* made = joint.ball
                                      ? static_cast<Brakel::JointBase*>(system.add_joint_ball(parent, child, r[0].value,
                                                                                              r[1].value, r[2].value))
                                      : system.add_joint_slide(parent, child, r[SLIDE].value);
        Brakel::JointBase::DOFBase* records[4] = {&made->dof_x, &made->dof_y, &made->dof_z, &made->dof_slide};
        // A ball joint on fewer axes: the others stop being supported before anything reads them.
        for (int i = 0; i < 4; ++i) records[i]->supported = r[i].supported;
        for (int i = 0; i < 4; ++i)
            if (r[i].limited) records[i]->set_constraint(r[i].min, r[i].max);
        for (const Brakel::JointBase::DOFBase* record : records) scene->rest_values.push_back(record->value);
    }

    std::map<const Brakel::Effector*, Vec3f> goals;
    for (const EffectorSpec& effector : spec.effectors) {
        Brakel::Effector* made = system.rigids[effector.body]->add_effector(effector.offset);
        made->goal = effector.goal;
        goals[made] = effector.goal;
    }
    // Row order, as the solvers gather effectors.
    for (Brakel::RigidBody* rigid : system.rigids)
        for (Brakel::Effector* effector : rigid->effectors) {
            scene->effectors.push_back(effector);
            scene->initial_goals.push_back(goals[effector]);
        }

    const std::vector<float> centre_bounds = centre_distance_bounds(spec);
    for (const EffectorSpec& effector : spec.effectors)
        scene->reach = std::max(scene->reach, centre_bounds[effector.body] + length(effector.offset));
    return scene;
}

// The scene built from `spec`, able to build its copies from the same spec.
std::unique_ptr<Scene> build_copyable(std::shared_ptr<const SceneSpec> spec) {
    std::unique_ptr<Scene> scene = build(*spec);
    scene->copier = [spec] { return build_copyable(spec); };
    return scene;
}


}  // namespace

LoadResult parse_scene(const std::string& text, const std::string& source) {
    LoadResult result;
    if (text.size() > static_cast<std::size_t>(MAX_SCENE_FILE_BYTES)) {
        result.error = one_line(source + ": larger than " + std::to_string(MAX_SCENE_FILE_BYTES) +
                                " bytes, the limit of a scene file");
        return result;
    }
    auto value_error = [&](const Json::ValueError& e) { return one_line(source + ": " + e.path + ": " + e.what()); };
    nlohmann::json document;
    try {
        document = Json::parse_without_duplicate_keys(text);
    } catch (const nlohmann::json::exception& e) {
        result.error = one_line(Json::syntax_error(text, source, e));
        return result;
    } catch (const Json::ValueError& e) {
        result.error = value_error(e);
        return result;
    }
    try {
        result.scene = build_copyable(std::make_shared<const SceneSpec>(read_scene(Node{document, ""}, source)));
    } catch (const Json::ValueError& e) {
        result.error = value_error(e);
    }
    return result;
}

}  // namespace Scenes
