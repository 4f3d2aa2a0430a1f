/*
 * Tests timers in two settings: with a stepped tick source, where the test moves time forward by
 * hand and counts calls exactly, and against the real clock, where bounds are checked instead.
 * Callbacks get a pointer to a struct and report through it. The shutting-down flag is global and
 * stops timers, so the timer fixtures clear it after each test. A last test checks when the thread
 * that a tick sends events to is woken.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FrameworkTesting.h"

#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMOSTimer.h"
#include "framework/OXF/OXF.h"
#include "support/ThreadTesting.h"
#include "platform/SteppedTickSource.h"
#include "platform/Thread.h"

using namespace std::chrono_literals;
using testing_support::eventually;

namespace {

struct Counter {
    std::atomic<int> calls{0};
    std::atomic<bool> afterShutdown{false};
    std::atomic<int> lateCalls{0};
    static void tick(void* raw)
    {
        auto* counter = static_cast<Counter*>(raw);
        ++counter->calls;
        if (counter->afterShutdown.load()) ++counter->lateCalls;
    }
};

// Installs the stepped source before each test body, so timers made there run on its time. Timers
// are locals of the tests and are gone before TearDown takes the source away; the source has to be
// uninstalled there because it is destroyed with the fixture.
class SteppedTimerTest : public ::testing::Test {
protected:
    void SetUp() override { host::setTickSource(&source); }
    void TearDown() override
    {
        host::setTickSource(nullptr);
        OXF::setShuttingDown(false);
    }

    std::unique_ptr<OXF::OMOSTimer> makeTimer(std::uint32_t tickMs)
    {
        return std::unique_ptr<OXF::OMOSTimer>(OXF::getOSFactory()->createTimer(tickMs, Counter::tick, &counter));
    }

    host::SteppedTickSource source;
    Counter counter;
};

class RealTimerTest : public ::testing::Test {
protected:
    void TearDown() override { OXF::setShuttingDown(false); }
    Counter counter;
};

}  // namespace

struct TickCase {
    std::uint32_t tickMs;
    int advanceMs;
    int expectedCalls;
};

class SteppedTimerPeriodTest : public SteppedTimerTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(SteppedTimerPeriodTest, CallsBackOncePerPeriod)
{
    const TickCase c = GetParam();
    auto timer = makeTimer(c.tickMs);
    // The ticks due have been delivered when advance returns, so the count can be compared
    // exactly.
    source.advance(std::chrono::milliseconds(c.advanceMs));
    EXPECT_EQ(counter.calls.load(), c.expectedCalls);
}

// A 10 ms period over 1000 ms gives 100 calls, while 9 ms is short of the first period. A period
// of 0 acts as 1 ms, hence 50 calls in 50 ms.
INSTANTIATE_TEST_SUITE_P(Ticks, SteppedTimerPeriodTest,
                         ::testing::Values(TickCase{10, 1000, 100}, TickCase{10, 9, 0}, TickCase{0, 50, 50},
                                           TickCase{1, 50, 50}, TickCase{25, 100, 4}));

TEST_F(SteppedTimerTest, PeriodicTimerHasNoThreadHandle)
{
    auto timer = makeTimer(10);
    OXF::OMOSThreadHandle handle;
    timer->getThreadHandle(handle);
    EXPECT_FALSE(handle);
    timer->setAffinity(1);
}

TEST_F(SteppedTimerTest, StopsForGoodAtTheFirstTickAfterShuttingDown)
{
    auto timer = makeTimer(10);
    source.advance(50ms);
    ASSERT_EQ(counter.calls.load(), 5);

    OXF::setShuttingDown(true);
    source.advance(10ms);
    // The first tick after the flag is set takes the timer off the source, which is why clearing
    // the flag below does not bring the calls back.
    EXPECT_EQ(source.runningTimers(), 0u);
    OXF::setShuttingDown(false);
    source.advance(100ms);
    EXPECT_EQ(counter.calls.load(), 5);
}

TEST_F(SteppedTimerTest, DeletingTheTimerStopsIt)
{
    auto timer = makeTimer(10);
    source.advance(20ms);
    timer.reset();
    source.advance(100ms);
    EXPECT_EQ(counter.calls.load(), 2);
    EXPECT_EQ(source.runningTimers(), 0u);
}

namespace {

// Counts the calls of a 10 ms timer against the clock; the 50th call holds the tick thread
// for 300 ms, as a loaded machine may.
struct ClockedCounter {
    static constexpr int kStalledCall = 50;
    static constexpr auto kStall = std::chrono::milliseconds(300);

    // Taken before the timer is created, so call n is never due earlier than start + n * 10 ms;
    // call 50, for one, is due no sooner than 500 ms.
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::atomic<int> calls{0};
    std::atomic<int> early{0};  // calls that came before their time
    // Read after the timer is gone.
    std::chrono::steady_clock::time_point stallEnd, caughtUp;

    static void tick(void* raw)
    {
        auto* counter = static_cast<ClockedCounter*>(raw);
        const int n = ++counter->calls;
        const auto now = std::chrono::steady_clock::now();
        if (now < counter->start + n * std::chrono::milliseconds(10)) ++counter->early;
        if (n == kStalledCall) {
            // Holding the tick thread for 300 ms lets 30 periods pass, so calls 51 to 80 fall due
            // meanwhile.
            std::this_thread::sleep_for(kStall);
            counter->stallEnd = std::chrono::steady_clock::now();
        }
        // Call 80 is the last of that backlog. Delivered back to back it comes soon after
        // stallEnd; at one per period it would take another 300 ms, twice the allowed limit.
        if (n == kStalledCall + 30) counter->caughtUp = now;
    }
};

}  // namespace

// Ticks never come before their time, and ticks that came late are caught up at once: two
// hundred calls take two seconds, however the machine is loaded.
TEST_F(RealTimerTest, TenMsTimerGivesAboutTwoHundredCallsInTwoSeconds)
{
    ClockedCounter clocked;
    std::unique_ptr<OXF::OMOSTimer> timer(OXF::getOSFactory()->createTimer(10, ClockedCounter::tick, &clocked));
    ASSERT_TRUE(eventually([&] { return clocked.calls.load() >= 200; }));
    EXPECT_GE(std::chrono::steady_clock::now() - clocked.start, 2s);
    timer.reset();
    EXPECT_EQ(clocked.early.load(), 0);
    // The 30 ticks due during the stall follow it back to back, not one per period.
    EXPECT_LT(clocked.caughtUp - clocked.stallEnd, ClockedCounter::kStall / 2);
}

TEST_F(RealTimerTest, AtMostTheTickInFlightArrivesOnceShuttingDown)
{
    std::unique_ptr<OXF::OMOSTimer> timer(OXF::getOSFactory()->createTimer(10, Counter::tick, &counter));
    ASSERT_TRUE(eventually([&] { return counter.calls.load() >= 3; }));

    OXF::setShuttingDown(true);
    // Set after the global flag: in the other order, regular ticks falling between the two lines
    // would count as late.
    counter.afterShutdown = true;
    std::this_thread::sleep_for(200ms);  // twenty periods
    timer.reset();
    EXPECT_LE(counter.lateCalls.load(), 1) << "only a tick already past its check may land";
}

TEST_F(RealTimerTest, IdleTimerTicksOnItsOwnLowPriorityThreadUntilShuttingDown)
{
    std::unique_ptr<OXF::OMOSTimer> timer(OXF::getOSFactory()->createIdleTimer(Counter::tick, &counter));
    OXF::OMOSThreadHandle handle;
    timer->getThreadHandle(handle);
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle.priority(), -15);
    timer->setAffinity(0x1);
    EXPECT_EQ(handle.affinity(), 0x1u);
    ASSERT_TRUE(eventually([&] { return counter.calls.load() >= 10; }));

    OXF::setShuttingDown(true);
    // The thread must end by itself here, while the timer object still exists.
    EXPECT_TRUE(handle.waitForEnd(10s)) << "the idle thread returns after its next sleep";
    const int atEnd = counter.calls.load();
    timer.reset();
    EXPECT_EQ(counter.calls.load(), atEnd);
}

TEST_F(RealTimerTest, DeletingTheIdleTimerEndsItsThread)
{
    std::unique_ptr<OXF::OMOSTimer> timer(OXF::getOSFactory()->createIdleTimer(Counter::tick, &counter));
    OXF::OMOSThreadHandle handle;
    timer->getThreadHandle(handle);
    ASSERT_TRUE(eventually([&] { return counter.calls.load() >= 1; }));
    timer.reset();
    // The deletion waits for the thread, so it has ended by the time reset returns and the counter
    // can go away after it.
    EXPECT_TRUE(handle.hasEnded()) << "no callback can follow the deletion";
}

namespace {

class TickWakeUpTest : public framework_testing::FrameworkTest {
protected:
    // The state letter of a thread of this process, as the OS shows it.
    static char stateOf(std::uint32_t thread)
    {
        std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/stat");
        std::string stat;
        std::getline(file, stat);
        // The name in parentheses may itself contain spaces or ')', so the search goes from the
        // end; the state follows one space later. In "12 (worker) S" the ')' is at 10 and the
        // letter at 12. A thread that is gone gives '?'.
        const auto end = stat.rfind(')');
        return end == std::string::npos || end + 2 >= stat.size() ? '?' : stat[end + 2];
    }
};

struct Sending {
    framework_testing::Recorder* recorder;
    // Starts true so that the test fails if the callback never runs.
    bool handledDuringCallback = true;
    static void tick(void* raw)
    {
        auto* self = static_cast<Sending*>(raw);
        self->recorder->send(new framework_testing::evCounted(1));
        self->recorder->send(new framework_testing::evCounted(2));
        // Long enough for a worker woken by the sends to handle them, which the next line would
        // then see.
        std::this_thread::sleep_for(50ms);
        self->handledDuringCallback = !self->recorder->values().empty();
    }
};

}  // namespace

// A thread that gets several things from one tick is woken once, after the tick's callback.
TEST_F(TickWakeUpTest, TheThreadsATickSendsToAreWokenOnceItsCallbackHasReturned)
{
    auto& recorder = make<framework_testing::Recorder>(startedThread("worker"));
    ASSERT_TRUE(recorder.flush());
    const std::uint32_t worker = recorder.threadIds().back();
    // If the worker were still busy, it could take the events without being woken, and the test
    // would prove nothing.
    ASSERT_TRUE(eventually([&] { return stateOf(worker) == 'S'; }));  // waiting on its queue

    Sending sending{&recorder};
    std::unique_ptr<OXF::OMOSTimer> timer(OXF::getOSFactory()->createTimer(10, Sending::tick, &sending));
    ticks.advance(10ms);
    timer.reset();
    EXPECT_FALSE(sending.handledDuringCallback);
    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(recorder.values(), (std::vector<int>{1, 2}));
}
