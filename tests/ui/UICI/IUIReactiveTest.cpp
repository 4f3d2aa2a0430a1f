// The thing tree and the reactive UI objects: containers run every child and join the answers,
// tokens released on other threads complete the caller's step only after the last one, failed
// tokens, discarded requests, and bus messages handled only when ready.
#include "ui/UICI/UICITesting.h"

#include "messaging/MSBI/RunModeMessages.h"
#include "ui/UICI/IUIThing.h"

using namespace uici_testing;
using UICI::IUIReactive;

namespace {

class IUIThingTest : public UIFrameTest {};

class IUIReactiveTest : public UIFrameTest {
protected:
    // A started reactive object on the UI worker with two plain children.
    FakeReactive* make(const char* name = "R")
    {
        FakeReactive* object = nullptr;
        ui.run([&] {
            object = new FakeReactive(log, name, ui.thread);
            object->getChildren()->addThing(&first);
            object->getChildren()->addThing(&second);
            EXPECT_TRUE(object->startOnThread(ui.thread));
        });
        return object;
    }
    // Waits until the UI worker has taken everything queued, twice (confirmations queue more).
    void settle()
    {
        ui.flush();
        ui.flush();
    }

    CallLog log;
    FakeThing first{log, "first"};
    FakeThing second{log, "second"};
};

}  // namespace

TEST_F(IUIThingTest, AContainerRunsEveryThingAndJoinsTheAnswers)
{
    struct Case {
        bool firstAnswer, secondAnswer, joined;
    };
    for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        CallLog log;
        FakeThing a(log, "a", c.firstAnswer);
        FakeThing b(log, "b", c.secondAnswer);
        UICI::CUIThingContainer container;
        container.addThing(&a);
        container.addThing(&b);
        EXPECT_EQ(container.create(), c.joined);
        EXPECT_EQ(container.loadParameters(), c.joined);
        EXPECT_EQ(container.connect(), c.joined);
        EXPECT_EQ(log.take(), (std::vector<std::string>{"a:create", "b:create", "a:loadParameters", "b:loadParameters",
                                                         "a:connect", "b:connect"}));
        container.terminate();
        EXPECT_EQ(log.take(), (std::vector<std::string>{"a:terminate", "b:terminate"}));
        // Terminating empties it: a second terminate reaches nobody.
        container.terminate();
        EXPECT_TRUE(log.take().empty());
        EXPECT_TRUE(container.getThings().empty());
    }
    UICI::CUIThingContainer empty;
    EXPECT_TRUE(empty.create());
    ui_testing::StepDone step;
    empty.initialize(stepToken(step));
    EXPECT_TRUE(step.done) << "with no things only the token is released";
}

TEST(IUIThingDeathTest, ANullOrRepeatedThingIsAFailedCheck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CallLog log;
    FakeThing a(log, "a");
    UICI::CUIThingContainer container;
    EXPECT_DEATH(container.addThing(nullptr), "Assertion failed! \\(.*IUIThing.cpp");
    container.addThing(&a);
    EXPECT_DEATH(container.addThing(&a), "Assertion failed! \\(.*IUIThing.cpp");
    container.terminate();
}

TEST_F(IUIReactiveTest, TheStepCompletesOnlyAfterTheLastChildLetsItsTokenGoOnAnotherThread)
{
    FakeReactive* object = make();
    ui_testing::StepDone step;
    object->initialize(stepToken(step));
    settle();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"R:onInitialize", "first:initialize", "second:initialize"}));
    EXPECT_TRUE(object->isIn(IUIReactive::kInitializing));
    EXPECT_EQ(object->getPendingRequest(), UICI::kInitializeRequest);
    first.tokens.clear();
    settle();
    EXPECT_FALSE(step.done);
    EXPECT_TRUE(object->isIn(IUIReactive::kInitializing));
    second.tokens.clear();
    EXPECT_TRUE(step.done);
    settle();
    EXPECT_TRUE(object->isIn(IUIReactive::kInitialized));
    EXPECT_EQ(object->getPendingRequest(), UICI::kNoRequest);

    // Start, deinitialise and terminate: the object ends and the framework deletes it.
    object->start();
    ui_testing::StepDone down;
    object->deinitialize(stepToken(down));
    settle();
    first.tokens.clear();
    second.tokens.clear();
    settle();
    EXPECT_TRUE(down.done);
    EXPECT_TRUE(object->isIn(IUIReactive::kUninitialized));
    object->terminate();
    settle();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"R:onStart", "R:onDeinitialize", "first:deinitialize",
                                                     "second:deinitialize", "R:onTerminate", "first:terminate",
                                                     "second:terminate"}));
}

TEST_F(IUIReactiveTest, AFailedTokenReturnsTheObjectToUninitialized)
{
    FakeReactive* object = make();
    object->keepTokens = true;
    ui_testing::StepDone step;
    object->initialize(stepToken(step));
    settle();
    ASSERT_FALSE(object->kept.isNull());
    object->kept->fail();
    object->release();
    settle();
    // The object's own token failed: it is back in uninitialized; the caller's token only
    // lost a holder (a child's failure does not fail its parent).
    EXPECT_TRUE(object->isIn(IUIReactive::kUninitialized));
    EXPECT_TRUE(step.done);
    object->terminate();
    settle();
}

TEST_F(IUIReactiveTest, RequestsTheStateDoesNotTakeAreDiscardedAndTheirStepsStillComplete)
{
    FakeReactive* object = make();
    object->keepTokens = true;
    ui_testing::StepDone init;
    object->initialize(stepToken(init));
    settle();
    // While initializing: start and terminate are discarded, and so is a deinitialise, whose
    // own confirmation does not move the object on.
    object->start();
    object->terminate();
    ui_testing::StepDone early;
    object->deinitialize(stepToken(early));
    settle();
    EXPECT_TRUE(early.done);
    EXPECT_TRUE(object->isIn(IUIReactive::kInitializing));
    object->release();
    settle();
    EXPECT_TRUE(init.done);
    EXPECT_TRUE(object->isIn(IUIReactive::kInitialized)) << "the discarded start is not remembered";
    object->start();
    object->start();
    settle();
    EXPECT_TRUE(object->isIn(IUIReactive::kStarted));
    // Terminate while ready is discarded: the object lives on.
    object->terminate();
    settle();
    EXPECT_TRUE(object->isIn(IUIReactive::kStarted));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"R:onInitialize", "R:onStart"}));
    destroy(object);
}

TEST_F(IUIReactiveTest, ABusMessageIsHandledOnlyWhileReadyAndNeverLeaks)
{
    FakeReactive* object = make();
    object->keepTokens = true;
    auto* message = new MSBI::CMsgTerminateSystem;
    message->addRef();
    object->dispatchMsg(*message);  // uninitialized
    ui_testing::StepDone init;
    object->initialize(stepToken(init));
    object->dispatchMsg(*message);  // initializing
    settle();
    EXPECT_EQ(message->getRefCount(), 1);
    object->release();
    settle();
    object->dispatchMsg(*message);  // ready
    settle();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"R:onInitialize", "R:bus"}));
    EXPECT_EQ(message->getRefCount(), 1);
    message->release();
    destroy(object);
}
