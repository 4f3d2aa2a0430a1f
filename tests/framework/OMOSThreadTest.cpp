/*
 * Tests the life of a thread object: created but not running, started, suspended, waited for,
 * deleted early, deleted by its own thread, or wrapped around a thread that already exists. Test
 * threads block on event flags held in a shared struct, so the test decides when they may go on or
 * end. Handles are fetched separately from the thread object, because they have to stay usable
 * after it is deleted.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "framework/OXF/NTThread.h"
#include "framework/OXF/OMOSEventFlag.h"
#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMOSThread.h"
#include "framework/OXF/OXF.h"
#include "platform/Thread.h"
#include "support/ThreadTesting.h"

using namespace std::chrono_literals;
using OXF::OMOSEventFlag;
using OXF::OMOSThread;
using OXF::OMOSThreadHandle;

namespace {

// What a test thread does: reports its id and whether it saw itself as current, then waits
// for the test to release it.
struct Probe {
    std::atomic<bool> ran{false};
    std::atomic<OXF::OMOSThreadId> id{0};
    std::atomic<bool> sawItselfCurrent{false};
    // The thread reads this without a lock, so a test that checks sawItselfCurrent must set it
    // before start(). Left null, it makes sawItselfCurrent false.
    OMOSThread* thread = nullptr;
    // The flag keeps a signal until a wait takes it, so a test may release the thread before it
    // reaches the wait.
    std::unique_ptr<OMOSEventFlag> release{OXF::getOSFactory()->createEventFlag()};
    std::unique_ptr<OMOSEventFlag> started{OXF::getOSFactory()->createEventFlag()};

    static void entry(void* raw)
    {
        auto* probe = static_cast<Probe*>(raw);
        probe->id = OXF::getOSFactory()->getCurrentThreadId();
        probe->sawItselfCurrent = probe->thread && probe->thread->isCurrentThread();
        probe->ran = true;
        // Signalled after the fields above are written, so a test that has waited for started can
        // read them.
        probe->started->signal();
        probe->release->wait(OMOSEventFlag::waitForever);
    }
};

}  // namespace

TEST(OMOSThreadTest, CreatedThreadWaitsForStartThenRunsAsItself)
{
    Probe probe;
    // Declared after the probe, so the thread object is destroyed before the data its thread uses.
    std::unique_ptr<OMOSThread> thread(OXF::getOSFactory()->createThread(Probe::entry, &probe, "probeThread", 0));
    probe.thread = thread.get();
    ASSERT_NE(thread->getId(), 0u);
    EXPECT_EQ(testing_support::threadNameOf(thread->getId()), "probeThread");
    EXPECT_EQ(probe.started->wait(30), OMOSEventFlag::waitTimedOut);
    EXPECT_FALSE(probe.ran.load());

    thread->start();
    ASSERT_EQ(probe.started->wait(10000), OMOSEventFlag::waitSignalled);
    EXPECT_EQ(probe.id.load(), thread->getId());
    EXPECT_TRUE(probe.sawItselfCurrent.load());
    EXPECT_FALSE(thread->isCurrentThread());

    OMOSThreadHandle handle;
    EXPECT_EQ(thread->getHandle(handle), thread->getId());
    probe.release->signal();
    EXPECT_TRUE(OXF::getOSFactory()->waitForThreadEnd(handle, 10000));
    EXPECT_FALSE(handle) << "a successful wait closes the handle";
}

TEST(OMOSThreadTest, WaitForThreadEndHonoursItsLimitAndKeepsTheHandleOpen)
{
    Probe probe;
    std::unique_ptr<OMOSThread> thread(OXF::getOSFactory()->createThread(Probe::entry, &probe, "slowThread", 0));
    thread->start();
    OMOSThreadHandle handle;
    thread->getHandle(handle);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(OXF::getOSFactory()->waitForThreadEnd(handle, 300));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 5s);
    EXPECT_TRUE(handle) << "a failed wait leaves the handle open";

    probe.release->signal();
    EXPECT_TRUE(OXF::getOSFactory()->waitForThreadEnd(handle, OXF::OMOSFactory::waitForever));
}

TEST(OMOSThreadTest, WaitForThreadEndOnANullHandleFailsAtOnce)
{
    OMOSThreadHandle none;
    const auto start = std::chrono::steady_clock::now();
    // Even with no time limit, a null handle must fail rather than hang.
    EXPECT_FALSE(OXF::getOSFactory()->waitForThreadEnd(none, OXF::OMOSFactory::waitForever));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(OMOSThreadTest, DeletingAThreadThatNeverStartedEndsItWithoutRunning)
{
    Probe probe;
    std::unique_ptr<OMOSThread> thread(OXF::getOSFactory()->createThread(Probe::entry, &probe, "neverStarted", 0));
    OMOSThreadHandle handle;
    thread->getHandle(handle);
    // The handle had to be taken first: it is what lets the test wait for the thread once the
    // object is gone.
    thread.reset();
    EXPECT_TRUE(OXF::getOSFactory()->waitForThreadEnd(handle, 10000));
    EXPECT_FALSE(probe.ran.load());
}

TEST(OMOSThreadTest, ThreadWithEndOnDestroyClearedMayDeleteItsOwnObject)
{
    struct SelfDeleting {
        OMOSThread* thread = nullptr;
        std::atomic<bool> deleted{false};
        std::unique_ptr<OMOSEventFlag> go{OXF::getOSFactory()->createEventFlag()};
        static void entry(void* raw)
        {
            auto* self = static_cast<SelfDeleting*>(raw);
            self->go->wait(OMOSEventFlag::waitForever);
            OXF::OMOSEndFunction end = nullptr;
            OMOSThreadHandle argument;
            // Fetched before the delete, since the object can no longer be asked afterwards.
            self->thread->getEndFunction(end, argument, true);
            // With this cleared, the destructor does not end the thread that runs it, and the
            // lines after the delete are reached.
            self->thread->setEndOnDestroy(false);
            delete self->thread;
            self->deleted = true;
            end(std::move(argument));
        }
    } state;
    state.thread = OXF::getOSFactory()->createThread(SelfDeleting::entry, &state, "selfDeleting", 0);
    OMOSThreadHandle handle;
    state.thread->getHandle(handle);
    state.thread->start();
    state.go->signal();
    // state lives on this stack frame, so the thread must be done with it before the test returns.
    EXPECT_TRUE(OXF::getOSFactory()->waitForThreadEnd(handle, 10000));
    EXPECT_TRUE(state.deleted.load());
}

TEST(OMOSThreadTest, WrappedThreadStandsForTheCallerAndSurvivesItsDeletion)
{
    // An id of 0 stands for the calling thread; another id, such as 4242 below, is taken as given.
    std::unique_ptr<OMOSThread> wrapped(OXF::getOSFactory()->wrapThread(0));
    EXPECT_EQ(wrapped->getId(), OXF::getOSFactory()->getCurrentThreadId());
    EXPECT_TRUE(wrapped->isCurrentThread());
    EXPECT_TRUE(static_cast<OXF::NTThread*>(wrapped.get())->isWrapped());

    std::unique_ptr<OMOSThread> withId(OXF::getOSFactory()->wrapThread(4242));
    EXPECT_EQ(withId->getId(), 4242u);

    OMOSThreadHandle handle;
    wrapped->getHandle(handle);
    wrapped.reset();
    withId.reset();
    // Deleting a wrapper must leave the thread it stood for running; here that is the thread
    // running the test.
    EXPECT_FALSE(handle.hasEnded());
    EXPECT_EQ(handle, host::ThreadHandle::current());
}

TEST(OMOSThreadTest, PriorityIsRecordedAndAffinityReadsBackUnchanged)
{
    Probe probe;
    std::unique_ptr<OMOSThread> thread(OXF::getOSFactory()->createThread(Probe::entry, &probe, "attributes", 0));
    OMOSThreadHandle handle;
    thread->getHandle(handle);
    thread->setPriority(-2);
    EXPECT_EQ(handle.priority(), -2);

    thread->setAffinity(0x3);
    EXPECT_EQ(thread->getAffinity(), 0x3u);
    // Read twice, because a read that disturbed the mask would show only in the second result.
    EXPECT_EQ(thread->getAffinity(), 0x3u);

    thread->start();
    probe.release->signal();
    EXPECT_TRUE(OXF::getOSFactory()->waitForThreadEnd(handle, 10000));
}

TEST(OMOSThreadTest, SuspendBeforeStartNeedsAMatchingResume)
{
    Probe probe;
    std::unique_ptr<OMOSThread> thread(OXF::getOSFactory()->createThread(Probe::entry, &probe, "suspended", 0));
    thread->suspend();
    thread->start();
    // The suspend adds a hold of its own, so start alone does not let the thread run; resume lifts
    // the other hold.
    EXPECT_EQ(probe.started->wait(30), OMOSEventFlag::waitTimedOut);
    thread->resume();
    EXPECT_EQ(probe.started->wait(10000), OMOSEventFlag::waitSignalled);
    probe.release->signal();
    OMOSThreadHandle handle;
    thread->getHandle(handle);
    EXPECT_TRUE(OXF::getOSFactory()->waitForThreadEnd(handle, 10000));
}

TEST(OMOSFactoryTest, SleepBlocksForAtLeastTheTime)
{
    const auto start = std::chrono::steady_clock::now();
    OXF::getOSFactory()->sleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
    EXPECT_EQ(OXF::getOSFactory(), OXF::getOSFactory());
}
