// Message timers on the stepped 10 ms tick of the message package's tick-timer factory.
#include "MessagingTesting.h"
#include "framework/OXF/OMTimerManager.h"

using namespace messaging_testing;
using MSGI::CTimerCBMgr;

namespace {

// Drives message timers by stepping a test clock in 10 ms ticks, so that expiries can be counted
// exactly. A test makes probes on worker threads, starts messaging and the timers, then steps the
// clock; an expiry reaches the probe as a message on its thread, so the worker has to be flushed
// before the probe's count is read. All tests share the timer slots of one manager: the free count
// noted in SetUp must be back after the base TearDown, so a leaked slot fails the test that lost
// it.
class CMsgTimerTest : public MessagingTest {
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        freeSlots = CTimerCBMgr::instance().getFreeCount();
    }
    void TearDown() override
    {
        MessagingTest::TearDown();
        // Every timer of the test was freed with its receiver.
        EXPECT_EQ(CTimerCBMgr::instance().getFreeCount(), freeSlots);
    }

    // Steps the clock tick by tick; after each, waits until the thread has handled what it got.
    void stepAndSettle(Worker& worker, int ticks)
    {
        // Flushing once after all the steps would not do: a timer has at most one tick pending, so
        // expiries would merge and the count come out low.
        for (int i = 0; i < ticks; ++i) {
            step();
            worker.flush();
        }
    }

    std::int32_t freeSlots = 0;
};

// A receiver that is nothing but a timer.
class Pulse : public TickProbe {};

}  // namespace

TEST_F(CMsgTimerTest, AHundredMillisecondPeriodicTimerTicksTwentyTimesInTwoSecondsOnItsThread)
{
    Worker b = worker("B");
    auto& probe = makeOn<TickProbe>(b);
    MSGI::IMsgChannel::startMessaging();
    b.run([&] { probe.startPeriodic(100); });
    EXPECT_TRUE(probe.isRunning());

    // Nine ticks are 90 ms, one short of the period; the tenth completes it. With the last 190 the
    // total is 200 ticks, or 2 s.
    stepAndSettle(b, 9);
    EXPECT_EQ(probe.ticks(), 0);
    stepAndSettle(b, 1);
    EXPECT_EQ(probe.ticks(), 1);
    stepAndSettle(b, 190);
    EXPECT_EQ(probe.ticks(), 20);
    for (std::uint32_t id : probe.threadIds()) EXPECT_EQ(id, b.id());
}

TEST_F(CMsgTimerTest, PeriodsAreWholeTicksOfAtLeastOne)
{
    Worker b = worker("B");
    auto& fast = makeOn<TickProbe>(b);
    auto& odd = makeOn<TickProbe>(b);
    MSGI::IMsgChannel::startMessaging();
    b.run([&] {
        fast.startPeriodic(3);  // below one tick: every tick
        odd.startPeriodic(25);  // 2 ticks
    });
    stepAndSettle(b, 10);
    EXPECT_EQ(fast.ticks(), 10);
    // 25 ms is cut down to 2 ticks, so ten ticks give 5 expiries; rounding up to 3 ticks would
    // give only 3.
    EXPECT_EQ(odd.ticks(), 5);
}

TEST_F(CMsgTimerTest, TimersDoNotCountBeforeMessagingHasStarted)
{
    Worker b = worker("B");
    auto& probe = makeOn<TickProbe>(b);
    b.run([&] { probe.startPeriodic(10); });
    stepAndSettle(b, 50);
    EXPECT_EQ(probe.ticks(), 0);

    MSGI::IMsgChannel::startMessaging();
    stepAndSettle(b, 3);
    // The 50 steps before the start are not made up for: 3 ticks, not 53.
    EXPECT_EQ(probe.ticks(), 3);
}

TEST_F(CMsgTimerTest, ASlowHandlerNeverHasMoreThanOnePendingTick)
{
    Worker b = worker("B");
    auto& probe = makeOn<TickProbe>(b);
    MSGI::IMsgChannel::startMessaging();
    const std::uint32_t freeTicks = MSGI::CMsgTimer::getPool().getFreeCount();
    b.run([&] { probe.startPeriodic(10); });

    probe.block();
    // The handler must be inside this first tick before the clock goes on; otherwise this tick
    // would still be the pending one and the later expiries would merge into it.
    step();
    ASSERT_TRUE(probe.waitUntilBlocked());
    // The handler holds the clock for 25 ticks (250 ms): one more tick waits behind it.
    step(25);
    // One message is in the handler and one in the queue; the other 24 expiries took none from the
    // pool.
    EXPECT_EQ(MSGI::CMsgTimer::getPool().getFreeCount(), freeTicks - 2);
    probe.release();
    ASSERT_TRUE(probe.waitForTicks(2));
    b.flush();
    EXPECT_EQ(probe.ticks(), 2);
    EXPECT_EQ(MSGI::CMsgTimer::getPool().getFreeCount(), freeTicks);

    stepAndSettle(b, 4);
    EXPECT_EQ(probe.ticks(), 6);
}

TEST_F(CMsgTimerTest, NoTickArrivesAfterStopNotEvenOneAlreadyQueued)
{
    Worker b = worker("B");
    auto& blocker = makeOn<NumberProbe>(b);
    auto& sender = makeOn<CMsgTSTNumber::CMsgTSTNumberSender>(b);
    auto& probe = makeOn<TickProbe>(b);
    MSGI::IMsgChannel::startMessaging();
    b.run([&] { probe.startPeriodic(10); });

    // Hold the thread, let a tick queue up behind, then stop the timer.
    blocker.block();
    sender.send(std::int32_t(1));
    ASSERT_TRUE(blocker.waitUntilBlocked());
    step();
    probe.stop();
    EXPECT_FALSE(probe.isRunning());
    // Both cases are covered on release: the tick queued before the stop must be discarded, and
    // these five steps must add none.
    step(5);
    blocker.release();
    b.flush();
    EXPECT_EQ(probe.ticks(), 0);
    // Stopping again does nothing; a new start ticks as before.
    probe.stop();
    b.run([&] { probe.startPeriodic(10); });
    stepAndSettle(b, 2);
    EXPECT_EQ(probe.ticks(), 2);
}

TEST_F(CMsgTimerTest, AOneShotTimerIsFreeBeforeItsHandlerRunsAndMayStartItselfAgain)
{
    Worker b = worker("B");
    auto& probe = makeOn<TickProbe>(b);
    MSGI::IMsgChannel::startMessaging();
    std::vector<bool> runningInHandler;
    probe.onTick = [&](TickProbe& self) {
        runningInHandler.push_back(self.isRunning());
        // The count already includes the current tick, so ticks 1 and 2 restart the timer and the
        // third does not. Starting a running timer is a failed check, so this works only because
        // the slot is free by now.
        if (self.ticks() < 3) self.startOnce(30);
    };
    b.run([&] { probe.startOnce(30); });

    stepAndSettle(b, 2);
    EXPECT_EQ(probe.ticks(), 0);
    stepAndSettle(b, 1);
    EXPECT_EQ(probe.ticks(), 1);
    // Three expiries need 9 steps in all; the remaining steps would show an unwanted fourth.
    stepAndSettle(b, 20);
    EXPECT_EQ(probe.ticks(), 3);
    EXPECT_EQ(runningInHandler, (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(probe.isRunning());
}

TEST_F(CMsgTimerTest, DestroyingTheReceiverStopsItsTimer)
{
    Worker b = worker("B");
    auto& probe = makeOn<Pulse>(b);
    MSGI::IMsgChannel::startMessaging();
    b.run([&] { probe.startPeriodic(20); });
    EXPECT_EQ(CTimerCBMgr::instance().getFreeCount(), freeSlots - 1);
    destroyOn(b, probe);
    EXPECT_EQ(CTimerCBMgr::instance().getFreeCount(), freeSlots);
    // A timer still counting would expire here, at 20 ms, into a destroyed receiver.
    stepAndSettle(b, 5);
}

TEST_F(CMsgTimerTest, SetThreadMovesTheTicksToTheWatchedThread)
{
    Worker a = worker("A");
    Worker b = worker("B");
    auto& probe = makeOn<TickProbe>(a);
    probe.setThread(b.thread);
    MSGI::IMsgChannel::startMessaging();
    // Started from A although the ticks go to B: the thread set on the probe decides, not the
    // caller's. Flushing B alone is therefore enough.
    a.run([&] { probe.startPeriodic(50); });
    stepAndSettle(b, 10);
    EXPECT_EQ(probe.ticks(), 2);
    for (std::uint32_t id : probe.threadIds()) EXPECT_EQ(id, b.id());
}

TEST_F(CMsgTimerTest, FrameworkTimeoutsAndMessageTimersRunOnTheSameTick)
{
    Worker b = worker("B");
    auto& probe = makeOn<TickProbe>(b);
    auto& recorder = make<framework_testing::Recorder>(b.thread);
    MSGI::IMsgChannel::startMessaging();
    b.run([&] {
        probe.startPeriodic(30);
        recorder.scheduleTimeout(30, nullptr);
    });
    stepAndSettle(b, 3);
    EXPECT_EQ(probe.ticks(), 1);
    ASSERT_TRUE(recorder.flush());
    // The second id comes from the flush, whose probe event runs through the recorder's queue
    // behind the timeout.
    EXPECT_EQ(recorder.ids(), (std::vector<int>{OXF::OMTimeoutEventId, framework_testing::evProbe::eventId}));
}

TEST_F(CMsgTimerTest, TheTickRestsBetweenExpiriesWhileTheCountFollowsTheClock)
{
    Worker b = worker("B");
    auto& probe = makeOn<TickProbe>(b);
    MSGI::IMsgChannel::startMessaging();
    step();  // the count starts with the first tick after messaging has started
    const std::uint32_t begun = CTimerCBMgr::instance().getTickCount();
    b.run([&] { probe.startPeriodic(100); });

    const std::size_t callbacks = ticks.callbacks();
    stepAndSettle(b, 55);
    // Read halfway between two expiries, when no callback has just brought the count up to date.
    EXPECT_EQ(CTimerCBMgr::instance().getTickCount(), begun + 55);
    stepAndSettle(b, 45);
    EXPECT_EQ(probe.ticks(), 10);
    EXPECT_EQ(ticks.callbacks() - callbacks, 10u) << "one tick per expiry, none in between";
    EXPECT_EQ(CTimerCBMgr::instance().getTickCount(), begun + 100);
}

TEST_F(CMsgTimerTest, ATimerStartedAfterARestCountsFromTheClock)
{
    Worker b = worker("B");
    auto& probe = makeOn<TickProbe>(b);
    MSGI::IMsgChannel::startMessaging();
    step(50);
    ticks.advance(std::chrono::milliseconds(4));  // between two ticks
    b.run([&] { probe.startOnce(30); });
    // The clock rested for 50 ticks with no timer running. Counting from a stale value would make
    // the timer expire within these two steps.
    stepAndSettle(b, 2);
    EXPECT_EQ(probe.ticks(), 0);
    stepAndSettle(b, 1);
    EXPECT_EQ(probe.ticks(), 1);
}

TEST_F(CMsgTimerTest, TimersOfManyPeriodsAndPhasesExpireAtTheCountsTheirPeriodsGive)
{
    struct Plan {
        std::uint32_t periodMs;
        int startAt;  // ticks after the first
        int stopAt;   // 0: runs to the end
    };
    // Thirty timers, every other one stopped on the way, from a fixed pseudo-random sequence.
    std::vector<Plan> plans;
    // The fixed seed gives the same plans on every run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t below) {
        // Unsigned arithmetic wraps by definition; the upper half is used because the low bits of
        // such a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    for (int i = 0; i < 30; ++i) {
        const std::uint32_t period = 10 * (1 + next(30));
        const int start = static_cast<int>(next(20));
        // A stop lies at least one tick after its start, which keeps 0 free as the mark for no
        // stop. The latest is 19 + 1 + 249 = 269, inside the run.
        plans.push_back({period, start, i % 2 == 0 ? 0 : start + 1 + static_cast<int>(next(250))});
    }
    constexpr int kTicks = 300;
    Worker b = worker("B");
    std::vector<TickProbe*> probes;
    std::vector<std::vector<std::uint32_t>> counts(plans.size());
    for (std::size_t i = 0; i < plans.size(); ++i) {
        probes.push_back(&makeOn<TickProbe>(b));
        // The worker appends here while the test thread steps; the flush after each step keeps the
        // count from moving on before it is recorded. The outer vector has its final size already,
        // so the references stay good.
        probes.back()->onTick = [&counts, i](TickProbe&) { counts[i].push_back(CTimerCBMgr::instance().getTickCount()); };
    }
    MSGI::IMsgChannel::startMessaging();
    step();
    const std::uint32_t begun = CTimerCBMgr::instance().getTickCount();
    std::vector<std::vector<std::uint32_t>> expected(plans.size());
    for (int t = 0; t <= kTicks; ++t) {
        // Starts and stops of t are done before its step, while the count stands at begun + t.
        b.run([&] {
            for (std::size_t i = 0; i < plans.size(); ++i) {
                if (plans[i].startAt == t) probes[i]->startPeriodic(plans[i].periodMs);
                if (plans[i].stopAt != 0 && plans[i].stopAt == t) probes[i]->stop();
            }
        });
        stepAndSettle(b, 1);
    }
    for (std::size_t i = 0; i < plans.size(); ++i) {
        // The loop includes t = 300 and so makes 301 steps, hence the + 1.
        const int end = plans[i].stopAt != 0 ? plans[i].stopAt : kTicks + 1;
        const int period = static_cast<int>(plans[i].periodMs / 10);
        // The end is inclusive because the expiry at the stop's count was handled in the step
        // before. With a period of 2 ticks, start 3 and stop 7, ticks come at 5 and 7.
        for (int at = plans[i].startAt + period; at <= end; at += period) {
            expected[i].push_back(begun + static_cast<std::uint32_t>(at));
        }
        EXPECT_EQ(counts[i], expected[i]) << "timer " << i;
    }
}

TEST_F(CMsgTimerTest, StartFailures)
{
    Worker b = worker("B");
    auto& probe = makeOn<TickProbe>(b);
    // The longest period is 65535 ticks.
    b.run([&] {
        // 655359 / 10 is cut down to 65535 ticks and passes; 655360 gives 65536. The stop
        // afterwards matters: a timer left running would make the next start fail for another
        // reason.
        probe.startPeriodic(655359);
        probe.stop();
    });
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            probe.startPeriodic(655360);
        },
        "Assertion failed!.*CTimerCBMgr.cpp");
    // Here the period is fine and the second start fails because the first still runs.
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            probe.startOnce(100);
            probe.startPeriodic(100);
        },
        "Assertion failed!.*CTimerCBMgr.cpp");
}

TEST_F(CMsgTimerTest, TheSixtyFirstTimerIsAFailedCheck)
{
    Worker b = worker("B");
    std::vector<TickProbe*> probes;
    // Making a probe takes no slot, only starting it does, so one more than there are slots can
    // exist.
    for (int i = 0; i < CTimerCBMgr::slotCount + 1; ++i) probes.push_back(&makeOn<TickProbe>(b));
    for (int i = 0; i < CTimerCBMgr::slotCount; ++i) probes[i]->startPeriodic(100);
    EXPECT_EQ(CTimerCBMgr::instance().getFreeCount(), 0);
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            probes.back()->startOnce(100);
        },
        "Assertion failed!.*CTimerCBMgr.cpp");
    // A slot given back serves the next timer.
    probes[0]->stop();
    // The failed start happened in the child process, so this probe is still unstarted here.
    probes.back()->startOnce(100);
    EXPECT_EQ(CTimerCBMgr::instance().getFreeCount(), 0);
}

TEST_F(CMsgTimerTest, TheTickTimerFactoryServesRealTimeOnly)
{
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            MSGI::CMyTimerFactory::instance().createSimulatedTimer([](void*) {}, nullptr);
        },
        "Assertion failed!.*CMyTimerFactory.cpp");
}
