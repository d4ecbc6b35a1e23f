// Viewports, depth read-back and unprojection of drawn points, and the library's start-up
// state, read back from GL.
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
