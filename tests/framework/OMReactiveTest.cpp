/*
 * Checks how a reactive object accepts, refuses and handles events, and how it runs completion
 * (null) transitions. CChain is a small hand-written statechart: its states call back into their
 * owner, which performs the transitions by leaving one leaf and entering the next. Some tests call
 * the object directly on the test's thread; others queue events and wait for a worker thread,
 * either by polling an atomic or by flushing a Recorder on the same thread. Threads are often
 * started late on purpose, so that what is queued beforehand can be checked first.
 */
#include "framework/OXF/OMReactive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "FrameworkTesting.h"
#include "framework/OXF/OMState.h"

using framework_testing::evCounted;
using framework_testing::Recorder;
using testing_support::eventually;

namespace {

class OMReactiveTest : public framework_testing::FrameworkTest {};

// Counts without overlap, since each search resumes behind the last match. The part must not be
// empty, or the search would stay at the same place.
int occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// ROOT -> First, whose completion transition leads to Second; First re-enters itself on
// completion instead when told to loop, until an evCounted takes it to Second.
class CChain;

class CChain_ROOT : public OXF::OMComponentState {
public:
    explicit CChain_ROOT(CChain& owner) : owner_(owner) {}
    int enterDefault() override;

private:
    CChain& owner_;
};

class CChain_First : public OXF::OMLeafState {
public:
    CChain_First(CChain& owner, OXF::OMComponentState* root) : OMLeafState(root, root), owner_(owner) {}
    void enterState() override;
    void exitState() override;
    int takeEvent() override;

private:
    CChain& owner_;
};

class CChain_Second : public OXF::OMLeafState {
public:
    CChain_Second(CChain& owner, OXF::OMComponentState* root) : OMLeafState(root, root), owner_(owner) {}
    void enterState() override;

private:
    CChain& owner_;
};

class CChain : public OXF::OMReactive {
public:
    CChain(OXF::OMThread* thread, bool loops) : OMReactive(thread), loops_(loops)
    {
        // The leaves need the root as their parent, and the root's default transition uses first_,
        // so all three states must exist before startBehavior is called.
        root_ = new CChain_ROOT(*this);
        first_ = new CChain_First(*this, root_);
        second_ = new CChain_Second(*this, root_);
        setRootState(root_);
        started = startBehavior();
    }
    ~CChain() override
    {
        delete second_;
        delete first_;
        delete root_;
    }

    bool started = false;
    // Written on the object's thread and read by the test's, hence atomic, like firstEntries
    // below.
    std::atomic<bool> inSecond{false};
    std::atomic<int> firstEntries{0};

private:
    friend class CChain_ROOT;
    friend class CChain_First;
    friend class CChain_Second;

    // Returns 1 for a consumed event. Leaving before entering also keeps the null configuration
    // count level: down by one, then up by one.
    int firstToFirst()
    {
        first_->exitState();
        first_->enterDefault();
        return 1;
    }
    int firstToSecond()
    {
        first_->exitState();
        second_->enterDefault();
        return 1;
    }

    bool loops_;
    CChain_ROOT* root_;
    CChain_First* first_;
    CChain_Second* second_;
};

int CChain_ROOT::enterDefault()
{
    enterState();
    return owner_.first_->enterDefault();
}

void CChain_First::enterState()
{
    // The count tells the framework that an active state has a completion transition to take. Each
    // entry must be matched by the decrement in exitState; Second has no such transition and
    // leaves the count alone, so it is 0 once the chain has arrived there.
    owner_.incNullConfig();
    OMLeafState::enterState();
    ++owner_.firstEntries;
}

void CChain_First::exitState()
{
    owner_.decNullConfig();
    OMLeafState::exitState();
}

int CChain_First::takeEvent()
{
    const OXF::IOxfEvent* event = owner_.getCurrentEvent();
    // The null event stands for completion. A looping chain answers it by re-entering First, which
    // asks for the next null event, and so only an evCounted gets it out.
    if (event->isTypeOf(OXF::OMNullEventId)) return owner_.loops_ ? owner_.firstToFirst() : owner_.firstToSecond();
    if (event->isTypeOf(evCounted::eventId)) return owner_.firstToSecond();
    return OMLeafState::takeEvent();
}

void CChain_Second::enterState()
{
    OMLeafState::enterState();
    owner_.inSecond = true;
}

}  // namespace

TEST_F(OMReactiveTest, AnObjectWithoutStatesConsumesNothing)
{
    OXF::OMReactive& plain = make<OXF::OMReactive>(new OXF::OMThread("unused"));
    evCounted event;
    // The event lives on the stack, so consuming it must not delete it.
    event.setDeleteAfterConsume(false);
    EXPECT_EQ(plain.processEvent(&event), OXF::IOxfReactive::eventNotConsumed);
}

TEST_F(OMReactiveTest, ATerminatingObjectRefusesEverythingButItsTerminationEvent)
{
    auto* thread = new OXF::OMThread("worker");
    auto* recorder = new Recorder(thread);
    recorder->terminate();  // its termination event is accepted and queued
    auto* refused = new evCounted(1);

    EXPECT_FALSE(recorder->send(refused));
    EXPECT_FALSE(recorder->send(nullptr));
    delete refused;  // a refused event stays with its sender

    thread->start();
    ASSERT_TRUE(eventually([] { return Recorder::destroyed == 1; }));
}

TEST_F(OMReactiveTest, CompletionStepsAfterTheDefaultTransitionsRunWhenTheObjectsThreadRuns)
{
    auto* thread = new OXF::OMThread("worker");
    CChain& chain = make<CChain>(thread, false);
    EXPECT_TRUE(chain.started);
    // The thread has not been started, so the chain still waits in First although startBehavior
    // has succeeded.
    EXPECT_FALSE(chain.inSecond);  // not before its start-behaviour event is dispatched

    thread->start();
    ASSERT_TRUE(eventually([&] { return chain.inSecond.load(); }));
    EXPECT_EQ(chain.getNullConfigCount(), 0);
}

TEST_F(OMReactiveTest, AnEndlessCompletionLoopIsCutOnceAndTheNextEventIsHandled)
{
    testing::internal::CaptureStderr();
    OXF::OMThread* thread = startedThread("worker");
    CChain& chain = make<CChain>(thread, true);
    Recorder& witness = make<Recorder>(thread);
    // The witness shares the chain's thread, so its flush comes back only after the start event,
    // and with it the whole loop, has been dealt with.
    ASSERT_TRUE(witness.flush());

    ASSERT_TRUE(chain.send(new evCounted(1)));
    ASSERT_TRUE(eventually([&] { return chain.inSecond.load(); }));
    ASSERT_TRUE(witness.flush());
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(occurrences(errors, "Exception - Infinite Loop of null transitions found\n"), 1);
    // One entry by the default transition and one for each null step until the loop is cut. The
    // evCounted then leads to Second without entering First again.
    EXPECT_EQ(chain.firstEntries, 1 + OXF::OMReactive::maxNullSteps);
}

TEST_F(OMReactiveTest, NullConfigurationCountReportsUnderflowAndOverflowWithoutChangingIt)
{
    OXF::OMReactive& plain = make<OXF::OMReactive>(new OXF::OMThread("unused"));
    testing::internal::CaptureStderr();
    plain.decNullConfig();
    // The count starts at 0 because the underflow left it there, and 65535 increments bring it to
    // its limit; the one after that is reported and changes nothing.
    for (int i = 0; i < 65535; ++i) plain.incNullConfig();
    plain.incNullConfig();
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(errors,
              "underflow in OMReactive less then 0 Null Configs\n"
              "overflow in OMReactive too many active Null Configs\n");
    EXPECT_EQ(plain.getNullConfigCount(), 65535);
}

TEST_F(OMReactiveTest, SynchronousHandlingRunsOnTheCallersThreadAndMarksTheEvent)
{
    auto* thread = new OXF::OMThread("never started");
    Recorder& recorder = make<Recorder>(thread);
    evCounted event(5);
    event.setDeleteAfterConsume(false);

    // The object's thread never runs, so a recorded value can only come from a call made right
    // here.
    recorder.handleEventSynchronously(&event);

    EXPECT_TRUE(event.isSynchronous());
    EXPECT_EQ(recorder.values(), std::vector<int>{5});
    EXPECT_EQ(recorder.threadIds(), std::vector<OXF::OMOSThreadId>{OXF::getOSFactory()->getCurrentThreadId()});
}

TEST_F(OMReactiveTest, AnObjectCreatedWithoutThreadLivesOnTheMainThread)
{
    Recorder& recorder = make<Recorder>(nullptr);
    EXPECT_EQ(recorder.getThread(), OXF::getMainThread());
}
