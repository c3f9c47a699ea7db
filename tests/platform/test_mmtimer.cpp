/*
 * Checks the timer layer in four parts: the capability range with the per-period begin and end
 * counts, the arithmetic that turns a start stamp, a time and a period into a tick count, the real
 * tick source's waits, alarms and cancellation on a live clock, and the factory hook through which
 * callers can put their own tick source in place of the real one. Counts are compared against
 * values read just before each call, so periods begun elsewhere in the process do not disturb
 * them.
 */
#include "platform/mmtimer.h"

#include "platform/auto_reset_event.h"
#include "platform/perf_counter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace plat;

TEST(TimerCaps, RangeAndPeriodBookkeeping) {
    const TimerCaps caps = TimeGetDevCaps();
    EXPECT_EQ(caps.periodMin, 1u);
    EXPECT_EQ(caps.periodMax, 1'000'000u);

    const struct {
        const char* name;
        uint32_t period;
        uint32_t expected;
    } begins[] = {
        {"zero is below the minimum", 0, kTimerNoCanDo},
        {"minimum", 1, kTimerNoError},
        {"engine period", 20, kTimerNoError},
        {"maximum", 1'000'000, kTimerNoError},
        {"above the maximum", 1'000'001, kTimerNoCanDo},
    };
    for (const auto& b : begins) {
        SCOPED_TRACE(b.name);
        // Each period's count is read first, so a period already begun elsewhere still checks out;
        // a refused begin must leave the count as it was, and the matching end must return the
        // same code.
        const int before = BegunPeriodCount(b.period);
        EXPECT_EQ(TimeBeginPeriod(b.period), b.expected);
        const bool begun = b.expected == kTimerNoError;
        EXPECT_EQ(BegunPeriodCount(b.period), before + (begun ? 1 : 0));
        EXPECT_EQ(TimeEndPeriod(b.period), b.expected);
        EXPECT_EQ(BegunPeriodCount(b.period), before);
    }
    // Ending more often than begun is refused and keeps the count at zero.
    EXPECT_EQ(TimeBeginPeriod(33), kTimerNoError);
    EXPECT_EQ(TimeBeginPeriod(33), kTimerNoError);
    EXPECT_EQ(TimeEndPeriod(33), kTimerNoError);
    EXPECT_EQ(TimeEndPeriod(33), kTimerNoError);
    EXPECT_EQ(TimeEndPeriod(33), kTimerNoCanDo);
    EXPECT_EQ(BegunPeriodCount(33), 0);
}

TEST(RealTickSource, TicksAreCountedOnTheGridFromTheStart) {
    constexpr int64_t P = 20;
    const struct {
        const char* name;
        int64_t now, expected;
    } cases[] = {
        {"before the start", 90, 0},          {"at the start", 100, 0},
        {"just before the first", 119, 0},    {"on the first", 120, 1},
        {"late by most of a period", 139, 1}, {"several periods on", 175, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected counts are whole periods elapsed since the start at 100: 175 is 75 past it,
        // and 75 / 20 rounds down to 3; a time before the start counts none.
        EXPECT_EQ(RealTickSource::TicksDueAt(100, c.now, P), c.expected);
    }
}

// The real clock: its alarm comes and a cleared one does not; no statement about speed.
TEST(RealTickSource, TheAlarmComesAtItsTickAndACancelEndsTheWaits) {
    RealTickSource ticks(5);
    ASSERT_TRUE(ticks.Usable());
    ASSERT_TRUE(ticks.WaitForTick(2));
    EXPECT_GE(ticks.TicksDue(), 2);
    EXPECT_LT(ticks.TickStamp(1), ticks.TickStamp(2));
    EXPECT_LE(ticks.TickStamp(2), QueryPerfCounter());

    std::atomic<int> woken{0};
    AutoResetEvent alarmed;
    std::thread waiter([&] {
        while (ticks.AlarmWait()) {
            ++woken;
            alarmed.Set();
        }
    });
    ticks.SetAlarm(ticks.TicksDue() + 2);
    ASSERT_TRUE(alarmed.Wait(30'000));
    ticks.SetAlarm(ticks.TicksDue() + 4);
    ticks.ClearAlarm();
    // Waiting eight ticks outlasts the cleared alarm's fourth tick, so the count checked at the
    // end shows whether it fired anyway.
    ASSERT_TRUE(ticks.WaitForTick(ticks.TicksDue() + 8));
    // Cancel makes AlarmWait return false, which ends the waiter's loop so the join returns.
    ticks.Cancel();
    waiter.join();
    EXPECT_EQ(woken.load(), 1) << "the cleared alarm woke nobody";
    EXPECT_FALSE(ticks.WaitForTick(ticks.TicksDue() + 1000));
}

// A source with a long period still ends its waits promptly when cancelled; the bound is
// generous and only catches a wait that sleeps until the tick.
TEST(RealTickSource, ACancelEndsAWaitForALongPeriodsTick) {
    RealTickSource ticks(600'000);
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ticks.Cancel();
    });
    const uint32_t before = TimeGetTime();
    EXPECT_FALSE(ticks.WaitForTick(1));
    canceller.join();
    // The period is ten times this bound, so passing shows the wait ended on the cancel; the
    // unsigned difference stays right even if the time count wraps between the two readings.
    EXPECT_LT(TimeGetTime() - before, 60'000u);
}

TEST(TickSourceFactory, SuppliesTheSourcesUntilCleared) {
    std::shared_ptr<ManualTickSource> made;
    uint32_t askedPeriod = 0;
    SetTickSourceFactory([&](uint32_t period) {
        askedPeriod = period;
        made = std::make_shared<ManualTickSource>();
        return made;
    });
    const std::shared_ptr<TickSource> first = MakeTickSource(20);
    // The factory is cleared right after the one call, so the later MakeTickSource falls back to a
    // real source.
    SetTickSourceFactory({});
    EXPECT_EQ(first, made);
    EXPECT_EQ(askedPeriod, 20u);
    EXPECT_NE(dynamic_cast<RealTickSource*>(MakeTickSource(20).get()), nullptr);
}

}  // namespace
