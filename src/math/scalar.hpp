#pragma once

#include <cmath>

#include "base/check.hpp"

// Lower is tested first, so reversed bounds still give a defined result; NaN passes through.
inline float clamp(float value, float lower, float upper) {
    check(upper >= lower, "Upper bound must not be lower than the lower bound!");
    if (lower > value) return lower;
    if (value > upper) return upper;
    return value;
}

// Both factors are formed in double precision and rounded once to float.
constexpr float DEGREES_PER_RADIAN = static_cast<float>(180.0 / 3.141592653589793);
constexpr float RADIANS_PER_DEGREE = static_cast<float>(3.141592653589793 / 180.0);

inline float degrees(float radians_value) { return radians_value * DEGREES_PER_RADIAN; }
inline float radians(float degrees_value) { return degrees_value * RADIANS_PER_DEGREE; }

// Adds one half and truncates toward zero (so -0.7 gives 0, not -1).
inline int nearest_int(float x) { return static_cast<int>(x + 0.5f); }
inline int floor_int(float x) { return static_cast<int>(std::floor(x)); }
inline int ceil_int(float x) { return static_cast<int>(std::ceil(x)); }

inline int min_int(int a, int b) { return a < b ? a : b; }
