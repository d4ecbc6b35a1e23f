#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lab/random.hpp"
#include "lab/statistics.hpp"

namespace {

TEST(LabStatistics, PercentilesInterpolateBetweenOrderStatistics) {
    struct Case {
        std::vector<double> values;
        double p;
        double expected;  // worked out by hand from rank p/100 * (n - 1) of the sorted values
    };
    const std::vector<Case> cases = {
        {{7}, 50, 7},
        {{7}, 95, 7},
        {{3, 1, 2}, 50, 2},            // odd count: the middle value, order does not matter
        {{4, 1, 3, 2}, 50, 2.5},       // even count: the mean of the two middle values
        {{1, 2, 3, 4, 5}, 0, 1},
        {{1, 2, 3, 4, 5}, 100, 5},
        {{1, 2, 3, 4, 5}, 95, 4.8},    // rank 3.8: 4 + 0.8 * (5 - 4)
        {{10, 20}, 95, 19.5},          // rank 0.95
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100}, 95, 5},  // rank 18.05
        {{5, 5, 9, 9}, 25, 5},         // rank 0.75 between equal values
    };
    for (const Case& c : cases) EXPECT_NEAR(Lab::percentile(c.values, c.p), c.expected, 1e-12) << "p " << c.p;
    EXPECT_NEAR(Lab::median({9, 1, 5, 3}), 4.0, 1e-12);
}

TEST(LabStatistics, EmptyInputIsNotANumber) {
    EXPECT_TRUE(std::isnan(Lab::median({})));
    EXPECT_TRUE(std::isnan(Lab::percentile({}, 95)));
    EXPECT_TRUE(std::isnan(Lab::mean({})));
    EXPECT_DOUBLE_EQ(Lab::mean({1, 2, 6}), 3.0);
}

// The goal sets must not change with the standard library: the engine's output is fixed by the
// standard (its first two outputs for the default seed 5489 are 3499211612 and 581869302) and
// the mapping to [0, 1) is ours.
TEST(LabRandom, MapsTheStandardEngineOutputToTheUnitInterval) {
    Lab::LabRandom random(5489);
    const double expected = static_cast<double>((3499211612ull >> 5) * 67108864ull + (581869302ull >> 6)) / 9007199254740992.0;
    EXPECT_EQ(random.uniform(), expected);
    for (int i = 0; i < 1000; ++i) {
        const double value = random.uniform(-180.0, 180.0);
        EXPECT_GE(value, -180.0);
        EXPECT_LT(value, 180.0);
    }
}

}  // namespace
