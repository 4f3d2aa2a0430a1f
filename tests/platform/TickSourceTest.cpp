#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/SteppedTickSource.h"
#include "platform/TickSource.h"
#include "support/ThreadTesting.h"

using namespace std::chrono_literals;
using testing_support::eventually;

TEST(SteppedTickSourceTest, RunsDueCallbacksInDueOrderOnlyWhenAdvanced)
{
    host::SteppedTickSource source;
    std::vector<int> calls;
    auto ten = source.startPeriodic(10ms, [&] {
        calls.push_back(10);
        return true;
    });
    auto fifteen = source.startPeriodic(15ms, [&] {
        calls.push_back(15);
        return true;
    });
    EXPECT_TRUE(calls.empty());

    source.advance(9ms);
    EXPECT_TRUE(calls.empty());
    source.advance(21ms);
    EXPECT_EQ(calls, (std::vector<int>{10, 15, 10, 10, 15}));
    EXPECT_EQ(source.now(), 30ms);
}

TEST(SteppedTickSourceTest, StopsOnFalseOrStopAndTakesShortPeriodsAsOneMs)
{
    host::SteppedTickSource source;
    int zeroCalls = 0;
    int limitedCalls = 0;
    auto zero = source.startPeriodic(0ms, [&] {
        ++zeroCalls;
        return true;
    });
    auto limited = source.startPeriodic(5ms, [&] { return ++limitedCalls < 3; });
    EXPECT_EQ(source.runningTimers(), 2u);

    source.advance(100ms);
    EXPECT_EQ(zeroCalls, 100);
    EXPECT_EQ(limitedCalls, 3);
    EXPECT_EQ(source.runningTimers(), 1u);

    zero->stop();
    source.advance(100ms);
    EXPECT_EQ(zeroCalls, 100);
    EXPECT_EQ(source.runningTimers(), 0u);
}

TEST(TickSourceTest, InstalledSourceServesNewTimersUntilRemoved)
{
    host::SteppedTickSource stepped;
    host::setTickSource(&stepped);
    EXPECT_EQ(&host::tickSource(), &stepped);
    host::setTickSource(nullptr);
    EXPECT_EQ(&host::tickSource(), &host::steadyTickSource());
}

TEST(SteadyTickSourceTest, TicksUntilStoppedAndNeverAfterStopReturns)
{
    std::atomic<int> calls{0};
    auto timer = host::steadyTickSource().startPeriodic(1ms, [&] {
        ++calls;
        return true;
    });
    ASSERT_TRUE(eventually([&] { return calls.load() >= 20; }));

    timer->stop();
    const int atStop = calls.load();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(calls.load(), atStop);
}

TEST(SteadyTickSourceTest, CallbackReturningFalseEndsTheTimer)
{
    std::atomic<int> calls{0};
    auto timer = host::steadyTickSource().startPeriodic(1ms, [&] { return ++calls < 5; });
    ASSERT_TRUE(eventually([&] { return calls.load() >= 5; }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(calls.load(), 5);
}

TEST(SteadyTickSourceTest, TimerMayBeDestroyedFromItsOwnCallback)
{
    std::atomic<bool> done{false};
    std::unique_ptr<host::TickTimer> timer;
    std::atomic<host::TickTimer*> published{nullptr};
    timer = host::steadyTickSource().startPeriodic(1ms, [&] {
        if (host::TickTimer* self = published.exchange(nullptr)) {
            delete self;
            done = true;
        }
        return true;
    });
    published = timer.release();
    EXPECT_TRUE(eventually([&] { return done.load(); }));
}
