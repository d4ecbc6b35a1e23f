// Viewports, depth read-back and unprojection of drawn points, and the library's start-up
// state, read back from GL.
#include <vector>

#include "orvel_gl_fixture.hpp"
#include "platform/opencl_probe.hpp"

namespace {

using namespace Orvel::Matrices;
using Orvel::Shading::ShaderProgram;

class ProjectionGLTest : public OrvelGLTest {};

TEST_F(ProjectionGLTest, SetViewportAppliesAndRecordsTheRectangle) {
    Projection3D(Vec4i(10, 20, 300, 200), 45.0f, 0.1f, 100.0f).set_viewport();
    GLint viewport[4] = {}, scissor[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    EXPECT_EQ(Vec4i(viewport[0], viewport[1], viewport[2], viewport[3]), Vec4i(10, 20, 300, 200));
    EXPECT_EQ(Vec4i(scissor[0], scissor[1], scissor[2], scissor[3]), Vec4i(10, 20, 300, 200));
    EXPECT_EQ(current_view_rect, Vec4i(10, 20, 300, 200));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    // A minimised window: GL would refuse the size and keep the old viewport.
    Projection3D(Vec4i(0, 0, -5, 0), 45.0f, 0.1f, 100.0f).set_viewport();
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(Vec4i(viewport[0], viewport[1], viewport[2], viewport[3]), Vec4i(0, 0, 0, 0));
    EXPECT_EQ(current_view_rect, Vec4i(0, 0, 0, 0));
}

// Draws points with a perspective camera, reads their depth back from GL and unprojects the
// window positions computed on the CPU: the world points must come back.
TEST_F(ProjectionGLTest, UnprojectOfDrawnPointsGivesTheirWorldPositions) {
    constexpr int WIDTH = 160, HEIGHT = 120;
    auto target = make_target(WIDTH, HEIGHT, true);
    const Vec4i rect(0, 0, WIDTH, HEIGHT);
    Projection3D projection(rect, 45.0f, 0.1f, 100.0f);
    projection.set_viewport();
    const Mat4x4f P = projection.get_matrix();
    const Mat4x4f V = get_look_at(Vec3f(3, 4, 5), Vec3f(0, 0, 0), Vec3f(0, 1, 0));
    auto program = make_color_program();
    ShaderProgram::use(program.get());
    program->set_matrices(P, V, Mat4x4f(MatrixInit::Identity));

    // None projects onto a pixel corner, where rasterisation may pick either neighbour.
    const Vec3f points[] = {Vec3f(0.3f, 0.1f, -0.2f), Vec3f(1.5f, 0.1f, 1.4f), Vec3f(-1, 0.5f, 0.25f),
                            Vec3f(0.5f, -1, -1.5f)};
    Orvel::Objects::begin(1, false);
    for (const Vec3f& p : points) Orvel::Objects::vertex(p);
    Orvel::Objects::end();

    const Mat4x4f PV = P * V;
    for (const Vec3f& p : points) {
        Vec4f clip = PV * Vec4f(p[0], p[1], p[2], 1.0f);
        clip /= clip[3];
        const float x = (clip[0] + 1.0f) * 0.5f * WIDTH, y = (clip[1] + 1.0f) * 0.5f * HEIGHT;
        const float depth = read_depth(static_cast<int>(x), static_cast<int>(y));
        ASSERT_LT(depth, 1.0f) << "the point was not drawn where it projects";
        const Vec3f back = unproject(PV, Vec3f(x, y, depth));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], p[i], 1e-3f) << i;
    }

    // Where nothing was drawn the cleared depth 1 reads back and unprojects onto the far plane.
    EXPECT_EQ(read_depth(1, 1), 1.0f);
    const Vec3f far_point = unproject(PV, Vec3f(1, 1, 1.0f));
    const Vec4f eye = V * Vec4f(far_point[0], far_point[1], far_point[2], 1.0f);
    EXPECT_NEAR(eye[2], -100.0f, 0.05f);
    EXPECT_TRUE(checks().empty());
}

// Picking without drawing: the ray cast onto a quad gives what drawing the quad and reading its
// depth back gives, on the quad (seen from its front or its back) and beside it.
TEST_F(ProjectionGLTest, CastOntoQuadGivesWhatTheDepthReadBackGives) {
    constexpr int WIDTH = 160, HEIGHT = 120;
    auto target = make_target(WIDTH, HEIGHT, true);
    Projection3D projection(Vec4i(0, 0, WIDTH, HEIGHT), 45.0f, 0.1f, 100.0f);
    projection.set_viewport();
    const Mat4x4f P = projection.get_matrix();
    const Mat4x4f V = get_look_at(Vec3f(3, 4, 5), Vec3f(0, 0, 0), Vec3f(0, 1, 0));
    const Mat4x4f PV = P * V;
    auto program = make_color_program();
    ShaderProgram::use(program.get());
    program->set_matrices(P, V, Mat4x4f(MatrixInit::Identity));

    struct Quad {
        const char* name;
        Vec3f corners[4];
    };
    const Quad quads[] = {
        {"tilted, front to the camera", {Vec3f(-1, 0, -1), Vec3f(1, 0.2f, -1), Vec3f(1, 0.6f, 1), Vec3f(-1, 0.4f, 1)}},
        {"upright, back to the camera", {Vec3f(-1, -1, 0), Vec3f(-1, 1, 0), Vec3f(1, 1, 0), Vec3f(1, -1, 0)}},
    };
    for (const Quad& quad : quads) {
        SCOPED_TRACE(quad.name);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Orvel::Objects::begin(4, false);
        for (const Vec3f& c : quad.corners) Orvel::Objects::vertex(c);
        Orvel::Objects::end();
        // The quad's centre and points halfway from it to each corner, then a window corner
        // that the quad does not reach.
        Vec3f centre(MatrixInit::Zeros);
        for (const Vec3f& c : quad.corners) centre = centre + 0.25f * c;
        std::vector<Vec2i> pixels;
        for (const Vec3f& p : {centre, 0.5f * (centre + quad.corners[0]), 0.5f * (centre + quad.corners[1]),
                               0.5f * (centre + quad.corners[2]), 0.5f * (centre + quad.corners[3])}) {
            Vec4f clip = PV * Vec4f(p[0], p[1], p[2], 1.0f);
            clip /= clip[3];
            pixels.push_back(Vec2i(static_cast<int>((clip[0] + 1.0f) * 0.5f * WIDTH),
                                   static_cast<int>((clip[1] + 1.0f) * 0.5f * HEIGHT)));
        }
        pixels.push_back(Vec2i(1, 1));
        for (const Vec2i& px : pixels) {
            const float x = px[0] + 0.5f, y = px[1] + 0.5f;
            const Vec3f drawn = unproject(PV, Vec3f(x, y, read_depth(px[0], px[1])));
            const Vec3f cast = cast_onto_quad(PV, quad.corners, x, y);
            // Within the depth buffer's resolution there, relative to the distance.
            const float tolerance = 1e-4f * length(drawn - Vec3f(3, 4, 5));
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(cast[i], drawn[i], tolerance) << "pixel " << px[0] << "," << px[1];
        }
    }
    EXPECT_TRUE(checks().empty());
}

TEST_F(ProjectionGLTest, StartUpSetsTheDrawingStateAndRestartsClean) {
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_CUBE_MAP_SEAMLESS));
    EXPECT_EQ(get_integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(get_integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_NE(Orvel::Shading::get_program_nop(gl_context()), nullptr);

    Orvel::FBO::push_write();
    Orvel::deinit();
    EXPECT_EQ(Orvel::Shading::get_program_nop(gl_context()), nullptr);  // no registry
    Orvel::init();
    EXPECT_TRUE(Orvel::FBO::write_stack.empty());
    EXPECT_EQ(Orvel::FBO::write_binding.framebuffer, nullptr);
    EXPECT_NE(Orvel::Shading::get_program_nop(gl_context()), nullptr);
}

}  // namespace
