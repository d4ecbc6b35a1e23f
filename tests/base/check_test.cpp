#include <cstdio>

#include "support/check_recorder.hpp"

TEST(Check, SilentWithoutHandlerAndPassingChecksReportNothing) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    check(false, "nobody listens %d", 1);
    std::fflush(stdout);
    std::fflush(stderr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    CheckRecorder recorder;
    check(true, "never %s", "shown");
    EXPECT_TRUE(CheckRecorder::messages().empty());
}

TEST(Check, HandlerReceivesExpandedMessageAndIsRestored) {
    {
        CheckRecorder recorder;
        check(false, "Frame size must be positive (got (%d,%d))!", 0, 600);
        check(false, "plain");
        ASSERT_EQ(CheckRecorder::messages().size(), 2u);
        EXPECT_EQ(CheckRecorder::messages()[0], "Frame size must be positive (got (0,600))!");
        EXPECT_EQ(CheckRecorder::messages()[1], "plain");
    }
    CheckHandler after = set_check_handler(nullptr);
    EXPECT_EQ(after, nullptr);
}

TEST(Check, LongMessagesAreNotTruncated) {
    CheckRecorder recorder;
    const std::string long_text(5000, 'x');
    check(false, "%s!", long_text.c_str());
    ASSERT_EQ(CheckRecorder::messages().size(), 1u);
    EXPECT_EQ(CheckRecorder::messages()[0], long_text + "!");
}
