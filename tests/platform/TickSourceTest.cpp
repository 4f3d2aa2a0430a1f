/*
 * Checks periodic timers on two tick sources: a stepped one, whose time moves only through
 * advance(), and the steady one, which runs on real time. Stepped tests can name exact ticks and
 * orders, while steady ones poll with eventually() and guard shared data with atomics or a mutex,
 * since callbacks come on another thread. Both kinds are also tried at rest, where a timer calls
 * back for ticks asked for with callAt(). A steady callback that needs its own timer gets it
 * through handedOver(), so the test must publish the pointer or the callback spins on.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/SteppedTickSource.h"
#include "platform/TickSource.h"
#include "support/ThreadTesting.h"

using namespace std::chrono_literals;

namespace {

// The timer as its callback sees it: the first tick may come before startPeriodic has returned,
// so the callback waits until the test has made the timer rest and handed it over.
host::TickTimer& handedOver(const std::atomic<host::TickTimer*>& timer)
{
    host::TickTimer* handed = nullptr;
    while ((handed = timer.load()) == nullptr) std::this_thread::yield();
    return *handed;
}

}  // namespace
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
    // Time goes from 9 to 30 ms. The 10 ms timer is due at 10, 20 and 30, the other at 15 and 30;
    // at 30 both are due and the one started first goes first.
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
    // The third call returns false, which ends the timer, so the count stays at 3 although 100 ms
    // would have room for 20 calls.
    auto limited = source.startPeriodic(5ms, [&] { return ++limitedCalls < 3; });
    EXPECT_EQ(source.runningTimers(), 2u);

    source.advance(100ms);
    // A period of 0 counts as 1 ms; without that lower limit the timer would be due again without
    // time moving on.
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
    // The installed source is a local object, so it has to be removed before the test returns;
    // null brings the steady source back.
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
    // Read after stop() has returned, so no callback may still be under way. The sleep that
    // follows is 20 periods long and would show a late one.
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
        // The exchange gives the pointer to a single callback, so the timer is deleted once. Ticks
        // that come before the pointer is published find null and just carry on.
        if (host::TickTimer* self = published.exchange(nullptr)) {
            delete self;
            done = true;
        }
        return true;
    });
    // The unique_ptr gives up ownership here, because from now on the callback does the deleting.
    published = timer.release();
    EXPECT_TRUE(eventually([&] { return done.load(); }));
}

TEST(SteppedTickSourceTest, ARestingTimerCallsBackOnlyAtTheTicksAskedFor)
{
    host::SteppedTickSource source;
    std::vector<std::uint64_t> served;
    host::TickTimer* timer = nullptr;
    auto owned = source.startPeriodic(10ms, [&] {
        served.push_back(timer->served());
        if (timer->served() == 3) timer->callAt(7);
        return true;
    });
    // Set before the first advance(), which is when callbacks run, so they never see the null
    // pointer.
    timer = owned.get();
    timer->rest();
    source.advance(10ms);  // the first tick was asked for at the start
    timer->callAt(3);
    timer->callAt(5);  // later than one asked for already: changes nothing

    // Time reaches 100 ms: tick 3 comes at 30 ms and asks for tick 7, which comes at 70. Tick 5 is
    // not served, yet elapsed() counts all 10 periods.
    source.advance(90ms);
    EXPECT_EQ(served, (std::vector<std::uint64_t>{1, 3, 7}));
    EXPECT_EQ(timer->elapsed(), 10u);

    // A tick already served means the next one, which is late and comes at once.
    timer->callAt(5);
    source.advance(0ms);
    EXPECT_EQ(served.back(), 8u);
    // Tick 11 is due at 110 ms, so 9 ms after 100 nothing comes and one more millisecond brings
    // it. The five callbacks are ticks 1, 3, 7, 8 and 11.
    timer->callAt(11);
    source.advance(9ms);
    EXPECT_EQ(served.size(), 4u);
    source.advance(1ms);
    EXPECT_EQ(served.back(), 11u);
    EXPECT_EQ(source.callbacks(), 5u);
    EXPECT_EQ(source.now(), 110ms);
}

// A timer told to rest once its first tick has begun: only a tick asked for comes next, not
// the one after the first.
TEST(SteadyTickSourceTest, ARestAfterTheFirstTickHasBegunLeavesOnlyTheTicksAskedFor)
{
    std::vector<std::uint64_t> served;
    std::mutex mutex;
    std::atomic<host::TickTimer*> timer{nullptr};
    auto owned = host::steadyTickSource().startPeriodic(1ms, [&] {
        const std::uint64_t tick = handedOver(timer).served();
        std::lock_guard lock(mutex);
        served.push_back(tick);
        return true;
    });
    const auto count = [&] {
        std::lock_guard lock(mutex);
        return served.size();
    };
    // The first tick counts as served while its callback is still held in handedOver(), so the
    // rest() below falls inside that tick.
    ASSERT_TRUE(eventually([&] { return owned->served() == 1; }));
    owned->rest();
    timer = owned.get();
    ASSERT_TRUE(eventually([&] { return count() >= 1; }));
    // Five periods ahead of now, so that the tick is still to come when it is asked for.
    const std::uint64_t asked = owned->elapsed() + 5;
    owned->callAt(asked);
    ASSERT_TRUE(eventually([&] { return count() >= 2; }));
    owned.reset();
    EXPECT_EQ(served, (std::vector<std::uint64_t>{1, asked}));
}

TEST(SteppedTickSourceTest, ARestFromInsideACallbackLeavesOnlyTheTicksAskedFor)
{
    host::SteppedTickSource source;
    std::vector<std::uint64_t> served;
    host::TickTimer* timer = nullptr;
    auto owned = source.startPeriodic(10ms, [&] {
        served.push_back(timer->served());
        // The second callback, at 20 ms, puts the timer to rest, so ticks 3 to 5 pass in silence.
        // Tick 6, asked for from outside, is the third callback and itself asks for tick 9, due at
        // 90 ms.
        if (served.size() == 2) timer->rest();
        if (served.size() == 3) timer->callAt(9);
        return true;
    });
    timer = owned.get();
    source.advance(50ms);
    EXPECT_EQ(served, (std::vector<std::uint64_t>{1, 2}));
    timer->callAt(6);
    source.advance(50ms);
    EXPECT_EQ(served, (std::vector<std::uint64_t>{1, 2, 6, 9}));
}

TEST(SteadyTickSourceTest, ARestingTimerSleepsUntilTheTickAskedForFromAnotherThread)
{
    using Clock = std::chrono::steady_clock;
    std::atomic<int> calls{0};
    std::atomic<std::uint64_t> servedTick{0};
    std::atomic<Clock::rep> calledAt{0};
    std::atomic<host::TickTimer*> timer{nullptr};
    // Taken before the timer exists, so the timer cannot have started earlier and the bound
    // checked at the end is fair: if asked is 18, the callback may not come before started plus 90
    // ms.
    const auto started = Clock::now();
    auto owned = host::steadyTickSource().startPeriodic(5ms, [&] {
        servedTick = handedOver(timer).served();
        calledAt = Clock::now().time_since_epoch().count();
        ++calls;
        return true;
    });
    owned->rest();
    timer = owned.get();
    ASSERT_TRUE(eventually([&] { return calls.load() == 1; }));  // the first tick was asked for at the start

    // Ten periods go by, enough for a timer that is not resting to call back again.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(calls.load(), 1) << "nothing asked for: no callback";
    const std::uint64_t asked = owned->elapsed() + 8;
    owned->callAt(asked);
    ASSERT_TRUE(eventually([&] { return calls.load() == 2; }));
    EXPECT_EQ(servedTick.load(), asked);
    // Not before its time: the tick is due 8 periods after the one that had passed.
    EXPECT_GE(Clock::time_point(Clock::duration(calledAt.load())), started + static_cast<int>(asked) * 5ms);
    EXPECT_GE(owned->elapsed(), asked);
}

TEST(SteadyTickSourceTest, TicksAskedForThatAreDueAlreadyComeAtOnceInOrder)
{
    std::vector<std::uint64_t> served;
    std::mutex mutex;
    std::atomic<host::TickTimer*> timer{nullptr};
    auto owned = host::steadyTickSource().startPeriodic(1ms, [&] {
        const std::uint64_t tick = handedOver(timer).served();
        std::lock_guard lock(mutex);
        served.push_back(tick);
        // Each one asks for the tick after the next, which is due already after the first.
        if (tick == 1) std::this_thread::sleep_for(30ms);
        // By the end of the sleep 30 periods have passed, so ticks 3, 5, 7 and 9 are all overdue.
        // Each must still be served under its own number, not skipped in favour of the latest. The
        // fifth callback asks for nothing more, which ends the chain.
        if (served.size() < 5) handedOver(timer).callAt(tick + 2);
        return true;
    });
    owned->rest();
    timer = owned.get();
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return served.size() == 5;
    }));
    owned.reset();
    EXPECT_EQ(served, (std::vector<std::uint64_t>{1, 3, 5, 7, 9}));
}
