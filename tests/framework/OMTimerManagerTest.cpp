/*
 * Checks when timeouts fire, get cancelled and return to their pool, on a clock that the tests
 * mostly move by hand. The usual course is to schedule through a Recorder, advance the ticks,
 * flush the recorder and only then count. The flush is needed because a due timeout passes through
 * the queue of the recorder's thread and is handled there, not in the tick. The fixtures differ in
 * the length of a tick and in what drives it; the last tests cover simulated time and a manager
 * held across a take-down.
 */
#include "framework/OXF/OMTimerManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "FrameworkTesting.h"
#include "framework/OXF/OMSelfLinkedMemoryAllocator.h"
#include "framework/OXF/OMTimeout.h"

using framework_testing::Recorder;
using testing_support::eventually;

namespace {

class OMTimerManagerTest : public framework_testing::FrameworkTest {
protected:
    static int timeoutsOf(Recorder& recorder)
    {
        const std::vector<int> ids = recorder.ids();
        return static_cast<int>(std::count(ids.begin(), ids.end(), OXF::OMTimeoutEventId));
    }
    static OXF::OMTimerManager& timers() { return *OXF::OMTimerManager::instance(); }
    // Blocks hold as many timeouts as there may be timers (100).
    static std::int32_t timeoutsInUse()
    {
        const OXF::OMSelfLinkedMemoryAllocator& pool = OXF::OMTimeout::pool();
        // With one block and 97 free entries this gives 1 * 100 - 97 = 3. The factor has to match
        // the number of timeouts per block, or the count is wrong.
        return pool.getBlockCount() * 100 - pool.getFreeCount();
    }
};

// Delays round up to whole ticks of 10 ms and take at least one: 11 ms needs 2 ticks, and 0 ms
// still needs 1.
struct FiringCase {
    std::int32_t delayMs;
    int ticksUntilFired;
};

class TimeoutFiringTest : public OMTimerManagerTest, public ::testing::WithParamInterface<FiringCase> {};

// A clock of 2^20 ms per tick reaches the top bit after 2048 ticks.
class WrappingClockTest : public OMTimerManagerTest {
protected:
    static constexpr std::uint32_t bigTick = 1u << 20;
    std::uint32_t tickMs() const override { return bigTick; }
    void TearDown() override
    {
        // Clean-up sleeps one tick; without a timer manager it does not wait 17 minutes.
        OXF::OMTimerManager::destroy();
        OMTimerManagerTest::TearDown();
    }
    void bigTicks(int count) { ticks.advance(std::chrono::milliseconds(std::int64_t{bigTick} * count)); }
};

// The timer manager on a tick timer of its own (no tick-timer factory, which the first
// initialisation of a test program finds installed), which rests between the ticks it asks for.
class OwnTickTest : public OMTimerManagerTest {
protected:
    // A factory offer serves a single initialisation, so the second init runs without one and the
    // manager falls back on its own tick timer. The last assertion guards that premise, on which
    // the callback counts rest.
    void SetUp() override
    {
        OMTimerManagerTest::SetUp();
        // Clean-up sleeps one tick; without a timer manager it does not.
        OXF::OMTimerManager::destroy();
        OXF::cleanup();
        OXF::setShuttingDown(false);
        ASSERT_TRUE(OXF::init(tickMs(), maximumTimers(), true));
        ASSERT_EQ(OXF::getTickTimerFactory(), nullptr);
    }
    // Callbacks of the tick timer while the clock moves on by that many ticks.
    std::size_t callbacksOver(int count)
    {
        const std::size_t before = ticks.callbacks();
        tick(count);
        return ticks.callbacks() - before;
    }
};

class OwnBigTickTest : public OwnTickTest {
protected:
    static constexpr std::uint32_t bigTick = 1u << 20;
    std::uint32_t tickMs() const override { return bigTick; }
    void TearDown() override
    {
        OXF::OMTimerManager::destroy();
        OwnTickTest::TearDown();
    }
    // The product needs 64 bits: 5000 * 2^20 is more than 2^32.
    void bigTicks(std::int64_t count) { ticks.advance(std::chrono::milliseconds(std::int64_t{bigTick} * count)); }
};

}  // namespace

TEST_F(OwnTickTest, TheTickRestsUntilTheEarliestTimeoutWhichFallsDueOnItsTick)
{
    Recorder& recorder = make<Recorder>(startedThread("worker"));
    tick(1);  // the first tick comes before anything was asked for
    ASSERT_NE(recorder.scheduleTimeout(1000, nullptr), nullptr);
    ASSERT_NE(recorder.scheduleTimeout(2500, nullptr), nullptr);

    // The clock stands at 10 ms, so the timeouts fall due at 1010 and 2510. After 99 ticks it
    // reads 1000 and no callback may have run; the hundredth tick brings exactly one. The second
    // timeout is then 1500 ms away: 149 quiet ticks and one that fires.
    EXPECT_EQ(callbacksOver(99), 0u);
    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(timeoutsOf(recorder), 0);
    EXPECT_EQ(callbacksOver(1), 1u);
    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(timeoutsOf(recorder), 1);

    EXPECT_EQ(callbacksOver(149), 0u);
    EXPECT_EQ(callbacksOver(1), 1u);
    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(timeoutsOf(recorder), 2);
    EXPECT_EQ(callbacksOver(1000), 0u) << "nothing pending: no tick at all";
    // The clock counts on while the tick rests: 1 + 100 + 150 + 1000 = 1251 ticks of 10 ms.
    EXPECT_EQ(timers().getNow(), 12510u);
}

TEST_F(OwnTickTest, ATimeoutSetAfterARestCountsItsDelayFromTheClock)
{
    Recorder& recorder = make<Recorder>(startedThread("worker"));
    tick(50);
    EXPECT_EQ(timers().getNow(), 500u);
    ticks.advance(std::chrono::milliseconds(5));  // between two ticks
    // The clock reads 505 here. Two ticks bring it to 525, too early for a delay of 30; the third
    // brings it to 535, by when the timeout must have arrived. A delay counted from a callback
    // before the rest would already have run out.
    ASSERT_NE(recorder.scheduleTimeout(30, nullptr), nullptr);

    tick(2);
    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(timeoutsOf(recorder), 0);
    tick(1);
    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(timeoutsOf(recorder), 1);
}

TEST_F(OwnTickTest, ATimeoutAskedForSoonerWakesTheRestingTickEarlier)
{
    Recorder& recorder = make<Recorder>(startedThread("worker"));
    ASSERT_NE(recorder.scheduleTimeout(500, nullptr), nullptr);
    tick(10);
    // The tick rests until 500 when this timeout is set at 100, due at 120, so the wake-up has to
    // move forward. Afterwards it must go back to 500: 10 + 2 + 37 ticks give 490, and one more
    // fires the first timeout.
    ASSERT_NE(recorder.scheduleTimeout(20, nullptr), nullptr);
    tick(2);
    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(timeoutsOf(recorder), 1);
    tick(37);
    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(timeoutsOf(recorder), 1);
    tick(1);
    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(timeoutsOf(recorder), 2);
}

TEST_F(OwnBigTickTest, WithNothingPendingTheClockPassesTheTopBitAsOftenAsItsTicksDo)
{
    Recorder& recorder = make<Recorder>(startedThread("worker"));
    bigTicks(5000);  // the clock passes 2^31 twice
    // 5000 = 2 * 2048 + 904, so the clock reads 904 big ticks after dropping its top bit twice.
    EXPECT_EQ(timers().getNow(), (5000u % 2048u) * bigTick);
    ASSERT_NE(recorder.scheduleTimeout(static_cast<std::int32_t>(3 * bigTick), nullptr), nullptr);
    bigTicks(2);
    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(timeoutsOf(recorder), 0);
    bigTicks(1);
    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(timeoutsOf(recorder), 1);
}

TEST_P(TimeoutFiringTest, FiresOnceAfterTheTicksItsDelayTakes)
{
    const FiringCase& c = GetParam();
    Recorder& recorder = make<Recorder>(startedThread("worker"));
    ASSERT_NE(recorder.scheduleTimeout(c.delayMs, nullptr), nullptr);

    // For the cases that need one tick this advances by zero ticks, so the check below then shows
    // that scheduling alone delivers nothing.
    tick(c.ticksUntilFired - 1);
    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(timeoutsOf(recorder), 0);
    tick(1);
    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(timeoutsOf(recorder), 1);
    tick(10);
    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(timeoutsOf(recorder), 1);
    EXPECT_EQ(timeoutsInUse(), 0);
}

INSTANTIATE_TEST_SUITE_P(Delays, TimeoutFiringTest,
                         ::testing::Values(FiringCase{0, 1}, FiringCase{10, 1}, FiringCase{11, 2}, FiringCase{30, 3}));

TEST_F(OMTimerManagerTest, ACancelledTimeoutIsNeverDeliveredAndIsDeleted)
{
    Recorder& recorder = make<Recorder>(startedThread("worker"));
    OXF::IOxfTimeout* pending = recorder.scheduleTimeout(30, nullptr);
    // The pointer is passed by reference and comes back null, so the caller keeps no hold on a
    // timeout that is about to be deleted.
    recorder.cancelTimeout(pending);
    EXPECT_EQ(pending, nullptr);

    tick(3);
    ASSERT_TRUE(recorder.flush());

    EXPECT_EQ(timeoutsOf(recorder), 0);
    EXPECT_EQ(timers().getPendingCount(), 0);
    EXPECT_EQ(timeoutsInUse(), 0);
}

TEST_F(OMTimerManagerTest, ATimeoutCancelledAfterItWasQueuedIsDroppedAndDeleted)
{
    // The thread is started only after the cancel. Had it been running, it could have handled the
    // timeout between the tick and the cancel.
    auto* thread = new OXF::OMThread("worker");
    Recorder& recorder = make<Recorder>(thread);
    OXF::IOxfTimeout* fired = recorder.scheduleTimeout(10, nullptr);
    tick(1);  // now in the thread's queue
    recorder.cancelTimeout(fired);

    thread->start();
    ASSERT_TRUE(recorder.flush());

    EXPECT_EQ(timeoutsOf(recorder), 0);
    EXPECT_EQ(timeoutsInUse(), 0);
}

TEST_F(OMTimerManagerTest, WithAllTimeoutsLiveOneMoreIsLostAndDeleted)
{
    Recorder& recorder = make<Recorder>(new OXF::OMThread("worker"));
    for (int i = 0; i < 100; ++i) ASSERT_NE(recorder.scheduleTimeout(1000, nullptr), nullptr);

    testing::internal::CaptureStderr();
    // The 101st timeout yields null and a message that must match exactly. The count staying at
    // 100 shows that the refused one does not occupy a pool entry.
    EXPECT_EQ(recorder.scheduleTimeout(1000, nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not create timeout. It is lost\n");
    EXPECT_EQ(timeoutsInUse(), 100);
}

TEST_F(OMTimerManagerTest, AFullHeapMakesRoomByDeletingCancelledTimeouts)
{
    Recorder& recorder = make<Recorder>(startedThread("worker"));
    std::vector<OXF::IOxfTimeout*> pending;
    // The due times run from 30 to 1020 ms and fill the heap. Cancelling entry 50, due at 530,
    // lets the new timeout in, and the count stays at 100 - 1 + 1 = 100.
    for (int i = 0; i < 100; ++i) pending.push_back(recorder.scheduleTimeout(30 + 10 * i, nullptr));
    recorder.cancelTimeout(pending[50]);

    EXPECT_NE(recorder.scheduleTimeout(10, nullptr), nullptr);
    EXPECT_EQ(timers().getPendingCount(), 100);
    tick(1);
    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(timeoutsOf(recorder), 1);  // the earliest still comes first
}

TEST_F(WrappingClockTest, TimeoutsKeepTheirRemainingTimeWhenTheClockPassesTheTopBit)
{
    Recorder& recorder = make<Recorder>(startedThread("worker"));
    bigTicks(2046);
    ASSERT_EQ(timers().getNow(), 2046u * bigTick);
    // Set at tick 2046, this is due at tick 2049, beyond the top bit. When the clock drops from
    // 2048 to 0, the due time has to drop by 2048 as well, to 1, or the clock would not reach it
    // on the third tick.
    ASSERT_NE(recorder.scheduleTimeout(static_cast<std::int32_t>(3 * bigTick), nullptr), nullptr);

    bigTicks(2);  // the clock reaches 2^31 and drops its top bit
    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(timers().getNow(), 0u);
    EXPECT_EQ(timeoutsOf(recorder), 0);
    bigTicks(1);
    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(timeoutsOf(recorder), 1);
}

TEST_F(OMTimerManagerTest, ATimeoutRefusedByATerminatingObjectIsDeletedOnItsThread)
{
    auto* thread = new OXF::OMThread("worker");
    // Made with plain new because terminating leads to its destruction, which the test awaits
    // through the destroyed count. Deleting it here too would free it twice.
    auto* recorder = new Recorder(thread);
    ASSERT_NE(recorder->scheduleTimeout(10, nullptr), nullptr);
    recorder->terminate();
    tick(1);  // due, but its object refuses it

    thread->start();
    ASSERT_TRUE(eventually([] { return Recorder::destroyed == 1; }));
    EXPECT_EQ(timeoutsInUse(), 0);
}

TEST_F(OMTimerManagerTest, DelaySleepsInFrameworkTime)
{
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        OXF::delay(30);
        woke = true;
    });
    // Without this wait the ticks could pass before the sleeper has set its timer, and its 30 ms
    // would then never run out.
    ASSERT_TRUE(eventually([] { return timers().getPendingCount() == 1; }));
    tick(2);
    EXPECT_FALSE(woke);
    tick(1);
    testing_support::joinWhen(sleeper, [&] { return woke.load(); });
}

class SimulatedTimeTest : public ::testing::Test {
protected:
    // The false asks for simulated time, in which the clock moves by itself; the test therefore
    // never ticks.
    void SetUp() override { ASSERT_TRUE(OXF::init(10, 100, false)); }
    void TearDown() override
    {
        OXF::cleanup();
        OXF::setShuttingDown(false);
    }
};

TEST_F(SimulatedTimeTest, TheClockJumpsToTheNextTimeoutWhileNoThreadIsBusy)
{
    auto* thread = new OXF::OMThread("worker");
    thread->start();
    auto* recorder = new Recorder(thread);
    ASSERT_NE(recorder->scheduleTimeout(60000, nullptr), nullptr);

    ASSERT_TRUE(eventually([&] { return !recorder->ids().empty(); }));
    EXPECT_GE(OXF::OMTimerManager::instance()->getNow(), 60000u);
    // Clean-up comes before the delete so that the worker no longer uses the recorder. The
    // framework is then made again for TearDown to take down.
    OXF::cleanup();
    delete recorder;
    ASSERT_TRUE(OXF::init(10, 100, false));
}

// Threads that got the timer manager from instance() may still use it while the framework
// is taken down and made again (a reactive object being destroyed cancels its timeouts
// there); run under ThreadSanitizer and AddressSanitizer this shows any use of a freed one.
TEST(OMTimerManagerLifetimeTest, AManagerHeldWhileTheFrameworkIsTakenDownStaysUsable)
{
    std::atomic<bool> stop{false};
    std::vector<std::thread> users;
    // Four threads use the manager without pause through 50 rounds of init and cleanup. Each
    // fetches it anew on every pass and checks for null, so a take-down can fall between any two
    // of its calls.
    for (int i = 0; i < 4; ++i) {
        users.emplace_back([&] {
            while (!stop.load()) {
                if (OXF::OMTimerManager* timers = OXF::OMTimerManager::instance()) {
                    timers->cancelTimeoutsOf(nullptr);
                    (void)timers->getNow();
                    (void)timers->getPendingCount();
                }
            }
        });
    }
    for (int cycle = 0; cycle < 50; ++cycle) {
        ASSERT_TRUE(OXF::init(10, 100, false));
        OXF::cleanup();
        OXF::setShuttingDown(false);
    }
    stop = true;
    for (std::thread& user : users) user.join();

    // One held across the take-down refuses new timeouts.
    ASSERT_TRUE(OXF::init(10, 100, false));
    OXF::OMTimerManager* held = OXF::OMTimerManager::instance();
    OXF::cleanup();
    OXF::setShuttingDown(false);
    OXF::IOxfTimeout* timeout = nullptr;
    // The result comes back through the third argument: it has to stay null, with nothing left
    // pending in a manager whose framework is gone.
    held->scheduleFor(nullptr, 10, timeout);
    EXPECT_EQ(timeout, nullptr);
    EXPECT_EQ(held->getPendingCount(), 0);
}
