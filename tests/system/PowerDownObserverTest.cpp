/*
 * Takes a power-down observer from creation through a failing supply to its end, with a fake
 * digital input in place of the hardware. The fixture runs the manager's steps on the manager's
 * own thread: create, initialise, start where a test wants it, prepare-terminate, terminate. An
 * edge on the input queues work for that thread, and settle() waits behind that work, so results
 * are read after it returns. Registered callbacks write into one journal under a shared lock, and
 * the tests compare its order and thread priorities with what they expect.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "emulator/PFE/CPlatformEmulatorMGR.h"
#include "framework/OXF/OMThread.h"
#include "framework/ThreadManagerTesting.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IReservedPoints.h"
#include "io/IOPMgr/CIOPointMGR.h"
#include "support/EmulatedInputs.h"
#include "support/TraceLineCollector.h"
#include "system/PDOI/IPowerDownCB.h"
#include "system/PDOI/IPowerDownObserver.h"
#include "system/PDOKZ2/CPowerDownObserver.h"
#include "system/PDOKZ2/CPowerDownObserverMGR.h"
#include "system/PDOKZ2/TraceChannel.h"
#include "system/SYMI/CConfirmationToken.h"
#include "system/SYMI/IManagerCB.h"

using testing_support::eventually;

namespace {

// The power-down input with answers a test chooses; edge() is the supply failing.
class TestInput : public IOPI::IDigitalInput {
public:
    bool disable() override
    {
        ++disables;
        return disableResult;
    }
    bool enable() override
    {
        ++enables;
        return true;
    }
    bool startup() override
    {
        ++startups;
        return startupResult;
    }
    std::int32_t getRangeMax() override { return 1; }
    std::int32_t getRangeMin() override { return 0; }
    bool getValue(std::int32_t& value) override
    {
        value = 0;
        return true;
    }
    // A refused installation leaves the pointer as it was, so after a failed hook edge() finds
    // nobody to call.
    bool setInterruptCB(IOPI::IInterruptCB* cb) override
    {
        if (installResult) callback = cb;
        return installResult;
    }
    // Clears the pointer only for the callback that is installed; removing another one changes
    // nothing.
    void removeInterruptCB(IOPI::IInterruptCB* cb) override
    {
        if (callback == cb) callback = nullptr;
    }
    // Calls onInterrupt on the thread that raises the edge. The pointer is loaded once, so the one
    // tested is the one called, and without a callback the edge is lost.
    void edge()
    {
        if (IOPI::IInterruptCB* cb = callback.load()) cb->onInterrupt();
    }

    bool startupResult = true;
    bool installResult = true;
    bool disableResult = true;
    // Atomic because the manager's thread counts while the test's thread reads.
    std::atomic<int> startups{0};
    std::atomic<int> enables{0};
    std::atomic<int> disables{0};
    std::atomic<IOPI::IInterruptCB*> callback{nullptr};
};

// Only the power-down call is counted; the other answers are fixed.
class TestWatchDog : public IOPI::IWatchDog {
public:
    bool disable() override { return true; }
    bool enable() override { return true; }
    bool startup() override { return true; }
    bool reserved1() override { return false; }
    bool reserved2() override { return false; }
    void onPowerDown() override { ++powerDowns; }
    std::atomic<int> powerDowns{0};
};

std::int32_t recordedPriority(OXF::OMThread* thread)
{
    OXF::OMOSThreadHandle handle;
    thread->getOSHandle(handle);
    return handle.priority();
}

// The first field is the number the callback registered with, the second the priority its thread
// had when the call was made. The two use different scales: 31 goes with -15 in the table below.
struct Call {
    std::uint32_t priority;
    std::int32_t threadPriority;
};

// A callback on a thread of its own that records its calls in a shared journal.
class Callback : public PDOI::IPowerDownCB {
public:
    // Keeps references to the mutex and the journal, so both must outlive the callback. The thread
    // is started here, so getThread() hands out a started one.
    Callback(std::uint32_t priority, std::mutex& mutex, std::vector<Call>& journal)
        : m_priority(priority), m_mutex(mutex), m_journal(journal), m_thread(new OXF::OMThread("Callback"))
    {
        m_thread->start();
    }
    std::uint32_t getPriority() override { return m_priority; }
    OXF::OMThread* getThread() override { return m_thread; }
    // Reads the priority of the callback's own thread during the call, whichever thread makes it,
    // so the journal shows a change made before the call.
    void onPowerDown() override
    {
        std::lock_guard lock(m_mutex);
        m_journal.push_back(Call{m_priority, recordedPriority(m_thread)});
    }

private:
    std::uint32_t m_priority;
    std::mutex& m_mutex;
    std::vector<Call>& m_journal;
    OXF::OMThread* m_thread;
};

// Atomic counters, since a token may report on the manager's thread while the test polls.
struct StepResult : SYMI::IManagerCB {
    void stepDone() override { ++done; }
    void fatalError() override { ++failed; }
    std::atomic<int> done{0};
    std::atomic<int> failed{0};
};

// The power-down manager on its own worker thread, driven step by step on that thread as its
// runner would, over an I/O-point manager that holds the test input.
class PowerDownObserverTest : public thread_manager_testing::ThreadManagerTest {
protected:
    void SetUp() override
    {
        ThreadManagerTest::SetUp();
        TCSI::setTraceController(&lines);
        createManager();
        // A program run earlier in this process leaves its point manager behind.
        ownsPoints = IOPI::IIOPointMGR::getInstance() == nullptr;
        // Only a point manager created here is destroyed in TearDown; one that was already there
        // stays.
        if (ownsPoints) IOPMgr::CIOPointMGR::create();
        // Must be registered before an observer is constructed, because a missing input is a
        // failed check.
        IOPI::IIOPointMGR::getInstance()->registerIOPoint("diPowerDownDetection", &input);
    }
    void TearDown() override
    {
        // A test that left early, or did not call finish() itself, still has its manager here. It
        // must end before the callbacks it may point to are cleared and before the input is
        // unregistered.
        if (manager) finish();
        callbacks.clear();
        PDOKZ2::traceChannel().resetLevel();
        ThreadManagerTest::TearDown();
        TCSI::setTraceController(nullptr);
        // The input is a fixture member, so the point manager, which may live on, must not keep
        // its address.
        IOPI::IIOPointMGR::getInstance()->unregisterIOPoint("diPowerDownDetection");
        if (ownsPoints) IOPMgr::CIOPointMGR::destroy();
    }

    // Creates the manager and runs its steps up to the initialise step.
    void createAndInitialize()
    {
        manager = std::make_unique<PDOKZ2::CPowerDownObserverMGR>();
        manager->registerWithThreadMgr();
        // Each new manager gets its own runner, so a test that loops does not send steps to the
        // previous manager's thread.
        onManager = &make<thread_manager_testing::OnThread>(manager->getThread());
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(step([&] { manager->doCreateSubSystem(); }));
        ASSERT_TRUE(step([&] { manager->doInitialize(token(initialized)); }));
    }
    // Separate from initialisation so that a test can raise an edge or register callbacks before
    // the start.
    void startObserver() { ASSERT_TRUE(step([&] { manager->doStart(); })); }
    // Prepare-terminate (confirmed once the observer has de-initialised), terminate, delete.
    void finish()
    {
        ASSERT_TRUE(step([&] { manager->doPrepareTerminate(token(prepared)); }));
        // Either outcome ends the wait: 1 + 0 when confirmed, 0 + 1 when failed. The counters must
        // therefore be zero beforehand; a 1 left from an earlier round would satisfy the wait at
        // once or push the sum to 2.
        ASSERT_TRUE(eventually([&] { return prepared.done + prepared.failed == 1; }));
        ASSERT_TRUE(step([&] { manager->doTerminate(); }));
        EXPECT_EQ(manager->getPowerDownObserver(), nullptr);
        // Leaves the pointer null, which keeps TearDown from finishing a second time.
        manager.reset();
    }
    bool step(std::function<void()> action) { return onManager->run(std::move(action)); }
    // Waits until the manager's thread has taken everything queued so far.
    bool settle() { return step([] {}); }
    SYMI::CConfirmationTokenPtr token(StepResult& result) { return new SYMI::CConfirmationToken(&result); }
    // Usable only between the create step and doTerminate, after which the manager returns null.
    PDOI::IPowerDownObserver& observer() { return *manager->getPowerDownObserver(); }
    Callback& callback(std::uint32_t priority)
    {
        // Held by pointer so that a callback keeps its address when the vector grows; the observer
        // and the tests hold on to it.
        callbacks.push_back(std::make_unique<Callback>(priority, journalLock, journal));
        return *callbacks.back();
    }
    // Returns a copy, so a test can compare at leisure without holding the lock.
    std::vector<Call> calls()
    {
        std::lock_guard lock(journalLock);
        return journal;
    }

    testing_support::TraceLineCollector lines;
    bool ownsPoints = false;
    TestInput input;
    std::unique_ptr<PDOKZ2::CPowerDownObserverMGR> manager;
    thread_manager_testing::OnThread* onManager = nullptr;
    StepResult initialized;
    StepResult prepared;
    std::mutex journalLock;
    std::vector<Call> journal;
    // Declared after the lock and the journal and so destroyed before them, as the callbacks refer
    // to both.
    std::vector<std::unique_ptr<Callback>> callbacks;
};

// No start step is run: the hook is already in place after initialisation, and finish() must also
// work on an observer that was never started.
TEST_F(PowerDownObserverTest, TheManagerHooksTheInputInItsInitialiseStep)
{
    createAndInitialize();
    EXPECT_EQ(manager->getName(), "PDO");
    EXPECT_EQ(manager->getPriority(), 0u);
    EXPECT_EQ(initialized.done.load(), 1);
    EXPECT_EQ(input.startups.load(), 1);
    EXPECT_EQ(input.enables.load(), 1);
    EXPECT_NE(input.callback.load(), nullptr);
    finish();
    EXPECT_EQ(input.callback.load(), nullptr);  // no edge reaches a deleted observer
}

// An edge that comes after the de-initialisation queues the observer's own event once more; the
// observer deleted while that event waits takes it out of the queue while it is still whole.
TEST_F(PowerDownObserverTest, AnObserverDeletedWhileItsEdgeWaitsLeavesNothingBehind)
{
    createAndInitialize();
    startObserver();
    // The steps of finish() are written out here because the edge has to fall between the
    // confirmed de-initialisation and the terminate step.
    ASSERT_TRUE(step([&] { manager->doPrepareTerminate(token(prepared)); }));
    ASSERT_TRUE(eventually([&] { return prepared.done.load() == 1; }));
    // On the observer's own thread, so that the edge's event waits behind this step.
    ASSERT_TRUE(step([&] {
        input.edge();
        manager->doTerminate();
    }));
    // Gives the thread a chance to reach a leftover event; a step that completes shows that the
    // queue still works.
    EXPECT_TRUE(settle());
    EXPECT_EQ(input.callback.load(), nullptr);
    // Deleted directly, since finish() would run prepare-terminate and terminate again.
    manager.reset();
}

// The expected thread priorities follow the order of the calls, not the order of registration.
struct PriorityCase {
    const char* what;
    std::vector<std::uint32_t> registered;
    std::vector<std::uint32_t> calledInOrder;
    std::vector<std::int32_t> threadPriorities;
    std::int32_t observerPriority;
};

// In the second case 31, 12, 28 and 22 are called as 12, 22, 28, 31, on threads at 1, 0, -1 and
// -15. The observer's own thread is expected at 2 in the two cases where a callback's thread is
// above 0, and at 1 in the other two, including the one without callbacks.
TEST_F(PowerDownObserverTest, CallbacksRunInAscendingPriorityWithTheirThreadsMappedThroughThePriorityTable)
{
    const std::vector<PriorityCase> cases = {
        {"6, 1, 5", {6, 1, 5}, {1, 5, 6}, {2, 2, 2}, 2},
        {"across the table", {31, 12, 28, 22}, {12, 22, 28, 31}, {1, 0, -1, -15}, 2},
        {"all below normal", {30, 27}, {27, 30}, {-1, -2}, 1},
        {"none", {}, {}, {}, 1},
    };
    // Set to Error because the trace is later compared with exactly one line; TearDown resets the
    // level.
    PDOKZ2::traceChannel().setLevel(TCSI::Level::Error);
    for (const PriorityCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Needs no lock: the previous round's manager is finished, so nobody writes to the
        // journal.
        journal.clear();
        lines.clear();
        prepared.done = 0;
        createAndInitialize();
        for (std::uint32_t priority : c.registered) observer().registerPowerDown(&callback(priority));
        startObserver();
        input.edge();
        ASSERT_TRUE(settle());
        const std::vector<Call> made = calls();
        // Stops the test on a wrong count, because the loop below uses the same index in the
        // expected lists.
        ASSERT_EQ(made.size(), c.calledInOrder.size());
        for (std::size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i].priority, c.calledInOrder[i]);
            EXPECT_EQ(made[i].threadPriority, c.threadPriorities[i]);
        }
        // Read before finish(), while the manager and its thread still exist.
        EXPECT_EQ(recordedPriority(manager->getThread()), c.observerPriority);
        EXPECT_EQ(lines.texts("PDOKZ2"), std::vector<std::string>{"Power Down detected"});
        finish();
    }
}

TEST_F(PowerDownObserverTest, AnEdgeBeforeTheStartIsIgnoredAndASecondEdgeDoesNothing)
{
    createAndInitialize();
    observer().registerPowerDown(&callback(4));
    input.edge();
    // Makes sure the early edge has been dealt with and is not just waiting, before the empty
    // journal is taken as proof.
    ASSERT_TRUE(settle());
    EXPECT_TRUE(calls().empty());

    startObserver();
    input.edge();
    ASSERT_TRUE(settle());
    EXPECT_EQ(calls().size(), 1u);
    // Two more edges with a late registration between them leave the count at 1: neither the old
    // callback nor the new one is called.
    input.edge();
    observer().registerPowerDown(&callback(2));  // too late: dropped
    input.edge();
    ASSERT_TRUE(settle());
    EXPECT_EQ(calls().size(), 1u);
}

// Registrations are counted, not merged: three less one leave two calls for priority 3, and with
// the single callback of priority 1 the journal holds 1, 3, 3. Taking back a callback that was
// never registered leaves the others alone.
TEST_F(PowerDownObserverTest, ACallbackRegisteredTwiceIsCalledTwiceUntilOneRegistrationIsTakenBack)
{
    createAndInitialize();
    Callback& twice = callback(3);
    Callback& once = callback(1);
    observer().registerPowerDown(&twice);
    observer().registerPowerDown(&twice);
    observer().registerPowerDown(&twice);
    observer().registerPowerDown(&once);
    observer().unregisterPowerDown(&twice);
    observer().unregisterPowerDown(&callback(9));  // never registered
    startObserver();
    input.edge();
    ASSERT_TRUE(settle());
    const std::vector<Call> made = calls();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].priority, 1u);
    EXPECT_EQ(made[1].priority, 3u);
    EXPECT_EQ(made[2].priority, 3u);
}

TEST_F(PowerDownObserverTest, PrepareTerminateIsConfirmedFromIdleAndFromPowerDown)
{
    for (bool poweredDown : {false, true}) {
        SCOPED_TRACE(poweredDown ? "power down" : "idle");
        prepared.done = 0;
        prepared.failed = 0;
        createAndInitialize();
        startObserver();
        if (poweredDown) {
            input.edge();
            ASSERT_TRUE(settle());
        }
        // The input lives through both rounds and its counter runs on, so only the difference made
        // by finish() is checked: exactly one disable.
        const int disablesBefore = input.disables.load();
        finish();
        EXPECT_EQ(prepared.done.load(), 1);
        EXPECT_EQ(prepared.failed.load(), 0);
        EXPECT_EQ(input.disables.load(), disablesBefore + 1);
    }
}

TEST_F(PowerDownObserverTest, AnInputThatFailsFailsItsStep)
{
    struct Case {
        const char* what;
        bool startup;
        bool install;
    };
    // One answer is false in each case, so each failure is seen on its own. The initialise step
    // must report it through its token, and the manager must still be able to finish.
    for (const Case& c : {Case{"startup", false, true}, Case{"callback", true, false}}) {
        SCOPED_TRACE(c.what);
        input.startupResult = c.startup;
        input.installResult = c.install;
        // The results belong to the fixture and carry over between rounds, so they are cleared
        // before the next manager reports.
        initialized.done = 0;
        initialized.failed = 0;
        prepared.done = 0;
        const int enablesBefore = input.enables.load();
        createAndInitialize();
        EXPECT_EQ(initialized.failed.load(), 1);
        EXPECT_EQ(input.enables.load(), enablesBefore + 1);  // every call is made all the same
        finish();
    }
    input.startupResult = true;
    input.installResult = true;
    // Now initialisation succeeds and the failure comes at the end: prepare-terminate reports
    // fatalError, finish() sees 0 + 1 and still goes on to terminate.
    input.disableResult = false;
    prepared.done = 0;
    prepared.failed = 0;
    createAndInitialize();
    finish();
    EXPECT_EQ(prepared.failed.load(), 1);
}

TEST_F(PowerDownObserverTest, AWatchDogPointIsToldOfThePowerDownAfterTheCallbacks)
{
    TestWatchDog watchDog;
    // Registered before the observer is created and taken out only after finish(), because the
    // watchdog is a local object. Earlier tests raise edges without this point, so the observer
    // does not depend on it.
    IOPI::IIOPointMGR::getInstance()->registerIOPoint("IO_WatchDog", &watchDog);
    createAndInitialize();
    startObserver();
    input.edge();
    ASSERT_TRUE(settle());
    EXPECT_EQ(watchDog.powerDowns.load(), 1);
    finish();
    IOPI::IIOPointMGR::getInstance()->unregisterIOPoint("IO_WatchDog");
}

TEST_F(PowerDownObserverTest, TheEmulatedInputOfTheEntryDrivesTheObserver)
{
    // The fixture's input gives up its name so that the emulator's input can be found under it.
    IOPI::IIOPointMGR::getInstance()->unregisterIOPoint("diPowerDownDetection");
    PFE::CPlatformEmulatorMGR::create();
    ASSERT_NE(IOPI::IIOPointMGR::getInstance()->getIOPoint("diPowerDownDetection"), nullptr);
    createAndInitialize();
    observer().registerPowerDown(&callback(4));
    startObserver();
    testing_support::setEmulatedInput("PowerDownDetectionInput", 0);  // no change, no edge
    ASSERT_TRUE(settle());
    EXPECT_TRUE(calls().empty());
    // Going from 0 to 1 is the change that counts as the edge; writing 0 above left the value as
    // it was.
    testing_support::setEmulatedInput("PowerDownDetectionInput", 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(calls().size(), 1u);
    finish();
    // Only after finish(), since the observer uses the emulator's input until then.
    PFE::CPlatformEmulatorMGR::destroy();
    EXPECT_FALSE(IOPI::IIOPointMGR::getInstance()->existsIOPoint("diPowerDownDetection"));
    // Put back because TearDown unregisters this name.
    IOPI::IIOPointMGR::getInstance()->registerIOPoint("diPowerDownDetection", &input);
}

using PowerDownObserverDeathTest = PowerDownObserverTest;

TEST_F(PowerDownObserverDeathTest, AMissingInputIsAFailedCheck)
{
    // Threads are already running in this process; in this style the child starts the test program
    // afresh instead of continuing from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    IOPI::IIOPointMGR::getInstance()->unregisterIOPoint("diPowerDownDetection");
    OXF::OMThread* thread = startedThread("PDO");
    // Builds the observer directly on a started thread, without a manager, so the failed check
    // comes from its construction.
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);  // the report goes to the error stream
            PDOKZ2::CPowerDownObserver observer(thread);
        },
        "Assertion failed");
    IOPI::IIOPointMGR::getInstance()->registerIOPoint("diPowerDownDetection", &input);
}

}  // namespace
