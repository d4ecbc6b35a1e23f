#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/frame_timer.hpp"
#include "support/check_recorder.hpp"

using Sarn::FrameTimer;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

TEST(FrameTimer, SixtyHertzCapWaitsAtLeastSixteenClockMilliseconds) {
    const Clock::time_point before = Clock::now();
    FrameTimer timer(10);
    timer.limit(60.0);
    // The timer's clock counts whole milliseconds: leaving needs 16 of them since the mark.
    EXPECT_GE(timer.history[0], 0.016);
    // Measured independently: at least 15 ms passed (the mark may sit up to 1 ms late).
    EXPECT_GE(seconds_since(before), 0.015);
    for (int i = 1; i < 10; ++i) EXPECT_EQ(timer.history[i], -1.0);
    // The mark moved: a new frame starts now.
    EXPECT_LT(timer.elapsed(), timer.history[0]);
}

TEST(FrameTimer, ALongFrameIsRecordedWholeAndShiftsTheHistory) {
    FrameTimer timer(3);
    timer.limit(1000.0);  // 1/1000 s less the 1 ms allowance: no wait
    const double first = timer.history[0];
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    timer.limit(60.0);
    EXPECT_GE(timer.history[0], 0.040);
    EXPECT_EQ(timer.history[1], first);
    EXPECT_EQ(timer.history[2], -1.0);
}

TEST(FrameTimer, HistoryFillsThenDropsTheOldest) {
    FrameTimer timer(10);
    for (int i = 0; i < 10; ++i) timer.limit(1000.0);
    for (int i = 0; i < 10; ++i) EXPECT_GE(timer.history[i], 0.0) << i;
    std::vector<double> before(timer.history, timer.history + 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    timer.limit(1000.0);
    EXPECT_GE(timer.history[0], 0.003);
    for (int i = 1; i < 10; ++i) EXPECT_EQ(timer.history[i], before[i - 1]) << i;
}

TEST(FrameTimer, ElapsedSurvivesAClockWrap) {
    EXPECT_DOUBLE_EQ(FrameTimer::elapsed_between(0xFFFFFFF0u, 0x10u), 0.032);
    EXPECT_DOUBLE_EQ(FrameTimer::elapsed_between(0xFFFFFFFFu, 0u), 0.001);
    EXPECT_DOUBLE_EQ(FrameTimer::elapsed_between(1000u, 1016u), 0.016);
    EXPECT_DOUBLE_EQ(FrameTimer::elapsed_between(7u, 7u), 0.0);
}

class FrameTimerCount : public CheckedTest {};

TEST_F(FrameTimerCount, TimersAreCountedAndBadLengthsRefused) {
    const std::int32_t start = Sarn::frame_timer_count;
    {
        FrameTimer first(1);
        FrameTimer second(1);
        EXPECT_EQ(Sarn::frame_timer_count, start + 2);
    }
    EXPECT_EQ(Sarn::frame_timer_count, start);

    for (std::int32_t length : {0, -3}) {
        EXPECT_THROW(FrameTimer bad(length), std::invalid_argument) << length;
        // The failed construction gives its claim on the clock back.
        EXPECT_EQ(Sarn::frame_timer_count, start);
    }
    EXPECT_EQ(checks(), std::vector<std::string>(2, "Must have a positive history length"));
}
