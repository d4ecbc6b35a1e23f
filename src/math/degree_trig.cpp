#include "math/degree_trig.hpp"

#include <cmath>
#include <limits>

namespace {

constexpr double RADIANS_PER_DEGREE_D = 3.14159265358979323846 / 180.0;

// Taylor coefficients 1/n!, each the correctly rounded double (every n! here is exact).
constexpr double F3 = 1.0 / 6.0;
constexpr double F5 = 1.0 / 120.0;
constexpr double F7 = 1.0 / 5040.0;
constexpr double F9 = 1.0 / 362880.0;
constexpr double F11 = 1.0 / 39916800.0;
constexpr double F13 = 1.0 / 6227020800.0;
constexpr double F15 = 1.0 / 1307674368000.0;
constexpr double F17 = 1.0 / 355687428096000.0;
constexpr double F2 = 1.0 / 2.0;
constexpr double F4 = 1.0 / 24.0;
constexpr double F6 = 1.0 / 720.0;
constexpr double F8 = 1.0 / 40320.0;
constexpr double F10 = 1.0 / 3628800.0;
constexpr double F12 = 1.0 / 479001600.0;
constexpr double F14 = 1.0 / 87178291200.0;
constexpr double F16 = 1.0 / 20922789888000.0;
constexpr double F18 = 1.0 / 6402373705728000.0;

// On |x| <= pi/4 the first terms left out (x^19/19!, x^20/20!) are below 2^-60 of the result.
// Horner's order; the file is compiled without contraction (CMakeLists.txt), so no target's
// fused multiply-add changes a bit.
double sin_near_zero(double x) {
    const double x2 = x * x;
    const double p = ((((((((-F17 * x2 + F15) * x2 - F13) * x2 + F11) * x2 - F9) * x2 + F7) * x2 - F5) * x2 + F3) * x2);
    return x - p * x;
}

double cos_near_zero(double x) {
    const double x2 = x * x;
    const double p =
        (((((((((F18 * x2 - F16) * x2 + F14) * x2 - F12) * x2 + F10) * x2 - F8) * x2 + F6) * x2 - F4) * x2 + F2) * x2);
    return 1.0 - p;
}

}  // namespace

CosSin cos_sin_degrees(double degrees) {
    if (!std::isfinite(degrees)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    // Both steps are exact: fmod always is, and turn - 90 q is (Sterbenz) for |turn| < 360.
    const double turn = std::fmod(degrees, 360.0);
    const double quarters = std::round(turn / 90.0);
    const double rest = turn - 90.0 * quarters;  // |rest| <= 45, a hair more where turn / 90 rounds up to a half
    const double x = rest * RADIANS_PER_DEGREE_D;
    const double c = cos_near_zero(x);
    const double s = sin_near_zero(x);
    switch (static_cast<int>(quarters) & 3) {
        case 0: return {c, s};
        case 1: return {-s, c};
        case 2: return {-c, -s};
        default: return {s, -c};
    }
}

CosSinF cos_sin_degrees_f(float degrees) {
    const CosSin exact = cos_sin_degrees(static_cast<double>(degrees));
    return {static_cast<float>(exact.cos), static_cast<float>(exact.sin)};
}
