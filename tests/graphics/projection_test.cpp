#include "graphics/projection/picking.hpp"
#include "graphics/projection/projection_3d.hpp"
#include "graphics/projection/view_rect.hpp"
#include "support/check_recorder.hpp"

namespace {

using namespace Orvel::Matrices;

// Runs first in this executable: nothing here applies a viewport.
TEST(ViewRectTest, StartsWithTheNoViewMarker) { EXPECT_EQ(current_view_rect, Vec4i(0, 0, -1, -1)); }

class ProjectionTest : public CheckedTest {};

TEST_F(ProjectionTest, PerspectiveOf800x600At45Degrees) {
    const Projection3D projection(Vec4i(0, 0, 800, 600), 45.0f, 0.1f, 100.0f);
    EXPECT_FLOAT_EQ(projection.aspect, 1.3333334f);
    EXPECT_FLOAT_EQ(projection.frustum_top, 0.041421358f);
    EXPECT_FLOAT_EQ(projection.frustum_right, 0.05522848f);
    EXPECT_EQ(projection.frustum_left, -projection.frustum_right);
    EXPECT_EQ(projection.frustum_bottom, -projection.frustum_top);

    const Mat4x4f P = projection.get_matrix();
    const Mat4x4f expected{1.81066f, 0, 0, 0,  //
                           0, 2.4142134f, 0, 0,  //
                           0, 0, -1.002002f, -0.2002002f,  //
                           0, 0, -1, 0};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(P(r, c), expected(r, c), 2e-6f) << r << ',' << c;
    EXPECT_TRUE(checks().empty());
}

TEST_F(ProjectionTest, OffsetRectangleKeepsItsOffsetAndTheFrustumDependsOnTheRatioOnly) {
    const Projection3D offset(Vec4i(30, 40, 400, 300), 45.0f, 0.1f, 100.0f);
    const Projection3D origin(Vec4i(0, 0, 800, 600), 45.0f, 0.1f, 100.0f);
    EXPECT_EQ(offset.view_rect, Vec4i(30, 40, 400, 300));
    EXPECT_EQ(offset.size, Vec2i(400, 300));
    EXPECT_EQ(offset.get_matrix(), origin.get_matrix());
}

TEST_F(ProjectionTest, OrthographicFormula) {
    ProjectionBase projection(Vec4i(0, 0, 100, 100), 1.0f, 11.0f, true);
    projection.frustum_left = -2.0f;
    projection.frustum_right = 6.0f;
    projection.frustum_bottom = -1.0f;
    projection.frustum_top = 3.0f;
    const Mat4x4f expected{0.25f, 0, 0, -0.5f,  //
                           0, 0.5f, 0, -0.5f,  //
                           0, 0, -0.2f, -1.2f,  //
                           0, 0, 0, 1};
    const Mat4x4f O = projection.get_matrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(O(r, c), expected(r, c), 1e-6f) << r << ',' << c;
}

TEST_F(ProjectionTest, ConstructionChecksReportInOrder) {
    struct Case {
        Vec4i rect;
        float near, far;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {Vec4i(0, 0, 10, 10), 1.0f, 1.0f, {}},  // near equal to far passes
        {Vec4i(-1, -2, 0, -4), 2.0f, 1.0f,
         {"Screen rect left must be nonnegative (got -1)!", "Screen rect bottom must be nonnegative (got -2)!",
          "Screen rect width must be positive (got 0)!", "Screen rect height must be positive (got -4)!",
          "Near clip plane (got 2.000000) must be no greater than the far clip plane (got 1.000000)!"}},
    };
    for (const Case& c : cases) {
        clear_checks();
        const Projection3D projection(c.rect, 45.0f, c.near, c.far);
        EXPECT_EQ(checks(), c.reports);
    }
}

TEST_F(ProjectionTest, EmptyRectangleStillGivesAFiniteFrustum) {
    // A minimised window reports a 0 x 0 client area.
    const Projection3D projection(Vec4i(0, 0, 0, 0), 45.0f, 0.1f, 100.0f);
    const Mat4x4f P = projection.get_matrix();
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(P.data()[i])) << i;
}

// Sets the view rectangle for one test and puts the old one back.
class UnprojectTest : public CheckedTest {
protected:
    void SetUp() override { saved_ = current_view_rect; }
    void TearDown() override { current_view_rect = saved_; }

private:
    Vec4i saved_;
};

TEST_F(UnprojectTest, WindowCentreOfTheIdentityIsTheOrigin) {
    current_view_rect = Vec4i(0, 0, 100, 100);
    const Vec3f p = unproject(Mat4x4f(MatrixInit::Identity), Vec3f(50, 50, 0.5f));
    EXPECT_EQ(p, Vec3f(0, 0, 0));
    EXPECT_TRUE(checks().empty());
}

// An independent route: project world points with P * V and the viewport transform, then
// unproject the window points back.
TEST_F(UnprojectTest, RoundTripThroughProjectionAndView) {
    const Vec4i rect(10, 20, 800, 600);
    current_view_rect = rect;
    const Mat4x4f P = Projection3D(rect, 45.0f, 0.1f, 100.0f).get_matrix();
    const Mat4x4f V = get_look_at(Vec3f(3, 4, 5), Vec3f(0, 0, 0), Vec3f(0, 1, 0));
    const Mat4x4f PV = P * V;
    const Vec3f points[] = {Vec3f(0, 0, 0), Vec3f(0.5f, -0.2f, 1.0f), Vec3f(-1.5f, 0, 1.5f), Vec3f(2, 1, -3)};
    for (const Vec3f& world : points) {
        Vec4f clip = PV * Vec4f(world[0], world[1], world[2], 1.0f);
        clip /= clip[3];
        const Vec3f window(rect[0] + (clip[0] + 1.0f) * 0.5f * rect[2], rect[1] + (clip[1] + 1.0f) * 0.5f * rect[3],
                           (clip[2] + 1.0f) * 0.5f);
        const Vec3f back = unproject(PV, window);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], world[i], 2e-3f) << i;
    }
    EXPECT_TRUE(checks().empty());
}

TEST_F(UnprojectTest, PointAtInfinityIsReported) {
    current_view_rect = Vec4i(0, 0, 100, 100);
    // inverse(M) has last row (0, 0, 1, 1): depth 0 (ndc z = -1) gives w = 0.
    Mat4x4f M(MatrixInit::Identity);
    M(3, 2) = -1.0f;
    const Vec3f p = unproject(M, Vec3f(50, 50, 0.0f));
    EXPECT_EQ(checks(), (std::vector<std::string>{"Vertex w coordinate is zero!", "Divisor must be nonzero!"}));
    EXPECT_FALSE(std::isfinite(p[2]));
}

}  // namespace
