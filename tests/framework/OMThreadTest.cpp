/*
 * Checks the event loop of a thread: delivery, cancelling, the end of the loop, the deletion of
 * objects and the mutex around a dispatch. Many tests queue events before starting the thread,
 * which fixes what is in the queue when something is cancelled or destroyed. Flushing a Recorder
 * sends a probe behind the events already queued on its thread and waits for it, so earlier events
 * have been dealt with by then. Counters of destroyed events and objects show that each was
 * deleted once or, if its sender keeps it, not at all.
 */
#include "framework/OXF/OMThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "FrameworkTesting.h"
#include "framework/OXF/OMSelfLinkedMemoryAllocator.h"
#include "framework/OXF/OMTimeout.h"
#include "framework/OXF/OMTimerManager.h"
#include "platform/Thread.h"

using framework_testing::evCounted;
using framework_testing::Recorder;

namespace {

class OMThreadTest : public framework_testing::FrameworkTest {};

// A thread whose loop holds its own mutex around each dispatch, as the window thread's does.
class GuardedThread : public OXF::OMThread {
public:
    GuardedThread() : OMThread("guarded")
    {
        // Both are set before the loop can start. The test keeps this thread on its stack, so the
        // loop must not delete it on exit.
        setDispatchGuarded(true);
        setDeleteOnExit(false);
    }
};

// An event of the interface that is none of the framework's own classes; its sender
// keeps it.
class ForeignEvent : public OXF::IOxfEvent {
public:
    // Counts instead of deleting, because the tests create these events on the stack.
    void disposeIfDynamic() override { ++disposals; }
    bool isFrameworkEvent() const override { return false; }
    bool isTypeOf(std::int16_t id) const override { return id == m_id; }
    std::int16_t getId() const override { return m_id; }
    void setId(std::int16_t id) override { m_id = id; }
    std::int32_t getReserved() const override { return 0; }
    void setReserved(std::int32_t) override {}
    bool isSynchronous() const override { return false; }
    void setSynchronous(bool) override {}
    OXF::IOxfReactive* getDestination() const override { return m_destination; }
    void setDestination(OXF::IOxfReactive* destination) override { m_destination = destination; }

    int disposals = 0;

private:
    std::int16_t m_id = 4321;
    OXF::IOxfReactive* m_destination = nullptr;
};

// Taken while the thread object still exists, so that waiting for the end needs only the handle
// and not the object.
OXF::OMOSThreadHandle handleOf(OXF::OMThread& thread)
{
    OXF::OMOSThreadHandle handle;
    thread.getOSHandle(handle);
    return handle;
}

}  // namespace

TEST_F(OMThreadTest, CancelledEventsNeverArriveAndAreDeleted)
{
    auto* thread = new OXF::OMThread("worker");
    Recorder& recorder = make<Recorder>(thread);
    ASSERT_TRUE(recorder.send(new evCounted(1)));
    ASSERT_TRUE(recorder.send(new evCounted(2)));

    // Both events are still queued, since the thread has not been started. Only the probe sent by
    // flush arrives later.
    recorder.cancelEvents();
    thread->start();

    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(recorder.ids(), std::vector<int>{framework_testing::evProbe::eventId});
    EXPECT_EQ(evCounted::destroyed, 2);
}

TEST_F(OMThreadTest, EventsOfAnotherClassOfTheInterfaceAreDispatchedAndCancelledSafely)
{
    auto* thread = new OXF::OMThread("worker");
    Recorder& recorder = make<Recorder>(thread);
    ForeignEvent cancelled, delivered;
    ASSERT_TRUE(recorder.send(&cancelled));
    recorder.cancelEvents();
    ASSERT_TRUE(recorder.send(&delivered));
    thread->start();
    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(recorder.ids(), (std::vector<int>{4321, framework_testing::evProbe::eventId}));
    EXPECT_EQ(cancelled.getId(), 4321);  // left as it was: its sender keeps it
    EXPECT_EQ(cancelled.disposals, 0);
    // Disposed of after its dispatch, unlike the cancelled one, which the queue leaves entirely to
    // its sender.
    EXPECT_EQ(delivered.disposals, 1);
}

TEST_F(OMThreadTest, ACancelledStaticEventKeepsItsIdAndCanBeSentAgain)
{
    auto* thread = new OXF::OMThread("worker");
    Recorder& recorder = make<Recorder>(thread);
    evCounted kept(7);
    kept.setDeleteAfterConsume(false);
    ASSERT_TRUE(recorder.send(&kept));

    recorder.cancelEvents();
    thread->start();
    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(kept.getId(), evCounted::eventId);

    // Sending the same object again works only because cancelling left its id intact; a changed id
    // would not be handled as an evCounted.
    ASSERT_TRUE(recorder.send(&kept));
    ASSERT_TRUE(recorder.flush());
    EXPECT_EQ(recorder.values(), std::vector<int>{7});
    EXPECT_EQ(evCounted::destroyed, 0);
}

TEST_F(OMThreadTest, EndingDropsQueuedApplicationEventsAndStillDispatchesTermination)
{
    auto* thread = new OXF::OMThread("ending");
    Recorder& stays = make<Recorder>(thread);
    auto* goes = new Recorder(thread);
    ASSERT_TRUE(stays.send(new evCounted(1)));
    ASSERT_TRUE(stays.send(new evCounted(2)));
    goes->terminate();
    OXF::OMOSThreadHandle handle = handleOf(*thread);

    // Asked to end before it even starts: the loop still has to go through the queue, dropping
    // events 1 to 3 but dispatching the termination of the other recorder.
    thread->endThread();
    ASSERT_TRUE(stays.send(new evCounted(3)));  // queued after the end: dropped all the same
    thread->start();

    ASSERT_TRUE(handle.waitForEnd(std::chrono::seconds(10)));
    EXPECT_TRUE(stays.ids().empty());
    EXPECT_EQ(evCounted::destroyed, 3);
    EXPECT_EQ(Recorder::destroyed, 1);  // its termination event went round twice, even so
}

TEST_F(OMThreadTest, AHandlerThatAsksToTerminateDeletesItsObjectAfterTheEventsQueuedBefore)
{
    // Static because the destructor of a local class cannot reach the test's ordinary locals, and
    // because the object is gone when the value is read. It stays at -1 until then.
    static std::atomic<int> eventsGoneWhenDeleted{-1};
    struct Dying : Recorder {
        using Recorder::Recorder;
        ~Dying() override { eventsGoneWhenDeleted = evCounted::destroyed.load(); }
    };
    auto* thread = new OXF::OMThread("worker");
    auto* dying = new Dying(thread);
    dying->terminateOn(evCounted::eventId);
    for (int value = 1; value <= 3; ++value) ASSERT_TRUE(dying->send(new evCounted(value)));

    thread->start();

    ASSERT_TRUE(testing_support::eventually([] { return Recorder::destroyed == 1; }));
    // The first was handled, the two behind it dropped and deleted before the object went.
    EXPECT_EQ(eventsGoneWhenDeleted, 3);
}

TEST_F(OMThreadTest, DestroyingAnObjectCancelsItsQueuedEventsAndTimeouts)
{
    const std::int32_t freeTimeouts = OXF::OMTimeout::pool().getFreeCount();
    auto* thread = new OXF::OMThread("worker");
    Recorder& witness = make<Recorder>(thread);
    // The object is built in this buffer so that another one can later be placed at exactly the
    // same address. Both need an explicit destructor call.
    alignas(Recorder) unsigned char place[sizeof(Recorder)];
    auto* doomed = ::new (static_cast<void*>(place)) Recorder(thread);
    evCounted kept(9);
    kept.setDeleteAfterConsume(false);
    // Four things refer to the doomed object when it is destroyed: a dynamic event, a static
    // event, a timeout already queued and one still pending.
    ASSERT_TRUE(doomed->send(new evCounted(1)));
    ASSERT_TRUE(doomed->send(&kept));
    ASSERT_NE(doomed->scheduleTimeout(10, nullptr), nullptr);
    tick(1);  // the timeout is queued now
    ASSERT_NE(doomed->scheduleTimeout(30, nullptr), nullptr);

    doomed->~Recorder();
    // A sentinel where the object was: whatever still arrives for the destroyed object, it
    // records, without a memory checker.
    Recorder* sentinel = ::new (static_cast<void*>(place)) Recorder(thread);
    thread->start();
    ASSERT_TRUE(witness.flush());
    // Time enough for the second timeout to fall due, had it survived.
    tick(3);
    ASSERT_TRUE(witness.flush());
    EXPECT_TRUE(sentinel->ids().empty());
    sentinel->~Recorder();

    EXPECT_EQ(evCounted::destroyed, 1);
    EXPECT_EQ(kept.getId(), evCounted::eventId);
    EXPECT_EQ(OXF::OMTimerManager::instance()->getPendingCount(), 0);
    // The pool has as many free timeouts as at the start, so both were given back.
    EXPECT_EQ(OXF::OMTimeout::pool().getFreeCount(), freeTimeouts);
}

TEST_F(OMThreadTest, AGuardedLoopHoldsItsMutexDuringDispatchAndReleasesItOnEveryWayOut)
{
    GuardedThread thread;
    Recorder& recorder = make<Recorder>(&thread);
    thread.start();

    recorder.block();
    ASSERT_TRUE(recorder.send(new evCounted(1)));
    // From here until release the loop is in the middle of a dispatch and holds the mutex.
    ASSERT_TRUE(recorder.waitUntilBlocked());
    std::atomic<bool> released{false};
    std::atomic<bool> lockedAfterRelease{false};
    std::atomic<bool> trying{false};
    std::thread other([&] {
        trying = true;
        thread.lock();
        lockedAfterRelease = released.load();
        thread.unlock();
    });
    // Makes sure the other thread is under way before released is set. The flag is set before the
    // recorder is let go, so a lock gained only after the dispatch must see it as true.
    ASSERT_TRUE(testing_support::eventually([&] { return trying.load(); }));
    released = true;
    recorder.release();
    other.join();
    EXPECT_TRUE(lockedAfterRelease);

    ASSERT_TRUE(recorder.flush());  // the loop left through "queue empty"
    std::thread idle([&] {
        thread.lock();
        thread.unlock();
    });
    // Returns only if the loop gave the mutex back before waiting for more events.
    idle.join();

    OXF::OMOSThreadHandle handle = handleOf(thread);
    thread.endThread();  // and through the end of the loop
    ASSERT_TRUE(handle.waitForEnd(std::chrono::seconds(10)));
    thread.lock();
    thread.unlock();
}

TEST_F(OMThreadTest, EachObjectIsHandledOnItsOwnThread)
{
    OXF::OMThread* first = startedThread("first");
    OXF::OMThread* second = startedThread("second");
    Recorder& a = make<Recorder>(first);
    Recorder& b = make<Recorder>(second);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(a.send(new evCounted(i)));
        ASSERT_TRUE(b.send(new evCounted(i)));
    }
    ASSERT_TRUE(a.flush());
    ASSERT_TRUE(b.flush());

    // Each recorder notes the thread it was called on. The sends alternate between the two, so an
    // event handled by the wrong loop would show up here.
    for (OXF::OMOSThreadId id : a.threadIds()) EXPECT_EQ(id, first->getOSThreadId());
    for (OXF::OMOSThreadId id : b.threadIds()) EXPECT_EQ(id, second->getOSThreadId());
    EXPECT_EQ(testing_support::threadNameOf(first->getOSThreadId()), "first");
}

TEST_F(OMThreadTest, CancellingWhileOtherThreadsSendLosesNoEventAndDeletesEveryCancelledOne)
{
    // Every tenth event it handles makes the recorder cancel what is queued for it.
    struct Canceller : Recorder {
        using Recorder::Recorder;
        int rootTakeEvent() override
        {
            const int result = Recorder::rootTakeEvent();
            // Runs inside a dispatch on the worker while the senders keep adding events. The base
            // class has already handled the current event, and its result is still what is
            // returned.
            if (++handled % 10 == 0) cancelEvents();
            return result;
        }
        std::atomic<int> handled{0};
    };
    constexpr int perSender = 5000;
    OXF::OMThread* thread = startedThread("worker");
    Canceller& canceller = make<Canceller>(thread);
    Recorder& witness = make<Recorder>(thread);
    std::vector<std::thread> senders;
    for (int s = 0; s < 3; ++s) {
        senders.emplace_back([&] {
            for (int i = 0; i < perSender; ++i) ASSERT_TRUE(canceller.send(new evCounted(i)));
        });
    }
    for (std::thread& sender : senders) sender.join();
    // The probe goes to the witness because the canceller might cancel one of its own. With the
    // senders joined, it is queued behind all 15000 events.
    ASSERT_TRUE(witness.flush());

    EXPECT_EQ(evCounted::destroyed, 3 * perSender);  // handled or cancelled, each deleted once
}

// Events the loop has already taken out of the queue behind the one it dispatches are still
// reached by cancelling, from another thread, and by destroying their object.
TEST_F(OMThreadTest, EventsTakenBehindTheOneInDispatchAreStillCancelled)
{
    for (const bool destroy : {false, true}) {
        // The counter is shared by both rounds and must start from 0 in each.
        evCounted::destroyed = 0;
        auto* thread = new OXF::OMThread("worker");
        Recorder& held = make<Recorder>(thread);
        alignas(Recorder) unsigned char place[sizeof(Recorder)];
        auto* victim = ::new (static_cast<void*>(place)) Recorder(thread);
        evCounted kept(3);
        kept.setDeleteAfterConsume(false);
        // Set before the start, so that the loop stops in event 1 with the other four waiting
        // behind it.
        held.block();
        ASSERT_TRUE(held.send(new evCounted(1)));
        ASSERT_TRUE(victim->send(new evCounted(2)));
        ASSERT_TRUE(victim->send(&kept));
        ASSERT_TRUE(victim->send(new evCounted(4)));
        ASSERT_TRUE(held.send(new evCounted(5)));
        thread->start();
        ASSERT_TRUE(held.waitUntilBlocked());

        if (destroy) {
            victim->~Recorder();
            victim = ::new (static_cast<void*>(place)) Recorder(thread);  // records what still arrives
        } else {
            victim->cancelEvents();
        }
        held.release();
        ASSERT_TRUE(held.flush());
        EXPECT_TRUE(victim->ids().empty()) << "destroyed " << destroy;
        EXPECT_EQ(held.values(), (std::vector<int>{1, 5}));
        EXPECT_EQ(evCounted::destroyed, 4);  // handled or cancelled, each deleted once
        EXPECT_EQ(kept.getId(), evCounted::eventId);
        // Ends whichever object is in the buffer now, the original or the one that replaced it;
        // the buffer itself does not do so.
        victim->~Recorder();
    }
}
