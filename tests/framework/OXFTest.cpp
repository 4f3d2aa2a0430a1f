/*
 * Takes the framework through its life cycle: init with its defaults and tick-timer factories,
 * start with and without a main thread of its own, and cleanup with idle and with stuck threads.
 * The fixture puts a stepped tick source in place before init, so framework time moves only when a
 * test advances it, while the length of a cleanup is measured in real time. It also notes the
 * number of threads at the outset, against which tests check that none is left over.
 */
#include "framework/OXF/OXF.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "FrameworkTesting.h"
#include "framework/OXF/IOxfTickTimerFactory.h"
#include "framework/OXF/OMMainThread.h"
#include "framework/OXF/OMOSTimer.h"
#include "framework/OXF/OMTimerManager.h"
#include "platform/Thread.h"

using framework_testing::evCounted;
using framework_testing::Recorder;
using testing_support::eventually;
using namespace std::chrono_literals;

namespace {

int threadsOfProcess()
{
    // Linux lists one directory entry per thread of the process here, including threads the
    // framework knows nothing about.
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// Runs each test on a stepped tick source and cleans up whatever the test left initialised.
class OXFTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        evCounted::destroyed = 0;
        Recorder::destroyed = 0;
        host::setTickSource(&ticks);
        std::thread([] {}).join();  // a sanitizer's helper thread, if any, starts with the first thread
        baselineThreads = threadsOfProcess();
    }
    void TearDown() override
    {
        // The framework comes down while its tick source is still installed, since its timer
        // depends on it. Tests that cleaned up themselves get here too, so a second cleanup has to
        // be harmless.
        OXF::cleanup();
        host::setTickSource(nullptr);
        OXF::setShuttingDown(false);
    }
    host::SteppedTickSource ticks;
    int baselineThreads = 0;
};

class RecordingFactory : public OXF::IOxfTickTimerFactory {
public:
    OXF::OMOSTimer* createRealTimeTimer(std::uint32_t tickMs, OXF::OMOSTimerCallback callback, void* argument) override
    {
        ++realTimeTimers;
        requestedTick = tickMs;
        // The request is passed on to the ordinary OS timer, so a framework that uses this factory
        // still ticks.
        return OXF::getOSFactory()->createTimer(tickMs, callback, argument);
    }
    OXF::OMOSTimer* createSimulatedTimer(OXF::OMOSTimerCallback, void*) override { return nullptr; }

    int realTimeTimers = 0;
    std::uint32_t requestedTick = 0;
};

// Ends the thread it runs on when it handles an event.
class Ender : public OXF::OMReactive {
public:
    Ender() : OMReactive(nullptr) {}
    // Ending the thread from inside the handler is what lets a start without fork return to its
    // caller.
    int rootTakeEvent() override
    {
        handledOn = OXF::getOSFactory()->getCurrentThreadId();
        getThread()->endThread();
        return eventConsumed;
    }
    OXF::OMOSThreadId handledOn = 0;
};

}  // namespace

TEST_F(OXFTest, ZeroTickAndMaximumMeanAHundredMillisecondTickAndAHundredTimeouts)
{
    ASSERT_TRUE(OXF::init(0, 0, true));
    OXF::OMTimerManager* timers = OXF::OMTimerManager::instance();
    ASSERT_NE(timers, nullptr);
    EXPECT_EQ(timers->getTick(), 100u);
    EXPECT_EQ(timers->getMaximumTimers(), 100);

    ticks.advance(99ms);
    EXPECT_EQ(timers->getNow(), 0u);
    ticks.advance(1ms);
    EXPECT_EQ(timers->getNow(), 100u);
}

TEST_F(OXFTest, ATickTimerFactoryOfferedBeforeInitIsUsedAndOneOfferedAfterIsRefused)
{
    RecordingFactory early;
    RecordingFactory late;
    ASSERT_TRUE(OXF::setTickTimerFactory(&early));
    EXPECT_FALSE(OXF::setTickTimerFactory(&late));  // the first offer wins

    ASSERT_TRUE(OXF::init(10, 100, true));
    EXPECT_EQ(early.realTimeTimers, 1);
    EXPECT_EQ(early.requestedTick, 10u);
    EXPECT_FALSE(OXF::setTickTimerFactory(&late));

    OXF::cleanup();
    // The offer was used up by the first init, so the getter below gives null and the count in the
    // late factory stays 0.
    ASSERT_TRUE(OXF::init(10, 100, true));  // without an offer: the OS timer, and offers refused
    EXPECT_EQ(OXF::getTickTimerFactory(), nullptr);
    EXPECT_FALSE(OXF::setTickTimerFactory(&late));
    EXPECT_EQ(late.realTimeTimers, 0);
}

TEST_F(OXFTest, CleanupLeavesAThreadStuckInAHandlerRunningAfterItsWaitAndItEndsLaterByItself)
{
    ASSERT_TRUE(OXF::init(10, 100, true));
    auto* worker = new OXF::OMThread("stuck");
    worker->start();
    auto recorder = std::make_unique<Recorder>(worker);
    // The handle is fetched before the cleanup so that the OS thread can still be watched and
    // awaited afterwards.
    OXF::OMOSThreadHandle handle;
    worker->getOSHandle(handle);
    recorder->block();
    ASSERT_TRUE(recorder->send(new evCounted(1)));
    ASSERT_TRUE(recorder->waitUntilBlocked());
    // The first event holds the worker in its handler and this one waits behind it. Once released,
    // the worker finishes the first and drops the second: one value recorded, two events
    // destroyed.
    ASSERT_TRUE(recorder->send(new evCounted(2)));

    const auto started = std::chrono::steady_clock::now();
    OXF::cleanup();
    const auto took = std::chrono::steady_clock::now() - started;

    EXPECT_GE(took, 1000ms);
    EXPECT_LT(took, 5000ms);
    EXPECT_FALSE(handle.hasEnded());
    recorder->release();
    ASSERT_TRUE(handle.waitForEnd(10s));
    EXPECT_EQ(recorder->values(), std::vector<int>{1});
    EXPECT_EQ(evCounted::destroyed, 2);  // the one behind the handler was dropped
    // Only now may the recorder go, because until its thread had ended the handler was still
    // running in it.
    recorder.reset();
    EXPECT_TRUE(eventually([&] { return threadsOfProcess() <= baselineThreads; }));
}

TEST_F(OXFTest, StartWithoutForkRunsTheMainLoopOnTheCallingThreadUntilItEnds)
{
    ASSERT_TRUE(OXF::init(10, 100, true));
    auto ender = std::make_unique<Ender>();
    // Sent before the start, since that call does not return until the event has been handled.
    ASSERT_TRUE(ender->send(new evCounted(1)));

    OXF::start(false, 0);

    EXPECT_EQ(ender->handledOn, OXF::getOSFactory()->getCurrentThreadId());
    OXF::cleanup();
}

TEST_F(OXFTest, StartWithForkMovesTheMainThreadWithItsQueueAndCleanupEndsEveryThread)
{
    ASSERT_TRUE(OXF::init(10, 100, true));
    auto onMain = std::make_unique<Recorder>(nullptr);
    ASSERT_TRUE(onMain->send(new evCounted(1)));  // queued before the start
    auto* worker = new OXF::OMThread("worker");
    worker->start();
    auto onWorker = std::make_unique<Recorder>(worker);

    OXF::start(true, 0);
    ASSERT_TRUE(onMain->flush());
    ASSERT_TRUE(onWorker->flush());

    const OXF::OMOSThreadId mainId = onMain->threadIds().front();
    EXPECT_NE(mainId, OXF::getOSFactory()->getCurrentThreadId());
    EXPECT_EQ(testing_support::threadNameOf(mainId), "mainThread");
    EXPECT_EQ(onMain->values(), std::vector<int>{1});

    const auto started = std::chrono::steady_clock::now();
    OXF::cleanup();
    // Idle threads end promptly, so this stays below the 1000 ms that a thread stuck in a handler
    // costs at least.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1000ms);
    onMain.reset();
    onWorker.reset();
    EXPECT_TRUE(eventually([&] { return threadsOfProcess() <= baselineThreads; }));
}

TEST_F(OXFTest, InitAfterCleanupStartsAfresh)
{
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(OXF::init(10, 100, true));
        auto recorder = std::make_unique<Recorder>(nullptr);
        OXF::start(true, 0);
        ASSERT_NE(recorder->scheduleTimeout(10, nullptr), nullptr);
        // One tick makes the timeout due, and the flush waits until it is handled. It must be the
        // first id recorded in every round, with nothing carried over from the round before.
        ticks.advance(10ms);
        ASSERT_TRUE(recorder->flush());
        EXPECT_EQ(recorder->ids().front(), OXF::OMTimeoutEventId);
        OXF::cleanup();
    }
}

TEST_F(OXFTest, HooksHearOfApplicationEventsAndOfPassesThatHandledThem)
{
    // The counters are static because the hook lambdas capture nothing, and they outlive the test
    // should a hook be called late.
    static std::atomic<int> notified{0};
    static std::atomic<int> idle{0};
    ASSERT_TRUE(OXF::init(10, 100, true));
    OXF::setEventNotifyHook([](void*) { ++notified; });
    OXF::setIdleHook([] { ++idle; });
    auto* worker = new OXF::OMThread("worker");
    worker->start();
    auto recorder = std::make_unique<Recorder>(worker);

    ASSERT_TRUE(recorder->send(new evCounted(1)));
    ASSERT_TRUE(recorder->flush());

    EXPECT_EQ(notified, 2);  // the event and the probe
    // The idle hook runs after the pass that handled the events, possibly after flush has
    // returned, hence the wait.
    EXPECT_TRUE(eventually([] { return idle.load() >= 1; }));
    OXF::cleanup();
    EXPECT_EQ(OXF::getEventNotifyHook(), nullptr);
}
