#include <cmath>
#include <random>

#include "app/app_state.hpp"
#include "app/scene.hpp"
#include "kinematics/kinematics.hpp"
#include "math/math.hpp"
#include "scene/scene.hpp"
#include "support/check_recorder.hpp"

namespace {

using namespace Brakel;

std::vector<JointBase::DOFBase*> records_of(JointBase& joint) {
    return {&joint.dof_x, &joint.dof_y, &joint.dof_z, &joint.dof_slide};
}

int index_of(const std::vector<RigidBody*>& rigids, const RigidBody* body) {
    for (std::size_t i = 0; i < rigids.size(); ++i)
        if (rigids[i] == body) return static_cast<int>(i);
    return -1;
}

// Every value the kinematics layer reads, compared exactly, with bodies and joints matched by
// creation order.
void expect_same_system(System& expected, System& actual) {
    ASSERT_EQ(actual.rigids.size(), expected.rigids.size());
    ASSERT_EQ(actual.joints.size(), expected.joints.size());
    for (std::size_t b = 0; b < expected.rigids.size(); ++b) {
        SCOPED_TRACE("body " + std::to_string(b));
        const RigidBody& e = *expected.rigids[b];
        const RigidBody& a = *actual.rigids[b];
        EXPECT_EQ(a.transform_to_parent_joint, e.transform_to_parent_joint);
        EXPECT_EQ(a.transform_to_child_joint, e.transform_to_child_joint);
        EXPECT_EQ(a.transform_to_parent_joint_inverse, e.transform_to_parent_joint_inverse);
        ASSERT_EQ(a.effectors.size(), e.effectors.size());
        auto ae = a.effectors.begin();
        for (const Effector* ee : e.effectors) {
            EXPECT_EQ((*ae)->offset, ee->offset);
            EXPECT_EQ((*ae)->goal, ee->goal);
            EXPECT_EQ((*ae)->rigid, &a);
            ++ae;
        }
    }
    for (std::size_t j = 0; j < expected.joints.size(); ++j) {
        SCOPED_TRACE("joint " + std::to_string(j));
        JointBase& e = *expected.joints[j];
        JointBase& a = *actual.joints[j];
        EXPECT_EQ(dynamic_cast<JointBall*>(&a) != nullptr, dynamic_cast<JointBall*>(&e) != nullptr);
        EXPECT_EQ(dynamic_cast<JointSlide*>(&a) != nullptr, dynamic_cast<JointSlide*>(&e) != nullptr);
        EXPECT_EQ(index_of(actual.rigids, a.rigid_parent), index_of(expected.rigids, e.rigid_parent));
        EXPECT_EQ(index_of(actual.rigids, a.rigid_child), index_of(expected.rigids, e.rigid_child));
        EXPECT_EQ(a.rigid_child->joint_parent, &a);
        const auto er = records_of(e);
        const auto ar = records_of(a);
        for (int r = 0; r < 4; ++r) {
            SCOPED_TRACE("record " + std::to_string(r));
            EXPECT_EQ(ar[r]->supported, er[r]->supported);
            EXPECT_EQ(ar[r]->value, er[r]->value);
            EXPECT_EQ(ar[r]->value_target, er[r]->value_target);
            EXPECT_EQ(ar[r]->constrained, er[r]->constrained);
            EXPECT_EQ(ar[r]->constraint_min, er[r]->constraint_min);
            EXPECT_EQ(ar[r]->constraint_max, er[r]->constraint_max);
        }
    }
}

class SceneLoadingTest : public CheckedTest {};

TEST_F(SceneLoadingTest, DemoSceneFileBuildsTheDemonstrationChain) {
    const Scenes::LoadResult loaded = Scenes::load_scene("demo");
    ASSERT_TRUE(loaded.scene) << loaded.error;
    EXPECT_EQ(loaded.error, "");
    App::build_scene();
    expect_same_system(*App::system, *loaded.scene->system);

    // The same chain solves to the same pose, bit for bit.
    App::system->solve(10);
    loaded.scene->system->solve(10);
    for (std::size_t j = 0; j < App::system->joints.size(); ++j) {
        const auto e = records_of(*App::system->joints[j]);
        const auto a = records_of(*loaded.scene->system->joints[j]);
        for (int r = 0; r < 4; ++r) EXPECT_EQ(a[r]->value_target, e[r]->value_target);
    }
    App::destroy_scene();

    const Scenes::Scene& scene = *loaded.scene;
    EXPECT_EQ(scene.name, "demo");
    ASSERT_EQ(scene.effectors.size(), 1u);
    EXPECT_EQ(scene.effectors[0]->rigid, scene.system->rigids[2]);
    ASSERT_EQ(scene.initial_goals.size(), 1u);
    EXPECT_EQ(scene.initial_goals[0], Vec3f(1.5f, 0, 1.5f));
    // Ball joint 0.5 above the root, then 2 plus a slide of at most 0.5 to the tip.
    EXPECT_FLOAT_EQ(scene.reach, 3.0f);
    EXPECT_EQ(scene.rest_values, std::vector<float>(8, 0.0f));
    EXPECT_TRUE(checks().empty());
}

TEST_F(SceneLoadingTest, BundledScenesLoadByNameAndByPath) {
    EXPECT_EQ(Scenes::bundled_scene_names(), (std::vector<std::string>{"arm", "demo", "snake", "tree"}));
    for (const std::string& name : Scenes::bundled_scene_names()) {
        SCOPED_TRACE(name);
        for (const std::string& how : {name, Scenes::bundled_scene_dir() + "/" + name + ".json"}) {
            const Scenes::LoadResult loaded = Scenes::load_scene(how);
            ASSERT_TRUE(loaded.scene) << loaded.error;
            const Scenes::Scene& scene = *loaded.scene;
            EXPECT_EQ(scene.name, name);
            EXPECT_EQ(scene.rest_values.size(), 4 * scene.system->joints.size());
            ASSERT_EQ(scene.initial_goals.size(), scene.effectors.size());
            for (std::size_t k = 0; k < scene.effectors.size(); ++k) {
                for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(scene.initial_goals[k][i]));
                EXPECT_EQ(scene.effectors[k]->goal, scene.initial_goals[k]);
                EXPECT_LE(length(scene.initial_goals[k]), scene.reach);
            }
        }
    }
    EXPECT_TRUE(checks().empty()) << checks().front();
}

int supported_dofs(const System& system) {
    int count = 0;
    for (JointBase* joint : system.joints)
        for (const JointBase::DOFBase* record : records_of(*joint)) count += record->supported;
    return count;
}

// The shapes the bundled scenes promise, counted from the built systems.
TEST_F(SceneLoadingTest, BundledScenesHaveTheirShapes) {
    struct Shape {
        const char* name;
        int dofs;
        int effectors;
    };
    for (const Shape& shape : {Shape{"demo", 4, 1}, Shape{"arm", 6, 1}, Shape{"snake", 8, 1}, Shape{"tree", 8, 2}}) {
        SCOPED_TRACE(shape.name);
        const Scenes::LoadResult loaded = Scenes::load_scene(shape.name);
        ASSERT_TRUE(loaded.scene) << loaded.error;
        EXPECT_EQ(supported_dofs(*loaded.scene->system), shape.dofs);
        EXPECT_EQ(static_cast<int>(loaded.scene->effectors.size()), shape.effectors);
    }
}

// Reach bounds the effectors in any pose within the limits: random poses, positions from the
// kinematics layer.
TEST_F(SceneLoadingTest, ReachBoundsEveryPoseWithinTheLimits) {
    std::mt19937 random(7);
    for (const std::string& name : Scenes::bundled_scene_names()) {
        SCOPED_TRACE(name);
        const Scenes::LoadResult loaded = Scenes::load_scene(name);
        ASSERT_TRUE(loaded.scene) << loaded.error;
        const Scenes::Scene& scene = *loaded.scene;
        float farthest = 0.0f;
        for (int pose = 0; pose < 200; ++pose) {
            for (JointBase* joint : scene.system->joints)
                for (JointBase::DOFBase* record : records_of(*joint)) {
                    if (!record->supported) continue;
                    const bool slide = record == &joint->dof_slide;
                    const float lo = record->constrained ? record->constraint_min : (slide ? -1.0f : -180.0f);
                    const float hi = record->constrained ? record->constraint_max : (slide ? 1.0f : 180.0f);
                    // Slides at their ends half the time: that is where the bound is tight.
                    std::uniform_real_distribution<float> within(lo, hi);
                    record->value = slide && pose % 2 ? hi : within(random);
                }
            for (const Effector* effector : scene.effectors) {
                const float distance = length(effector->get_position());
                EXPECT_LE(distance, scene.reach * (1 + 1e-5f));
                farthest = std::fmax(farthest, distance);
            }
        }
        // A bound, but not a loose one: these chains stretch out to most of it.
        EXPECT_GT(farthest, 0.8f * scene.reach);
    }
}

// A chain with a ball joint on two axes, a rotated frame, limits and starting values.
const char* POSED_SCENE = R"({
  "name": "posed",
  "bodies": [
    {"name": "root", "to_child_joint": {"translation": [1, 0, 0], "rotation": [0, 90, 0]}},
    {"name": "arm", "to_parent_joint": [0, -1, 0], "to_child_joint": [0, 1, 0]},
    {"name": "hand", "to_parent_joint": [0, -0.5, 0]}
  ],
  "joints": [
    {"type": "ball", "parent": "root", "child": "arm", "axes": ["z", "x"],
     "angles": {"x": 10, "z": -20}, "limits": {"z": [-90, 45]}},
    {"type": "slide", "parent": "arm", "child": "hand", "value": 0.25, "limits": [0, 0.5]}
  ],
  "effectors": [{"body": "hand", "offset": [0, 0.5, 0], "goal": [1, 2, 3]}]
})";

TEST_F(SceneLoadingTest, BuildsWhatTheFileSays) {
    const Scenes::LoadResult loaded = Scenes::parse_scene(POSED_SCENE, "posed.json");
    ASSERT_TRUE(loaded.scene) << loaded.error;
    System& system = *loaded.scene->system;
    JointBase& ball = *system.joints[0];
    JointBase& slide = *system.joints[1];
    EXPECT_TRUE(ball.dof_x.supported && !ball.dof_y.supported && ball.dof_z.supported && !ball.dof_slide.supported);
    EXPECT_TRUE(!slide.dof_x.supported && !slide.dof_y.supported && !slide.dof_z.supported && slide.dof_slide.supported);
    EXPECT_EQ(ball.dof_x.value, 10.0f);
    EXPECT_EQ(ball.dof_z.value_target, -20.0f);
    EXPECT_FALSE(ball.dof_x.constrained);
    EXPECT_TRUE(ball.dof_z.constrained);
    EXPECT_EQ(ball.dof_z.constraint_min, -90.0f);
    EXPECT_EQ(ball.dof_z.constraint_max, 45.0f);
    EXPECT_EQ(slide.dof_slide.value, 0.25f);
    EXPECT_EQ(slide.dof_slide.constraint_max, 0.5f);
    EXPECT_EQ(loaded.scene->rest_values, (std::vector<float>{10, 0, -20, 0, 0, 0, 0, 0.25f}));

    // The child-joint frame turns 90 degrees about Y, so its local Z points along world X;
    // with the joint at rest the frame sits at (1, 0, 0).
    ball.dof_x.value = ball.dof_z.value = 0;
    const Mat4x4f frame = ball.get_transform_world();
    const Vec3f z = truncate(frame * Vec4f(0, 0, 1, 0));
    const Vec3f origin = truncate(frame * Vec4f(0, 0, 0, 1));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(z[i], Vec3f(1, 0, 0)[i], 1e-6f);
        EXPECT_NEAR(origin[i], Vec3f(1, 0, 0)[i], 1e-6f);
    }
    // 1 to the joint, 2 along the arm, 0.5 of slide, 0.5 to the hand's centre, 0.5 to the effector.
    EXPECT_FLOAT_EQ(loaded.scene->reach, 4.5f);
    EXPECT_TRUE(checks().empty());
}

// Reach must bound every pose the solvers can reach; an unlimited slide can go as far as a
// length may be.
TEST_F(SceneLoadingTest, AnUnlimitedSlideCountsAtTheLengthBound) {
    const Scenes::LoadResult loaded = Scenes::parse_scene(
        R"({"bodies": [{"name": "a"}, {"name": "b", "to_parent_joint": [0, -1, 0]}],
            "joints": [{"type": "slide", "parent": "a", "child": "b"}],
            "effectors": [{"body": "b", "goal": [0, 1, 0]}]})",
        "slide.json");
    ASSERT_TRUE(loaded.scene) << loaded.error;
    EXPECT_FLOAT_EQ(loaded.scene->reach, 10001.0f);
}

TEST_F(SceneLoadingTest, ResetRestoresTheRestPoseAndTheGoals) {
    const Scenes::LoadResult loaded = Scenes::parse_scene(POSED_SCENE, "posed.json");
    ASSERT_TRUE(loaded.scene) << loaded.error;
    Scenes::Scene& scene = *loaded.scene;
    JointBase& ball = *scene.system->joints[0];
    JointBase& slide = *scene.system->joints[1];
    auto disturb = [&] {
        for (JointBase* joint : scene.system->joints)
            for (JointBase::DOFBase* record : records_of(*joint)) record->value = record->value_target = 33.0f;
        scene.effectors[0]->goal = Vec3f(-4, 5, -6);
    };
    auto expect_rest_pose = [&] {
        EXPECT_EQ(ball.dof_x.value, 10.0f);
        EXPECT_EQ(ball.dof_x.value_target, 10.0f);
        EXPECT_EQ(ball.dof_y.value, 0.0f);
        EXPECT_EQ(ball.dof_z.value, -20.0f);
        EXPECT_EQ(ball.dof_z.value_target, -20.0f);
        EXPECT_EQ(slide.dof_slide.value, 0.25f);
        EXPECT_EQ(slide.dof_slide.value_target, 0.25f);
        EXPECT_EQ(slide.dof_x.value, 0.0f);
    };

    disturb();
    scene.reset_pose();
    expect_rest_pose();
    EXPECT_EQ(scene.effectors[0]->goal, Vec3f(-4, 5, -6));

    disturb();
    scene.reset();
    expect_rest_pose();
    EXPECT_EQ(scene.effectors[0]->goal, Vec3f(1, 2, 3));
    EXPECT_TRUE(checks().empty());
}

}  // namespace
