#include "kinematics/kinematics.hpp"
#include "support/check_recorder.hpp"

namespace {

using Brakel::JointBase;

class DOFTest : public CheckedTest {};

TEST_F(DOFTest, AnglesWrapWhateverTheSupportAndThenClamp) {
    struct Case {
        float target;
        bool constrained;
        float expected;
    };
    const Case cases[] = {
        {370, false, 10}, {-370, false, -10}, {350, false, 350}, {720, false, 0},
        {350, true, 30},    // wrapping keeps 350, so the upper limit applies, not -10
        {-370, true, -10},  // wrapped into the limits
        {-400, true, -30},
    };
    for (const Case& c : cases) {
        JointBase::DOFAngleY dof;  // unsupported: wrapping still applies
        if (c.constrained) dof.set_constraint(-30, 30);
        dof.value_target = c.target;
        dof.value = c.target;
        dof.constrain();
        EXPECT_EQ(dof.value_target, c.expected) << c.target << (c.constrained ? " constrained" : "");
        EXPECT_EQ(dof.value, c.expected) << c.target << (c.constrained ? " constrained" : "");
    }
}

TEST_F(DOFTest, SlideClampsButNeverWraps) {
    JointBase::DOFSlide slide;
    slide.supported = true;
    slide.value = slide.value_target = 370;
    slide.constrain();
    EXPECT_EQ(slide.value_target, 370.0f);

    slide.set_constraint(-0.3f, 0.5f);
    EXPECT_EQ(slide.value, 370.0f);  // limits apply at the next constrain(), not when set
    slide.value_target = -2.5f;
    slide.constrain();
    EXPECT_EQ(slide.value, 0.5f);
    EXPECT_EQ(slide.value_target, -0.3f);
    EXPECT_TRUE(checks().empty());
}

TEST_F(DOFTest, ConstraintOnAnUnsupportedRecordIsReportedButStillSet) {
    JointBase::DOFAngleX dof;
    dof.set_constraint(-10, 10);
    ASSERT_EQ(checks().size(), 1u);
    EXPECT_EQ(checks()[0],
              "Setting constraint is meaningless; this joint does not support this degree of freedom!");
    EXPECT_TRUE(dof.constrained);
    dof.value_target = 50;
    dof.constrain();
    EXPECT_EQ(dof.value_target, 10.0f);
}

TEST_F(DOFTest, ReversedLimitsReportOnEveryClampAndTheLowerWins) {
    JointBase::DOFSlide slide;
    slide.supported = true;
    slide.set_constraint(0.5f, -0.3f);
    slide.value = 0.1f;
    slide.value_target = 0.2f;
    slide.constrain();
    EXPECT_EQ(slide.value, 0.5f);
    EXPECT_EQ(slide.value_target, 0.5f);
    const std::vector<std::string> expected(2, "Upper bound must not be lower than the lower bound!");
    EXPECT_EQ(checks(), expected);
}

TEST_F(DOFTest, UpdateMovesOnlySupportedValuesTowardTheirTargets) {
    JointBase::DOFAngleZ supported;
    supported.supported = true;
    supported.value_target = 40;
    supported.update(0.5f);
    EXPECT_EQ(supported.value, 20.0f);
    supported.update(1.0f);
    EXPECT_EQ(supported.value, 40.0f);

    // A full step lands on the target exactly, even where value + (target - value) rounds past
    // it (here to -0.30000007, outside a slide's lower limit of -0.3).
    JointBase::DOFSlide slide;
    slide.supported = true;
    slide.value = -1.58346617f;
    slide.value_target = -0.3f;
    slide.update(1.0f);
    EXPECT_EQ(slide.value, -0.3f);

    JointBase::DOFAngleZ unsupported;
    unsupported.value_target = 40;
    unsupported.update(1.0f);
    EXPECT_EQ(unsupported.value, 0.0f);
}

}  // namespace
