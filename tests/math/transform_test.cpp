#include <cmath>

#include "math/math.hpp"
#include "support/check_recorder.hpp"

namespace {

constexpr float HALF_PI = 1.5707963267948966f;

void expect_near(const Vec3f& actual, const Vec3f& expected, float tolerance) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

Vec3f apply(const Mat4x4f& m, const Vec3f& p) { return truncate(m * Vec4f(p[0], p[1], p[2], 1)); }

TEST(TransformTest, TranslateFillsTheLastColumn) {
    const Mat4x4f t = get_translate(Vec3f(1, 2, 3));
    EXPECT_EQ(t, Mat4x4f(1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1));
    EXPECT_EQ(apply(t, Vec3f(1, 1, 1)), Vec3f(2, 3, 4));
}

TEST(TransformTest, RotationsAreRightHanded) {
    struct Case {
        Vec3f axis, point, expected;
    };
    const Case cases[] = {
        {Vec3f(0, 0, 1), Vec3f(1, 0, 0), Vec3f(0, 1, 0)},
        {Vec3f(1, 0, 0), Vec3f(0, 1, 0), Vec3f(0, 0, 1)},
        {Vec3f(0, 1, 0), Vec3f(0, 0, 1), Vec3f(1, 0, 0)},
    };
    for (const Case& c : cases) {
        expect_near(apply(get_rotate(c.axis, HALF_PI), c.point), c.expected, 1e-6f);
        expect_near(apply(get_rotate_degrees(c.axis, 90), c.point), c.expected, 1e-6f);
    }
    // About a general axis: a third of a turn about the diagonal cycles the coordinate axes.
    const Vec3f diagonal = normalize(Vec3f(1, 1, 1));
    expect_near(apply(get_rotate_degrees(diagonal, 120), Vec3f(1, 0, 0)), Vec3f(0, 1, 0), 1e-6f);
    // The degrees form only converts the angle.
    EXPECT_EQ(get_rotate_degrees(diagonal, 33), get_rotate(diagonal, radians(33)));
}

TEST(TransformTest, LookAtMapsEyeToOriginAndTargetDownMinusZ) {
    const Mat4x4f view = get_look_at(Vec3f(0, 0, 5), Vec3f(0, 0, 0), Vec3f(0, 1, 0));
    expect_near(apply(view, Vec3f(0, 0, 5)), Vec3f(0, 0, 0), 1e-6f);
    expect_near(apply(view, Vec3f(0, 0, 0)), Vec3f(0, 0, -5), 1e-6f);

    // From an oblique eye: the target lies on -Z at the eye's distance and up stays up-ish.
    const Vec3f eye(3, 4, 5);
    const Mat4x4f oblique = get_look_at(eye, Vec3f(0, 0, 0), Vec3f(0, 1, 0));
    expect_near(apply(oblique, eye), Vec3f(0, 0, 0), 1e-5f);
    expect_near(apply(oblique, Vec3f(0, 0, 0)), Vec3f(0, 0, -length(eye)), 1e-5f);
    EXPECT_GT(apply(oblique, eye + Vec3f(0, 1, 0))[1], 0.0f);
}

TEST(TransformTest, LookAtAlongTheUpVectorIsDegenerateWithoutReport) {
    CheckRecorder recorder;
    const Mat4x4f view = get_look_at(Vec3f(0, 5, 0), Vec3f(0, 0, 0), Vec3f(0, 1, 0));
    for (int c = 0; c < 4; ++c) EXPECT_EQ(view(0, c), 0.0f);
    EXPECT_TRUE(CheckRecorder::messages().empty());
}

}  // namespace
