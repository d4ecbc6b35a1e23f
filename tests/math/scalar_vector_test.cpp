#include <cmath>

#include "math/math.hpp"
#include "support/check_recorder.hpp"

namespace {

class ScalarTest : public CheckedTest {};

TEST_F(ScalarTest, ClampWithinOrderedBounds) {
    struct Case {
        float value, lower, upper, expected;
    };
    const Case cases[] = {{5, 0, 1, 1}, {-1, 0, 1, 0}, {0.5f, 0, 1, 0.5f}, {1, 1, 1, 1}};
    for (const Case& c : cases) EXPECT_EQ(clamp(c.value, c.lower, c.upper), c.expected) << c.value;
    EXPECT_TRUE(std::isnan(clamp(NAN, 0, 1)));
    EXPECT_TRUE(checks().empty());
}

TEST_F(ScalarTest, ClampWithReversedBoundsReportsAndTestsTheLowerFirst) {
    EXPECT_EQ(clamp(0.5f, 1, 0), 1.0f);
    EXPECT_EQ(clamp(-3, 1, 0), 1.0f);
    EXPECT_EQ(clamp(3, 1, 0), 0.0f);  // not below the lower bound, so the upper one applies
    ASSERT_EQ(checks().size(), 3u);
    EXPECT_EQ(checks()[0], "Upper bound must not be lower than the lower bound!");
}

TEST_F(ScalarTest, Rounding) {
    struct Case {
        float x;
        int nearest, floor, ceil;
    };
    const Case cases[] = {
        {2.5f, 3, 2, 3}, {-0.7f, 0, -1, 0}, {-1.7f, -1, -2, -1}, {0.49f, 0, 0, 1}, {4.0f, 4, 4, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nearest_int(c.x), c.nearest) << c.x;
        EXPECT_EQ(floor_int(c.x), c.floor) << c.x;
        EXPECT_EQ(ceil_int(c.x), c.ceil) << c.x;
    }
    EXPECT_EQ(min_int(6, 8), 6);
    EXPECT_EQ(min_int(-2, -3), -3);
}

TEST_F(ScalarTest, AngleConversionFactorsAreRoundedOnce) {
    EXPECT_EQ(degrees(1.0f), 57.29578f);
    EXPECT_EQ(radians(1.0f), 0.017453292f);
    EXPECT_FLOAT_EQ(degrees(radians(42.97f)), 42.97f);
}

TEST(VectorTest, CrossLengthNormalize) {
    EXPECT_EQ(cross(Vec3f(1, 0, 0), Vec3f(0, 1, 0)), Vec3f(0, 0, 1));
    EXPECT_EQ(cross(Vec3f(0, 1, 0), Vec3f(1, 0, 0)), Vec3f(0, 0, -1));
    EXPECT_EQ(cross(Vec3f(1, 2, 3), Vec3f(4, 5, 6)), Vec3f(-3, 6, -3));
    EXPECT_EQ(length_squared(Vec3f(1, 2, 2)), 9.0f);
    EXPECT_EQ(length(Vec3f(1, 2, 2)), 3.0f);

    EXPECT_EQ(normalize(Vec3f(0, 0, 0)), Vec3f(0, 0, 0));
    const Vec3f n = normalize(Vec3f(3, 0, 4));
    EXPECT_FLOAT_EQ(n[0], 0.6f);
    EXPECT_EQ(n[1], 0.0f);
    EXPECT_FLOAT_EQ(n[2], 0.8f);
    const Vec3f bad = normalize(Vec3f(NAN, 0, 0));
    EXPECT_TRUE(std::isnan(bad[0]));
}

}  // namespace
