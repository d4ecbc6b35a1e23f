#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "scene/scene.hpp"
#include "support/check_recorder.hpp"
#include "support/temp_folder.hpp"

namespace {

// A scene from its three lists, with defaults that load: two bodies, one ball joint, one effector.
const std::string BODIES = R"({"name": "a"}, {"name": "b", "to_parent_joint": [0, -1, 0]})";
const std::string JOINT = R"({"type": "ball", "parent": "a", "child": "b", "axes": ["x"]})";
const std::string EFFECTOR = R"({"body": "b", "goal": [0, 1, 0]})";

std::string scene(const std::string& bodies = BODIES, const std::string& joints = JOINT,
                  const std::string& effectors = EFFECTOR) {
    return R"({"bodies": [)" + bodies + R"(], "joints": [)" + joints + R"(], "effectors": [)" + effectors + "]}";
}

// `count` bodies b0, b1, ... and a chain of ball joints on `axes` from each to the next.
std::string chain(int count, const std::string& axes) {
    std::string bodies, joints;
    for (int i = 0; i < count; ++i) {
        bodies += std::string(i ? ", " : "") + R"({"name": "b)" + std::to_string(i) + R"("})";
        if (i > 0)
            joints += std::string(i > 1 ? ", " : "") + R"({"type": "ball", "parent": "b)" + std::to_string(i - 1) +
                      R"(", "child": "b)" + std::to_string(i) + R"(", "axes": )" + axes + "}";
    }
    return scene(bodies, joints, R"({"body": "b1", "goal": [0, 0, 0]})");
}

std::string repeated(const std::string& item, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += (i ? ", " : "") + item;
    return out;
}

struct BadScene {
    const char* what;
    std::string text;
    std::string message;  // the whole line after "case.json"
};

class SceneErrorsTest : public CheckedTest {
protected:
    // Refused with exactly `message`, nothing built, no check of the kinematics layer fired.
    void expect_refused(const Scenes::LoadResult& result, const std::string& message) {
        EXPECT_EQ(result.scene, nullptr);
        EXPECT_EQ(result.error, message);
        EXPECT_EQ(result.error.find('\n'), std::string::npos);
        EXPECT_TRUE(checks().empty()) << checks().front();
        clear_checks();
    }
};

TEST_F(SceneErrorsTest, TheDefaultsLoad) {
    const Scenes::LoadResult result = Scenes::parse_scene(scene(), "case.json");
    EXPECT_TRUE(result.scene) << result.error;
    EXPECT_EQ(result.scene->name, "case");
}

TEST_F(SceneErrorsTest, EachBadSceneGetsItsOneLine) {
    const std::string one_joint_three_bodies = BODIES + R"(, {"name": "c"})";
    const BadScene cases[] = {
        // The parser's complaints, at the line and column of the offending character.
        {"empty text", "", ":1:1: invalid JSON: syntax error while parsing value - unexpected end of input; expected '[', '{', or a literal"},
        {"trailing comma", "{\"bodies\": [\n  {\"name\": \"a\",}\n]}",
         ":2:16: invalid JSON: syntax error while parsing object key - unexpected '}'; expected string literal"},
        {"bad literal", "{\n\n   \"name\": tru}", ":3:15: invalid JSON: syntax error while parsing value - invalid literal; last read: '\"name\": tru}'"},
        {"number overflow", "{\"bodies\":\n [1e400]}", ":2:3: invalid JSON: number overflow parsing '1e400'"},
        // Shapes and types.
        {"not an object", "[1, 2]", ": /: expected an object, got an array"},
        {"no bodies", "{}", ": /: missing key \"bodies\""},
        {"string for a number", scene(BODIES, JOINT, R"({"body": "b", "goal": [0, "1", 0]})"),
         ": /effectors/0/goal/1: expected a number, got a string"},
        {"number for a name", scene(R"({"name": 1}, {"name": "b"})"), ": /bodies/0/name: expected a string, got a number"},
        {"short vector", scene(BODIES, JOINT, R"({"body": "b", "goal": [0, 1]})"),
         ": /effectors/0/goal: expected 3 numbers, got 2"},
        {"frame of the wrong type", scene(R"({"name": "a", "to_child_joint": "up"}, {"name": "b"})"),
         ": /bodies/0/to_child_joint: expected an object, got a string"},
        {"axes not a list", scene(BODIES, R"({"type": "ball", "parent": "a", "child": "b", "axes": "xyz"})"),
         ": /joints/0/axes: expected an array, got a string"},
        // Typos.
        {"unknown top-level key", R"({"name": "x", "bodys": []})",
         ": /bodys: unknown key \"bodys\" (expected one of: name, bodies, joints, effectors)"},
        {"unknown body key", scene(R"({"name": "a"}, {"name": "b", "to_parnt_joint": [0, 1, 0]})"),
         ": /bodies/1/to_parnt_joint: unknown key \"to_parnt_joint\" (expected one of: name, to_parent_joint, to_child_joint)"},
        {"unknown frame key", scene(R"({"name": "a", "to_child_joint": {"translate": [0, 1, 0]}}, {"name": "b"})"),
         ": /bodies/0/to_child_joint/translate: unknown key \"translate\" (expected one of: translation, rotation)"},
        {"ball key on a slide", scene(BODIES, R"({"type": "slide", "parent": "a", "child": "b", "axes": ["y"]})"),
         ": /joints/0/axes: unknown key \"axes\" (expected one of: type, parent, child, value, limits)"},
        {"unknown joint type", scene(BODIES, R"({"type": "hinge", "parent": "a", "child": "b"})"),
         ": /joints/0/type: unknown joint type \"hinge\" (expected \"ball\" or \"slide\")"},
        {"unknown axis", scene(BODIES, R"({"type": "ball", "parent": "a", "child": "b", "axes": ["x", "w"]})"),
         ": /joints/0/axes/1: unknown axis \"w\" (expected \"x\", \"y\" or \"z\")"},
        {"axis twice", scene(BODIES, R"({"type": "ball", "parent": "a", "child": "b", "axes": ["x", "x"]})"),
         ": /joints/0/axes/1: axis listed twice"},
        {"angle of an axis not supported", scene(BODIES, R"({"type": "ball", "parent": "a", "child": "b", "axes": ["x"], "angles": {"y": 5}})"),
         ": /joints/0/angles/y: axis \"y\" is not among the joint's axes"},
        {"repeated key", scene(BODIES, R"({"type": "slide", "parent": "a", "child": "b", "limits": [0, 1], "limits": [0, 2]})"),
         ": /joints/0/limits: duplicate key \"limits\" (each key appears once in an object)"},
        {"repeated key in a nested array", R"({"bodies": [{"name": "a"}, [1, {"k": {"x": 1, "x": 2}}]]})",
         ": /bodies/1/1/k/x: duplicate key \"x\" (each key appears once in an object)"},
        {"effector key typo", scene(BODIES, JOINT, R"({"body": "b", "ofset": [0, 1, 0], "goal": [0, 1, 0]})"),
         ": /effectors/0/ofset: unknown key \"ofset\" (expected one of: body, offset, goal)"},
        // Bodies that are not there, and chains that are not trees.
        {"missing parent body", scene(BODIES, R"({"type": "ball", "parent": "c", "child": "b", "axes": ["x"]})"),
         ": /joints/0/parent: no body named \"c\""},
        {"missing child key", scene(BODIES, R"({"type": "slide", "parent": "a"})"), ": /joints/0: missing key \"child\""},
        {"duplicate body name", scene(R"({"name": "a"}, {"name": "a"})"),
         ": /bodies/1/name: a second body named \"a\" (the first is /bodies/0)"},
        {"joint to itself", scene(BODIES, R"({"type": "slide", "parent": "b", "child": "b"})"),
         ": /joints/0: joins body \"b\" to itself"},
        {"root as a child", scene(BODIES, R"({"type": "slide", "parent": "b", "child": "a"})"),
         ": /joints/0/child: body \"a\" is the root (the first body) and cannot be a joint's child"},
        {"second parent", scene(one_joint_three_bodies, JOINT + R"(, {"type": "slide", "parent": "c", "child": "b"})"),
         ": /joints/1/child: body \"b\" already has a parent joint (/joints/0)"},
        {"cycle", scene(one_joint_three_bodies + R"(, {"name": "d"})",
                        JOINT + R"(, {"type": "slide", "parent": "c", "child": "d"}, {"type": "slide", "parent": "d", "child": "c"})"),
         ": /joints/2: closes a cycle: body \"c\" is an ancestor of \"d\""},
        {"body left out", scene(one_joint_three_bodies),
         ": /bodies/2: body \"c\" is not joined to the root: no joint has it as its child"},
        // Limits and numbers.
        {"angle limits reversed", scene(BODIES, R"({"type": "ball", "parent": "a", "child": "b", "axes": ["x"], "limits": {"x": [30, -30]}})"),
         ": /joints/0/limits/x: limits in reverse order: min 30 > max -30"},
        {"slide limits reversed", scene(BODIES, R"({"type": "slide", "parent": "a", "child": "b", "limits": [0.5, -0.3]})"),
         ": /joints/0/limits: limits in reverse order: min 0.5 > max -0.3"},
        {"angle outside its limits", scene(BODIES, R"({"type": "ball", "parent": "a", "child": "b", "axes": ["x"], "angles": {"x": 40}, "limits": {"x": [-30, 30]}})"),
         ": /joints/0/angles/x: 40 lies outside the limits [-30, 30]"},
        {"zero angle outside its limits", scene(BODIES, R"({"type": "ball", "parent": "a", "child": "b", "axes": ["x"], "limits": {"x": [10, 30]}})"),
         ": /joints/0/limits/x: 0 lies outside the limits [10, 30]"},
        {"slide outside its limits", scene(BODIES, R"({"type": "slide", "parent": "a", "child": "b", "value": 1, "limits": [-0.3, 0.5]})"),
         ": /joints/0/value: 1 lies outside the limits [-0.3, 0.5]"},
        {"angle beyond a turn", scene(BODIES, R"({"type": "ball", "parent": "a", "child": "b", "axes": ["x"], "angles": {"x": 400}})"),
         ": /joints/0/angles/x: 400 is out of range [-360, 360]"},
        {"absurd length", scene(R"({"name": "a", "to_child_joint": [0, 1e5, 0]}, {"name": "b"})"),
         ": /bodies/0/to_child_joint/1: 100000 is out of range [-10000, 10000]"},
        {"absurd rotation", scene(R"({"name": "a", "to_child_joint": {"rotation": [0, -720, 0]}}, {"name": "b"})"),
         ": /bodies/0/to_child_joint/rotation/1: -720 is out of range [-360, 360]"},
        {"absurd goal", scene(BODIES, JOINT, R"({"body": "b", "goal": [0, 1e300, 0]})"),
         ": /effectors/0/goal/1: 1e+300 is out of range [-10000, 10000]"},
        // Empty scenes and effectors without a body.
        {"one body", scene(R"({"name": "a"})", "", EFFECTOR), ": /bodies: too few bodies: 1 (at least 2)"},
        {"no joints", scene(BODIES, ""), ": /joints: too few joints: 0 (at least 1)"},
        {"no effectors", scene(BODIES, JOINT, ""), ": /effectors: too few effectors: 0 (at least 1)"},
        {"ball joint without axes", scene(BODIES, R"({"type": "ball", "parent": "a", "child": "b", "axes": []})"),
         ": /joints/0/axes: too few axes: 0 (at least 1)"},
        {"effector on no body", scene(BODIES, JOINT, R"({"goal": [0, 1, 0]})"), ": /effectors/0: missing key \"body\""},
        {"effector on an unknown body", scene(BODIES, JOINT, R"({"body": "z", "goal": [0, 1, 0]})"),
         ": /effectors/0/body: no body named \"z\""},
        // Sizes.
        {"too many bodies", chain(65, R"(["x"])"), ": /bodies: too many bodies: 65 (at most 64)"},
        {"too many effectors", scene(BODIES, JOINT, repeated(EFFECTOR, 17)), ": /effectors: too many effectors: 17 (at most 16)"},
        {"too many degrees of freedom", chain(24, R"(["x", "y", "z"])"),
         ": /joints/21: brings the degrees of freedom to 66; a scene has at most 64"},
        {"file too large", std::string(Scenes::MAX_SCENE_FILE_BYTES + 1, ' '),
         ": larger than 1048576 bytes, the limit of a scene file"},
    };
    for (const BadScene& bad : cases) {
        SCOPED_TRACE(bad.what);
        expect_refused(Scenes::parse_scene(bad.text, "case.json"), "case.json" + bad.message);
    }
}

// The largest scenes the limits allow still load.
TEST_F(SceneErrorsTest, ScenesAtTheLimitsLoad) {
    const Scenes::LoadResult bodies = Scenes::parse_scene(chain(64, R"(["x"])"), "case.json");
    EXPECT_TRUE(bodies.scene) << bodies.error;
    // 21 joints of three axes and one of one: 64 degrees of freedom.
    std::string text = chain(23, R"(["x", "y", "z"])");
    text.replace(text.rfind(R"(["x", "y", "z"])"), 15, R"(["x"])");
    const Scenes::LoadResult dofs = Scenes::parse_scene(text, "case.json");
    EXPECT_TRUE(dofs.scene) << dofs.error;
    const Scenes::LoadResult effectors = Scenes::parse_scene(scene(BODIES, JOINT, repeated(EFFECTOR, 16)), "case.json");
    ASSERT_TRUE(effectors.scene) << effectors.error;
    EXPECT_EQ(effectors.scene->effectors.size(), 16u);
    EXPECT_TRUE(checks().empty());
}

// Control characters in a file name cannot break the message into two lines.
TEST_F(SceneErrorsTest, MessagesStayOnOneLine) {
    expect_refused(Scenes::parse_scene("{", "odd\nname.json"),
                   "odd?name.json:1:2: invalid JSON: syntax error while parsing object key - unexpected end of input; "
                   "expected string literal");
}

class SceneFilesTest : public SceneErrorsTest {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.ready()); }
    std::string path(const std::string& name) const { return folder_.path(name); }
    TempFolder folder_{"scene_files_test"};
};

TEST_F(SceneFilesTest, FilesThatCannotBeReadAreNamed) {
    expect_refused(Scenes::load_scene(path("missing.json")), path("missing.json") + ": cannot read: No such file or directory");
    std::filesystem::create_directory(path("folder.json"));
    expect_refused(Scenes::load_scene(path("folder.json")), path("folder.json") + ": cannot read: Is a directory");
    const Scenes::LoadResult unknown = Scenes::load_scene("robot");
    EXPECT_EQ(unknown.scene, nullptr);
    EXPECT_EQ(unknown.error.rfind("robot: no bundled scene of that name (bundled: arm, demo, snake, tree, in ", 0), 0u)
        << unknown.error;
}

// An installed program looks beside itself first; a program elsewhere, or one whose prefix has
// no scenes, falls back to the source tree's, which the running test finds.
TEST_F(SceneFilesTest, BundledScenesOfAnInstalledProgram) {
    std::filesystem::create_directories(path("prefix/bin"));
    std::filesystem::create_directories(path("prefix/share/ikdemo/scenes"));
    const std::string program = path("prefix/bin/iklab");
    EXPECT_EQ(Scenes::bundled_scene_dir_for(program), path("prefix/share/ikdemo/scenes"));

    const std::string source_dir = Scenes::bundled_scene_dir();
    EXPECT_TRUE(std::filesystem::exists(source_dir + "/demo.json")) << source_dir;
    EXPECT_EQ(Scenes::bundled_scene_dir_for(path("elsewhere/bin/iklab")), source_dir);
    EXPECT_EQ(Scenes::bundled_scene_dir_for(""), source_dir);
}

TEST_F(SceneFilesTest, AFileByPathNamesItselfInMessagesAndNamesTheScene) {
    std::ofstream(path("broken.json")) << "{\n  \"bodies\": [\n    {\"name\": \"a\", \"colour\": 1},\n    {\"name\": \"b\"}\n  ]\n}\n";
    expect_refused(Scenes::load_scene(path("broken.json")),
                   path("broken.json") + ": /bodies/0/colour: unknown key \"colour\" (expected one of: name, "
                                         "to_parent_joint, to_child_joint)");
    std::ofstream(path("good.json")) << scene();
    const Scenes::LoadResult good = Scenes::load_scene(path("good.json"));
    ASSERT_TRUE(good.scene) << good.error;
    EXPECT_EQ(good.scene->name, "good");
}

}  // namespace
