#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "platform/frame_timer.hpp"
#include "support/check_recorder.hpp"

using Sarn::FrameTimer;

namespace {

// A clock that moves only when the timer pauses, one millisecond per pause: the waiting rule
// is then exact and independent of how busy the machine is.
struct FakeClock {
    static std::uint32_t now;
    static int pauses;
    static std::uint32_t read() { return now; }
    static void pause() {
        ++now;
        ++pauses;
    }
    static void reset(std::uint32_t start) {
        now = start;
        pauses = 0;
    }
};
std::uint32_t FakeClock::now = 0;
int FakeClock::pauses = 0;

}  // namespace

// limit(rate) pauses while 1/rate exceeds the elapsed whole milliseconds plus one, so it leaves
// at the first millisecond count m with m + 1 >= 1000 / rate.
TEST(FrameTimer, WaitsWholeMillisecondsUntilTheFrameLessOneMillisecondHasPassed) {
    struct Case {
        double rate;
        int waited_ms;
    };
    for (const Case c : {Case{60.0, 16}, Case{30.0, 33}, Case{24.0, 41}, Case{1000.0, 0}}) {
        SCOPED_TRACE(c.rate);
        FakeClock::reset(5000);
        FrameTimer timer(10, &FakeClock::read, &FakeClock::pause);
        timer.limit(c.rate);
        EXPECT_EQ(FakeClock::pauses, c.waited_ms);
        EXPECT_DOUBLE_EQ(timer.history[0], c.waited_ms / 1000.0);
        for (int i = 1; i < 10; ++i) EXPECT_EQ(timer.history[i], -1.0);
        // The mark moved: a new frame starts now.
        EXPECT_EQ(timer.mark_ms, 5000u + static_cast<std::uint32_t>(c.waited_ms));
        EXPECT_EQ(timer.elapsed(), 0.0);
    }
}

TEST(FrameTimer, ALateFrameIsRecordedWholeWithoutWaiting) {
    FakeClock::reset(100);
    FrameTimer timer(3, &FakeClock::read, &FakeClock::pause);
    FakeClock::now += 40;
    timer.limit(60.0);
    EXPECT_EQ(FakeClock::pauses, 0);
    EXPECT_DOUBLE_EQ(timer.history[0], 0.040);
    EXPECT_EQ(timer.mark_ms, 140u);
}

// A frame that starts just before the 32-bit millisecond count wraps waits as long as any.
TEST(FrameTimer, AClockWrapInsideAFrameChangesNothing) {
    FakeClock::reset(0xFFFFFFF8u);
    FrameTimer timer(1, &FakeClock::read, &FakeClock::pause);
    timer.limit(60.0);
    EXPECT_EQ(FakeClock::pauses, 16);
    EXPECT_DOUBLE_EQ(timer.history[0], 0.016);
    EXPECT_EQ(timer.mark_ms, 8u);

    EXPECT_DOUBLE_EQ(FrameTimer::elapsed_between(0xFFFFFFF0u, 0x10u), 0.032);
    EXPECT_DOUBLE_EQ(FrameTimer::elapsed_between(0xFFFFFFFFu, 0u), 0.001);
    EXPECT_DOUBLE_EQ(FrameTimer::elapsed_between(1000u, 1016u), 0.016);
    EXPECT_DOUBLE_EQ(FrameTimer::elapsed_between(7u, 7u), 0.0);
}

TEST(FrameTimer, HistoryKeepsTheNewestFirstAndDropsTheOldest) {
    FakeClock::reset(0);
    FrameTimer timer(3, &FakeClock::read, &FakeClock::pause);
    for (const std::uint32_t late_ms : {20u, 30u, 40u, 50u}) {
        FakeClock::now += late_ms;
        timer.limit(60.0);
    }
    EXPECT_DOUBLE_EQ(timer.history[0], 0.050);
    EXPECT_DOUBLE_EQ(timer.history[1], 0.040);
    EXPECT_DOUBLE_EQ(timer.history[2], 0.030);
}

// The real clock: a 60 Hz cap never lets the loop run faster. Only a lower bound can be
// asserted; a loaded machine may always take longer.
TEST(FrameTimer, SixtyHertzCapWaitsAtLeastSixteenRealMilliseconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point before = Clock::now();
    FrameTimer timer(10);
    timer.limit(60.0);
    EXPECT_GE(timer.history[0], 0.016);
    // Measured independently: at least 15 ms passed (the mark may sit up to 1 ms late).
    EXPECT_GE(std::chrono::duration<double>(Clock::now() - before).count(), 0.015);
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
