#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "math/block.hpp"
#include "math/degree_trig.hpp"
#include "math/transform.hpp"
#include "support/check_recorder.hpp"

namespace {

// The nearest floats to the true cosine and sine of each angle, worked out apart from this
// code: the angle reduced with exact fractions, both series summed to 80 decimal digits, then
// rounded. Every build (glibc's desktop, musl's WebAssembly) must give exactly these; the
// C library's cosf(radians(d)) misses several (-48.47... is a tree joint's angle where glibc
// and musl differ).
TEST(DegreeTrig, CosineAndSineAreTheNearestFloats) {
    struct Case {
        float degrees, cos, sin;
    };
    const Case cases[] = {
        {0, 0x1p+0f, 0.0f},
        {30, 0x1.bb67aep-1f, 0x1p-1f},
        {45, 0x1.6a09e6p-1f, 0x1.6a09e6p-1f},
        {60, 0x1p-1f, 0x1.bb67aep-1f},
        {90, 0.0f, 0x1p+0f},
        {180, -0x1p+0f, 0.0f},
        {270, 0.0f, -0x1p+0f},
        {-90, 0.0f, -0x1p+0f},
        {360, 0x1p+0f, 0.0f},
        {-540, -0x1p+0f, 0.0f},
        {1, 0x1.ffec0ap-1f, 0x1.1df0b2p-6f},
        {0.001f, 0x1p+0f, 0x1.24d152p-16f},
        {1e-20f, 0x1p+0f, 0x1.a5fea6p-73f},
        {-0x1.83cb06p+5f, 0x1.536f3ep-1f, -0x1.7f4fe8p-1f},
        {123.456f, -0x1.1a4388p-1f, 0x1.ab2a9ap-1f},
        {-1234.5678f, -0x1.ce624cp-1f, -0x1.b7c00cp-2f},
        {12345.678f, -0x1.14b636p-2f, 0x1.ecf3b4p-1f},
        {-1e7f, 0x1.63a1a8p-3f, 0x1.f838b8p-1f},
        {3e38f, -0x1.c411b4p-1f, 0x1.e0bd28p-2f},
    };
    for (const Case& c : cases) {
        const CosSinF turn = cos_sin_degrees_f(c.degrees);
        EXPECT_EQ(turn.cos, c.cos) << c.degrees << " degrees: " << std::hexfloat << turn.cos << " for " << c.cos;
        EXPECT_EQ(turn.sin, c.sin) << c.degrees << " degrees: " << std::hexfloat << turn.sin << " for " << c.sin;
    }
    for (float bad : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::quiet_NaN()}) {
        const CosSinF turn = cos_sin_degrees_f(bad);
        EXPECT_TRUE(std::isnan(turn.cos) && std::isnan(turn.sin)) << bad;
    }
}

// The nearest float of a value known to about 2^-60 (relative, or absolute near a zero); false
// when it lies too close to a tie between two floats to tell.
bool nearest_float(long double value, float& nearest) {
    nearest = static_cast<float>(value);
    for (float neighbour : {std::nextafter(nearest, -INFINITY), std::nextafter(nearest, INFINITY)}) {
        const long double tie = (static_cast<long double>(nearest) + neighbour) / 2;
        if (std::fabs(value - tie) <= std::fabs(value) * 0x1p-50L + 0x1p-58L) return false;
    }
    return true;
}

// Angles as the lab meets them, checked against long double sines and cosines (64 or 113 bits
// against the 53 of the code): the float results are the nearest floats, which makes them the
// same in every build.
TEST(DegreeTrig, RandomAnglesGiveTheNearestFloats) {
    constexpr long double PI_L = 3.141592653589793238462643383279502884L;
    std::mt19937 engine(7);
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        // Uniform over [-720, 720) from the engine's raw output (distributions differ between
        // standard libraries).
        const float degrees = static_cast<float>(static_cast<double>(engine()) / 4294967296.0 * 1440.0 - 720.0);
        const long double radians = std::fmod(static_cast<long double>(degrees), 360.0L) * (PI_L / 180);
        float expected_cos = 0, expected_sin = 0;
        if (!nearest_float(std::cos(radians), expected_cos) || !nearest_float(std::sin(radians), expected_sin))
            continue;
        ++checked;
        const CosSinF turn = cos_sin_degrees_f(degrees);
        ASSERT_EQ(turn.cos, expected_cos)
            << std::hexfloat << degrees << " degrees: " << turn.cos << " for " << expected_cos;
        ASSERT_EQ(turn.sin, expected_sin)
            << std::hexfloat << degrees << " degrees: " << turn.sin << " for " << expected_sin;
    }
    EXPECT_GT(checked, 19900);
}

// The portable rotation is the C library's formula with the portable cosine and sine: a
// quarter turn is exact.
TEST(DegreeTrig, PortableRotationTurnsAQuarterExactly) {
    const Mat4x4f turned = get_rotate_degrees(Vec3f(0, 0, 1), 90, Trig::Portable);
    EXPECT_EQ(truncate(turned * Vec4f(1, 0, 0, 1)), Vec3f(0, 1, 0));
    EXPECT_EQ(get_rotate_degrees(Vec3f(0, 0, 1), 33, Trig::Library), get_rotate_degrees(Vec3f(0, 0, 1), 33));
}

}  // namespace
