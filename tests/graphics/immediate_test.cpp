// Immediate mode without a current program: faces are refused at draw time (one report
// each), which lets these tests count the faces and watch the strip carry-over without GL.
#include <algorithm>

#include "graphics/objects/immediate.hpp"
#include "graphics/shading/shader_program.hpp"
#include "support/check_recorder.hpp"

namespace {

using namespace Orvel::Objects;

const std::string NO_PROGRAM = "Cannot draw immediate-mode vertices without a current shader program!";
const std::string BAD_STATE = "Incorrect state!  Are your begin/end calls matched with the correct number of vertices?";

class ImmediateTest : public CheckedTest {
protected:
    void SetUp() override { ASSERT_EQ(Orvel::Shading::current_program, nullptr); }
    void TearDown() override {
        // Leave the library-wide state closed and white for the next test.
        if (get_immediate_state().vertices_per_face != -1) end();
        color(1, 1, 1, 1);
        reset_color_transform();
    }
    int faces_attempted() const { return static_cast<int>(std::count(checks().begin(), checks().end(), NO_PROGRAM)); }
};

TEST_F(ImmediateTest, FacesDrawnAndVerticesCarriedOver) {
    struct Case {
        int per_face;
        bool stripped;
        int sent;
        int faces;
        std::vector<float> carried;  // x of the vertices left in the face buffer (sent as 1, 2, ...)
    };
    const Case cases[] = {
        {1, false, 3, 3, {}},        {2, false, 3, 1, {3}},     {2, true, 4, 3, {4}},
        {3, false, 4, 1, {4}},       {3, true, 4, 2, {3, 4}},   {4, false, 4, 1, {}},
        {4, true, 4, 1, {3, 4}},     {4, true, 6, 2, {5, 6}},
    };
    for (const Case& c : cases) {
        clear_checks();
        begin(c.per_face, c.stripped);
        for (int i = 1; i <= c.sent; ++i) vertex(static_cast<float>(i), 0, 0, 1);
        const ImmediateState& state = get_immediate_state();
        const std::string label = std::to_string(c.per_face) + (c.stripped ? " strip, " : ", ") +
                                  std::to_string(c.sent) + " sent";
        EXPECT_EQ(faces_attempted(), c.faces) << label;
        EXPECT_EQ(checks().size(), static_cast<size_t>(c.faces)) << label;
        ASSERT_EQ(state.vertices_in_face, static_cast<int>(c.carried.size())) << label;
        for (size_t s = 0; s < c.carried.size(); ++s) EXPECT_EQ(state.face[s].position[0], c.carried[s]) << label;
        end();
        EXPECT_EQ(get_immediate_state().vertices_per_face, -1);
    }
}

TEST_F(ImmediateTest, RunsTheFaceBufferCannotHoldAreRefused) {
    const std::pair<int, bool> refused[] = {{0, false}, {5, false}, {-1, false}, {1, true}};
    for (const auto& [per_face, stripped] : refused) {
        clear_checks();
        begin(per_face, stripped);
        EXPECT_EQ(get_immediate_state().vertices_per_face, -1) << per_face;
        for (int i = 0; i < 9; ++i) vertex(1, 2, 3, 1);
        EXPECT_EQ(get_immediate_state().vertices_in_face, 0) << per_face;
        EXPECT_EQ(std::count(checks().begin(), checks().end(), BAD_STATE), 9) << per_face;
        end();  // reported: no run is open
        EXPECT_EQ(std::count(checks().begin(), checks().end(), BAD_STATE), 10) << per_face;
    }
    clear_checks();
    begin(1, true);
    begin(7, false);
    EXPECT_EQ(checks(), (std::vector<std::string>{"Stripped single points don't make sense.",
                                                  "Invalid number of vertices per face (7)!"}));
}

TEST_F(ImmediateTest, BeginInsideARunStartsOverAndEndDropsTheUnfinishedFace) {
    begin(3, false);
    vertex(1, 0, 0, 1);
    vertex(2, 0, 0, 1);
    begin(2, false);
    EXPECT_EQ(checks(), std::vector<std::string>{BAD_STATE});
    EXPECT_EQ(get_immediate_state().vertices_in_face, 0);
    vertex(3, 0, 0, 1);
    end();
    begin(2, false);
    vertex(4, 0, 0, 1);
    EXPECT_EQ(get_immediate_state().vertices_in_face, 1);
    EXPECT_EQ(faces_attempted(), 0);
}

TEST_F(ImmediateTest, VerticesCarryTheCurrentAttributesAndTheColourPersists) {
    color(0, 1, 1, 1);
    begin(3, false);
    vertex(Vec3f(1, 2, 3));
    end();
    begin(2, false);
    vertex(4, 5, 6, 0.5f);
    const Vertex& v = get_immediate_state().face[0];
    EXPECT_EQ(v.position, Vec4f(4, 5, 6, 0.5f));
    EXPECT_EQ(v.color, Vec4f(0, 1, 1, 1));
    EXPECT_EQ(v.normal, Vec3f(0, 0, 1));
    EXPECT_EQ(v.texcoord, Vec4f(0, 0, 0, 1));
    EXPECT_EQ(v.tangent, Vec4f(0, 0, 0, 0));
    EXPECT_TRUE(v.has_normal && v.has_texcoord && v.has_tangent && v.has_color);
    end();

    color(Vec3f(0.25f, 0.5f, 0.75f));
    begin(1, false);
    vertex(Vec3f(7, 8, 9));
    // The point was drawn (refused here), but its record stays in slot 0.
    EXPECT_EQ(get_immediate_state().face[0].color, Vec4f(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(get_immediate_state().face[0].position, Vec4f(7, 8, 9, 1));
}

// The colour transform: colour * scale + offset per component, stored in the vertex; the
// identity stores the colour unchanged, bit for bit (the plain demo draws through it).
TEST_F(ImmediateTest, TheColourTransformTintsStoredColoursAndItsIdentityChangesNothing) {
    struct Case {
        Vec4f scale, offset, expected;
    };
    const Vec4f colour(0.1f, 0.7f, 0.3f, 0.8f);
    const Case cases[] = {
        {Vec4f(1, 1, 1, 1), Vec4f(0, 0, 0, 0), colour},
        // A flat tint at half the vertex's own opacity, as the lab's ghosts.
        {Vec4f(0, 0, 0, 0.5f), Vec4f(1, 0.5f, 0.25f, 0), Vec4f(1, 0.5f, 0.25f, 0.4f)},
        {Vec4f(2, 0.5f, 1, 1), Vec4f(0, 0, 0.5f, -0.3f), Vec4f(0.2f, 0.35f, 0.8f, 0.5f)},
    };
    for (const Case& c : cases) {
        set_color_transform(c.scale, c.offset);
        color(colour[0], colour[1], colour[2], colour[3]);
        begin(2, false);
        vertex(1, 2, 3, 1);
        const Vec4f stored = get_immediate_state().face[0].color;
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(stored[i], c.expected[i]) << i;
        // The current colour itself is left as set.
        EXPECT_EQ(get_immediate_state().color, colour);
        end();
    }
    // Back to the identity: a colour whose every product and sum would round stays exact.
    reset_color_transform();
    EXPECT_FALSE(get_immediate_state().color_transformed);
    const Vec4f awkward(0.1f, 1.0f / 3.0f, 0.7f, 0.2f);
    color(awkward[0], awkward[1], awkward[2], awkward[3]);
    begin(2, false);
    vertex(0, 0, 0, 1);
    EXPECT_EQ(get_immediate_state().face[0].color, awkward);
}

}  // namespace
