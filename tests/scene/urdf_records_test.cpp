// The browser's URDF reader (the page's records of the XML, read by parse_urdf_records) against
// the desktop's (urdfdom from the XML): for every description, both build the same robot or
// refuse it with the same line. The records are written here from the XML with TinyXML, as
// the page writes them with the browser's DOMParser.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scene/file_text.hpp"
#include "scene/robot_scene.hpp"
#include "scene/robot_summary.hpp"
#include "scene/scene.hpp"
#include "scene/urdf_reader.hpp"
#include "scene/urdf_records.hpp"

namespace {

using nlohmann::json;

// Returns the attribute as a JSON string, or JSON null when the element is null or lacks the
// attribute, so absent parts stay null in the records. Callers may pass an unchecked
// FirstChildElement result, as material does for color and texture.
json attr(const TiXmlElement* element, const char* name) {
    const char* value = element ? element->Attribute(name) : nullptr;
    return value ? json(value) : json();
}

// Only the first origin child is read, and `element` must not be null. No origin gives null; an
// origin without rpy gives {"xyz": "...", "rpy": null}.
json origin(const TiXmlElement* element) {
    const TiXmlElement* o = element->FirstChildElement("origin");
    return o ? json{{"xyz", attr(o, "xyz")}, {"rpy", attr(o, "rpy")}} : json();
}

// A material element becomes name, color rgba and texture filename, each null when absent. For
// example, a reference such as <material name="blue"/> becomes {"name": "blue", "color": null,
// "texture": null}.
json material(const TiXmlElement* m) {
    if (!m) return json();
    return {{"name", attr(m, "name")},
            {"color", attr(m->FirstChildElement("color"), "rgba")},
            {"texture", attr(m->FirstChildElement("texture"), "filename")}};
}

// Builds the records for one description. A TinyXML parse error becomes a single xml_error record,
// and a root not named robot gives {"robot": false}. Otherwise only direct children of the root
// are read, each kind (material, link, joint) into its own array in document order.
json records_of(const std::string& xml_text) {
    TiXmlDocument xml;
    xml.Parse(xml_text.c_str());
    // The row, column and description come straight from TinyXML. They are formatted later as
    // "file:line:column: invalid XML: message", as the last test shows.
    if (xml.Error()) return {{"xml_error", {{"line", xml.ErrorRow()}, {"column", xml.ErrorCol()}, {"message", xml.ErrorDesc()}}}};
    const TiXmlElement* robot = xml.RootElement();
    // The case "not a robot" (<robt/>) takes this branch, as does an empty document with no root.
    if (!robot || std::string(robot->Value()) != "robot") return {{"robot", false}};
    json out{{"robot", true}, {"name", attr(robot, "name")}, {"materials", json::array()}, {"links", json::array()},
             {"joints", json::array()}};
    for (const TiXmlElement* m = robot->FirstChildElement("material"); m; m = m->NextSiblingElement("material"))
        out["materials"].push_back(material(m));
    // Every visual of a link is kept, even those without geometry. Their count and order are
    // passed on unchanged.
    for (const TiXmlElement* l = robot->FirstChildElement("link"); l; l = l->NextSiblingElement("link")) {
        json visuals = json::array();
        for (const TiXmlElement* v = l->FirstChildElement("visual"); v; v = v->NextSiblingElement("visual")) {
            const TiXmlElement* g = v->FirstChildElement("geometry");
            // The shape is the first child element of geometry, whatever its name, and that name
            // becomes "type". For example, <box size="0.1 0.2 0.3"/> gives type "box" and that
            // size, with radius, length, filename and scale null.
            const TiXmlElement* shape = g ? g->FirstChildElement() : nullptr;
            // Stays null when the visual has no geometry or the geometry has no child element.
            json geometry;
            if (shape)
                geometry = {{"type", shape->Value()},         {"size", attr(shape, "size")},
                            {"radius", attr(shape, "radius")}, {"length", attr(shape, "length")},
                            {"filename", attr(shape, "filename")}, {"scale", attr(shape, "scale")}};
            visuals.push_back({{"origin", origin(v)}, {"geometry", geometry}, {"material", material(v->FirstChildElement("material"))}});
        }
        out["links"].push_back({{"name", attr(l, "name")}, {"visuals", visuals}});
    }
    // Axis, limit and mimic are null when absent. An element present but without attributes gives
    // null fields instead, e.g. <axis/> gives {"xyz": null}, as in the case "axis without xyz".
    for (const TiXmlElement* j = robot->FirstChildElement("joint"); j; j = j->NextSiblingElement("joint")) {
        const TiXmlElement* axis = j->FirstChildElement("axis");
        const TiXmlElement* limit = j->FirstChildElement("limit");
        const TiXmlElement* mimic = j->FirstChildElement("mimic");
        out["joints"].push_back(
            {{"name", attr(j, "name")},
             {"type", attr(j, "type")},
             {"parent", attr(j->FirstChildElement("parent"), "link")},
             {"child", attr(j->FirstChildElement("child"), "link")},
             {"origin", origin(j)},
             {"axis", axis ? json{{"xyz", attr(axis, "xyz")}} : json()},
             {"limit", limit ? json{{"lower", attr(limit, "lower")}, {"upper", attr(limit, "upper")},
                                    {"effort", attr(limit, "effort")}, {"velocity", attr(limit, "velocity")}}
                             : json()},
             {"mimic", mimic ? json{{"joint", attr(mimic, "joint")}} : json()}});
    }
    return out;
}

// Both readers on `xml`: the same summary of the same robot, or the same line.
void expect_same(const std::string& what, const std::string& xml, const Scenes::RobotChoice& choice = {}) {
    SCOPED_TRACE(what);
    // Both readers get the same text, file name and choice. Errors are compared as whole strings,
    // file name prefix included.
    const Scenes::RobotLoadResult desktop = Scenes::parse_urdf(xml, "case.urdf", choice);
    const Scenes::RobotLoadResult browser = Scenes::parse_urdf_records(records_of(xml).dump(), "case.urdf", choice);
    ASSERT_EQ(desktop.robot.has_value(), browser.robot.has_value()) << desktop.error << " | " << browser.error;
    EXPECT_EQ(browser.error, desktop.error);
    if (desktop.robot) {
        // The robots are compared through their summaries, not member by member.
        EXPECT_EQ(Scenes::robot_summary(*browser.robot), Scenes::robot_summary(*desktop.robot));
    }
}

// Wraps `body` in an XML declaration and a robot element named "r".
std::string robot(const std::string& body) { return R"(<?xml version="1.0"?><robot name="r">)" + body + "</robot>"; }

const std::string LIMIT = R"(<limit lower="-1" upper="1.5" effort="1" velocity="1"/>)";

// By default a joint gets an origin, the axis (0, 1, 1) and LIMIT. Passing "" leaves out all
// three, as the fixed, floating and "revolute without limits" cases do.
std::string joint(const std::string& name, const std::string& type, const std::string& parent, const std::string& child,
                  const std::string& inner = R"(<origin xyz="0 0.1 0.3" rpy="0.2 -0.4 1.1"/><axis xyz="0 1 1"/>)" + LIMIT) {
    return R"(<joint name=")" + name + R"(" type=")" + type + R"("><parent link=")" + parent + R"("/><child link=")" +
           child + R"("/>)" + inner + "</joint>";
}

const std::string AB = R"(<link name="a"/><link name="b"/>)";

// The bundled list must hold at least five robots. Each one is read through both paths with the
// choice the desktop's robot scene makes.
TEST(UrdfRecords, EveryBundledRobotIsTheDesktopsRobot) {
    const std::vector<std::string> names = Scenes::bundled_robot_names();
    ASSERT_GE(names.size(), 5u);
    for (const std::string& name : names) {
        // The robot scene's choice of base, tips and goals, read as the desktop reads it.
        const Scenes::RobotLoadResult desktop = Scenes::load_robot(name);
        ASSERT_TRUE(desktop.robot) << desktop.error;
        Scenes::RobotChoice choice;
        // The base is the first link of the desktop's model.
        choice.base = desktop.robot->model.links.front().name;
        for (const Brakel::Robot::Tip& tip : desktop.robot->tips) {
            // tip.link is used as an index into model.links. at() throws if it is out of range,
            // which fails the test.
            choice.tips.push_back(desktop.robot->model.links.at(tip.link).name);
            choice.goals.push_back(tip.kind);
        }
        std::string text, error;
        // Rereads the very file the desktop loaded, under the same size limit as scene files.
        ASSERT_TRUE(Scenes::read_file_text(desktop.robot->source, Scenes::MAX_SCENE_FILE_BYTES, text, error)) << error;
        expect_same(name, text, choice);
    }
}

TEST(UrdfRecords, SameRobotOrSameLineAsTheDesktop) {
    const std::string visuals = R"(<material name="blue"><color rgba="0 0 0.8 1"/></material>
        <link name="a"><visual><origin xyz="0 0 0.1"/><geometry><box size="0.1 0.2 0.3"/></geometry>
          <material name="blue"/></visual></link>
        <link name="b"><visual><geometry><cylinder radius="0.05" length="0.4"/></geometry>
          <material name="red"><color rgba="1 0 0 1"/></material></visual>
          <visual><geometry><sphere radius="0.07"/></geometry></visual>
          <visual><geometry><mesh filename="package://p/m.stl" scale="2 2 2"/></geometry></visual></link>)";
    // Names a tip "c" that none of the AB robots defines. It is used only by the final case.
    Scenes::RobotChoice tip_c;
    tip_c.tips = {"c"};
    // Each case pairs a label for SCOPED_TRACE with its XML. Most are invalid, so only the error
    // lines are compared.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"visuals, shared and own materials", robot(visuals + joint("j", "revolute", "a", "b"))},
        {"continuous, prismatic and fixed joints",
         robot(R"(<link name="a"/><link name="b"/><link name="c"/><link name="d"/>)" + joint("j1", "continuous", "a", "b") +
               joint("j2", "prismatic", "b", "c") + joint("j3", "fixed", "c", "d", ""))},
        {"no axis: x", robot(AB + joint("j", "revolute", "a", "b", LIMIT))},
        {"zero axis", robot(AB + joint("j", "revolute", "a", "b", R"(<axis xyz="0 0 0"/>)" + LIMIT))},
        {"axis without xyz", robot(AB + joint("j", "revolute", "a", "b", "<axis/>" + LIMIT))},
        {"reversed limits", robot(AB + joint("j", "revolute", "a", "b", R"(<limit lower="1" upper="-1" effort="1" velocity="1"/>)"))},
        {"limit out of range", robot(AB + joint("j", "prismatic", "a", "b", R"(<limit lower="-1e5" upper="1" effort="1" velocity="1"/>)"))},
        {"revolute without limits", robot(AB + joint("j", "revolute", "a", "b", ""))},
        {"limit without effort", robot(AB + joint("j", "revolute", "a", "b", R"(<limit lower="-1" upper="1" velocity="1"/>)"))},
        {"malformed origin", robot(AB + joint("j", "revolute", "a", "b", R"(<origin xyz="0 0"/>)" + LIMIT))},
        {"undefined material", robot(R"(<link name="a"><visual><geometry><box size="1 1 1"/></geometry><material name="m"/></visual></link><link name="b"/>)" +
                                     joint("j", "revolute", "a", "b"))},
        {"cycle", robot(AB + joint("j1", "revolute", "a", "b") + joint("j2", "revolute", "b", "a"))},
        {"unknown parent link", robot(AB + joint("j", "revolute", "x", "b"))},
        {"unknown child link", robot(AB + joint("j", "revolute", "a", "x"))},
        {"two roots", robot(R"(<link name="a"/><link name="b"/><link name="c"/>)" + joint("j", "revolute", "a", "b"))},
        {"duplicate link", robot(AB + R"(<link name="a"/>)" + joint("j", "revolute", "a", "b"))},
        {"no links", robot("")},
        {"mimic on the path", robot(AB + R"(<link name="c"/>)" + joint("j1", "revolute", "a", "b") +
                                    joint("j2", "revolute", "b", "c", R"(<mimic joint="j1"/>)" + LIMIT))},
        {"floating joint on the path", robot(AB + joint("j", "floating", "a", "b", ""))},
        {"unknown joint type", robot(AB + joint("j", "hinge", "a", "b"))},
        {"only a fixed joint", robot(AB + joint("j", "fixed", "a", "b", ""))},
        {"several leaves", robot(R"(<link name="a"/><link name="b"/><link name="c"/>)" + joint("j1", "revolute", "a", "b") +
                                 joint("j2", "revolute", "a", "c"))},
        {"not a robot", "<robt/>"},
        {"no robot name", R"(<robot><link name="a"/></robot>)"},
    };
    // These cases all use the default, empty choice.
    for (const auto& [what, xml] : cases) expect_same(what, xml);
    // With an otherwise valid robot, only the tip "c" can make the two readers refuse it.
    expect_same("a tip that is no link", robot(AB + joint("j", "revolute", "a", "b")), tip_c);
}

TEST(UrdfRecords, MalformedXmlGivesItsLineAndColumn) {
    // The record is written by hand, not produced by records_of. This pins the exact error format:
    // "x.urdf:3:7: invalid XML: Opening and ending tag mismatch".
    const json records = {{"xml_error", {{"line", 3}, {"column", 7}, {"message", "Opening and ending tag mismatch"}}}};
    EXPECT_EQ(Scenes::parse_urdf_records(records.dump(), "x.urdf").error, "x.urdf:3:7: invalid XML: Opening and ending tag mismatch");
    // Text that is not JSON gives an error with only the file name and no line.
    EXPECT_EQ(Scenes::parse_urdf_records("{", "x.urdf").error, "x.urdf: unreadable records of the description");
}

}  // namespace
