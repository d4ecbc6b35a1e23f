#include "graphics/framebuffers/formats.hpp"
#include "graphics/objects/primitive_mode.hpp"
#include "support/check_recorder.hpp"

namespace {

using namespace Orvel::Objects;

class PrimitiveModeTest : public CheckedTest {};

TEST_F(PrimitiveModeTest, FaceTypesGiveTheirPrimitiveOrReportAndGiveZero) {
    struct Case {
        int vertices_per_face;
        bool stripped;
        GLenum mode;
        const char* report;  // null: no report
    };
    const Case cases[] = {
        {1, false, GL_POINTS, nullptr},
        {2, false, GL_LINES, nullptr},
        {3, false, GL_TRIANGLES, nullptr},
        {4, false, GL_QUADS, nullptr},
        {2, true, GL_LINE_STRIP, nullptr},
        {3, true, GL_TRIANGLE_STRIP, nullptr},
        {4, true, GL_QUAD_STRIP, nullptr},
        {1, true, 0, "Invalid number of vertices for stripped face (1)!"},
        {5, true, 0, "Invalid number of vertices for stripped face (5)!"},
        {0, false, 0, "Invalid number of vertices for face (0)!"},
        {5, false, 0, "Invalid number of vertices for face (5)!"},
    };
    for (const Case& c : cases) {
        clear_checks();
        EXPECT_EQ(primitive_mode(c.vertices_per_face, c.stripped), c.mode) << c.vertices_per_face << c.stripped;
        if (c.report)
            EXPECT_EQ(checks(), std::vector<std::string>{c.report});
        else
            EXPECT_TRUE(checks().empty());
    }
}

TEST_F(PrimitiveModeTest, AdjacencyFormsAndTheNamesOfTypesWithout) {
    const std::pair<GLenum, GLenum> supported[] = {{GL_LINES, GL_LINES_ADJACENCY},
                                                   {GL_LINE_STRIP, GL_LINE_STRIP_ADJACENCY},
                                                   {GL_TRIANGLES, GL_TRIANGLES_ADJACENCY},
                                                   {GL_TRIANGLE_STRIP, GL_TRIANGLE_STRIP_ADJACENCY}};
    for (const auto& [mode, adjacency] : supported) EXPECT_EQ(adjacency_mode(mode, nullptr), adjacency);

    const std::pair<GLenum, std::string> unsupported[] = {
        {GL_POINTS, "0x0000"}, {GL_LINE_LOOP, "0x0002"}, {GL_TRIANGLE_FAN, "0x0006"}, {GL_QUADS, "0x0007"},
        {GL_QUAD_STRIP, "0x0008"}, {GL_PATCHES, "0xE"},  {0x1234, "<unknown type>"}};
    for (const auto& [mode, text] : unsupported) {
        const char* name = nullptr;
        EXPECT_EQ(adjacency_mode(mode, &name), 0u) << mode;
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name, text);
    }
}

class FramebufferFormatTest : public CheckedTest {};

TEST_F(FramebufferFormatTest, PrecisionsMapToInternalFormats) {
    using namespace Orvel::FBO;
    EXPECT_EQ(color_format(8), static_cast<GLenum>(GL_RGBA8));
    EXPECT_EQ(color_format(16), static_cast<GLenum>(GL_RGBA16F));
    EXPECT_EQ(color_format(32), static_cast<GLenum>(GL_RGBA32F));
    EXPECT_EQ(depth_format(16), static_cast<GLenum>(GL_DEPTH_COMPONENT16));
    EXPECT_EQ(depth_format(24), static_cast<GLenum>(GL_DEPTH_COMPONENT24));
    EXPECT_EQ(depth_format(32), static_cast<GLenum>(GL_DEPTH_COMPONENT32));
    EXPECT_TRUE(checks().empty());

    EXPECT_EQ(color_format(12), static_cast<GLenum>(-1));
    EXPECT_EQ(depth_format(8), static_cast<GLenum>(-1));
    EXPECT_EQ(checks(), (std::vector<std::string>{"Unrecognized color precision 12 requested!",
                                                  "Unrecognized depth precision 8 requested!"}));
}

TEST_F(FramebufferFormatTest, SampleCountsAreCappedAtTheDriverMaximum) {
    using Orvel::FBO::clamp_samples;
    EXPECT_EQ(clamp_samples(32, 4), 4);  // the demo's request on llvmpipe
    EXPECT_EQ(clamp_samples(2, 4), 2);
    EXPECT_EQ(clamp_samples(4, 4), 4);
    EXPECT_EQ(clamp_samples(8, 0), 0);  // a driver without multisampling
    EXPECT_EQ(clamp_samples(-3, 4), 0);
}

}  // namespace
