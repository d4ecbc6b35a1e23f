#pragma once

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "math/vector.hpp"

// Each element of `actual` within `tolerance` of `expected`, the failing element named.
inline void expect_near(const Vec3f& actual, const Vec3f& expected, float tolerance) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

// The bit pattern of `x`, for results that must be equal bit for bit (and not just ==, which
// takes -0 for +0).
inline uint32_t bits(float x) {
    uint32_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
}
