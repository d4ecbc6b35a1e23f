// A robot joint as the panel reads it: the unit people use and where it stands in its range,
// worked out by hand from the joint's limits.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/lab/robot_readouts.hpp"

namespace {

using Brakel::Robot::Joint;
using Brakel::Robot::JointType;

// Builds a joint with only its name, type and limits set; every other field keeps Joint's default.
Joint joint(JointType type, double lower, double upper) {
    Joint j;
    j.name = "j";
    j.type = type;
    j.lower = lower;
    j.upper = upper;
    return j;
}

// One expected readout for the joint at position q: the unit, the displayed value, whether it has
// a range, the fraction of that range reached, and whether q lies near a limit.
struct ReadoutCase {
    const char* name;
    Joint joint;
    double q;
    const char* unit;
    double value;
    bool limited;
    double fraction;
    bool near_limit;
};

std::vector<ReadoutCase> readout_cases() {
    // The expected fraction is (q - lower) / (upper - lower), so q = 2.5973 gives 5.4946 / 5.7946
    // ≈ 0.948. The near-limit band is 5 % of the range at either end, so 0.30 and 0.28 below the
    // upper limit fall on either side of it.
    const Joint panda1 = joint(JointType::Revolute, -2.8973, 2.8973);  // 5 % of its range: 0.28973 rad
    const Joint finger = joint(JointType::Prismatic, 0.0, 0.04);       // 5 %: 2 mm
    // A finger at 0.039 is 1 mm from its end, inside the 2 mm band. At 0.05 the value still reads
    // 50 mm while the fraction is expected to stop at 1.0.
    return {
        {"RevoluteInTheMiddle", panda1, 0.0, "deg", 0.0, true, 0.5, false},
        {"RevoluteJustOutsideTheBand", panda1, 2.8973 - 0.30, "deg", (2.8973 - 0.30) * 180 / M_PI, true,
         (2 * 2.8973 - 0.30) / (2 * 2.8973), false},
        {"RevoluteInsideTheBand", panda1, 2.8973 - 0.28, "deg", (2.8973 - 0.28) * 180 / M_PI, true,
         (2 * 2.8973 - 0.28) / (2 * 2.8973), true},
        {"RevoluteNearTheLowerLimit", panda1, -2.85, "deg", -2.85 * 180 / M_PI, true, (2.8973 - 2.85) / (2 * 2.8973), true},
        {"PrismaticInMillimetres", finger, 0.02, "mm", 20.0, true, 0.5, false},
        {"PrismaticNearItsEnd", finger, 0.039, "mm", 39.0, true, 0.975, true},
        {"PastTheLimitStaysOnTheBar", finger, 0.05, "mm", 50.0, true, 1.0, true},
        {"ContinuousHasNoRange", joint(JointType::Continuous, -INFINITY, INFINITY), 7.0, "deg", 7.0 * 180 / M_PI, false,
         0.5, false},
    };
}

// GoogleTest prints a failing parameter through this overload, so failures name the case rather
// than dumping the struct's bytes.
void PrintTo(const ReadoutCase& c, std::ostream* out) { *out << c.name; }

class JointReadoutTest : public testing::TestWithParam<ReadoutCase> {};

TEST_P(JointReadoutTest, ShowsValueAndRange) {
    const ReadoutCase& c = GetParam();
    const App::Lab::JointReadout r = App::Lab::joint_readout(c.joint, c.q);
    EXPECT_EQ(std::string(r.unit), c.unit);
    EXPECT_NEAR(r.value, c.value, 1e-9);
    EXPECT_EQ(r.limited, c.limited);
    EXPECT_NEAR(r.fraction, c.fraction, 1e-9);
    EXPECT_EQ(r.near_limit, c.near_limit);
}

// Each instance takes its case name as its suffix, so the names must stay unique and be valid test
// names.
INSTANTIATE_TEST_SUITE_P(Joints, JointReadoutTest, testing::ValuesIn(readout_cases()),
                         [](const testing::TestParamInfo<ReadoutCase>& info) { return std::string(info.param.name); });

}  // namespace
