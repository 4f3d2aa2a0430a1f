// UI confirmation tokens over a system step's token, and the UI manager base with a fake main
// application.
#include <gtest/gtest.h>

#include "framework/FrameworkTesting.h"
#include "ui/UICI/CUIConfirmationToken.h"
#include "ui/UICI/IUICMGR.h"
#include "ui/UICI/IUIConfirmationCB.h"
#include "ui/UITesting.h"

using UICI::CUIConfirmationToken;
using UICI::CUIConfirmationTokenPtr;

namespace {

// Counts both outcomes separately, so a test can tell a token reported twice or both ways from one
// reported once.
struct Callback : UICI::IUIConfirmationCB {
    void onUIConfirmDone() override { ++done; }
    void onUIConfirmFailed() override { ++failed; }
    int done = 0;
    int failed = 0;
};

// Token counts go through the OS layer's locked counters.
class CUIConfirmationTokenTest : public framework_testing::FrameworkTest {};
// The manager registers with the thread manager.
class IUICMGRTest : public thread_manager_testing::ThreadManagerTest {
protected:
    // The thread manager has to exist before a test body constructs its FakeUIManager, so it is
    // created here, after the base has been set up.
    void SetUp() override
    {
        ThreadManagerTest::SetUp();
        createManager();
    }
};

}  // namespace

TEST_F(CUIConfirmationTokenTest, TheSystemStepIsDoneOnlyAfterEveryChildIsReleased)
{
    ui_testing::StepDone step;
    Callback rootCB, firstCB, secondCB;
    CUIConfirmationTokenPtr root(new CUIConfirmationToken(step.token(), &rootCB));
    CUIConfirmationTokenPtr first(new CUIConfirmationToken(root, &firstCB));
    CUIConfirmationTokenPtr second(new CUIConfirmationToken(root, &secondCB));
    // Dropping this pointer does not end the root token, because both children still hold it. Its
    // callback and the system step have to wait for them.
    root = nullptr;
    EXPECT_FALSE(step.done);
    first = nullptr;
    EXPECT_EQ(firstCB.done, 1);
    EXPECT_EQ(rootCB.done, 0);
    EXPECT_FALSE(step.done);
    // The last child goes, and with it the last hold on the root. The completion then runs upwards
    // in one go: second child, root, system step.
    second = nullptr;
    EXPECT_EQ(rootCB.done, 1);
    EXPECT_TRUE(step.done);
    EXPECT_FALSE(step.failed);
}

TEST_F(CUIConfirmationTokenTest, AFailedTokenFailsTheStepAndIsNeverDone)
{
    ui_testing::StepDone step;
    Callback callback, parentCB;
    CUIConfirmationTokenPtr token(new CUIConfirmationToken(step.token(), &callback));
    // A failure is final: the release that follows must not report done as well. Both counters are
    // read only after the release, so the test does not fix at which of the two moments the
    // failure is reported.
    token->fail();
    token = nullptr;
    EXPECT_EQ(callback.failed, 1);
    EXPECT_EQ(callback.done, 0);
    EXPECT_TRUE(step.failed);
    EXPECT_FALSE(step.done);

    // A child's failure does not fail its parent.
    ui_testing::StepDone other;
    CUIConfirmationTokenPtr parent(new CUIConfirmationToken(other.token(), &parentCB));
    // A token may be made without a callback. The parent has one, which shows that the child's
    // failure reaches it as an ordinary release.
    CUIConfirmationTokenPtr child(new CUIConfirmationToken(parent, nullptr));
    child->fail();
    child = nullptr;
    parent = nullptr;
    EXPECT_EQ(parentCB.done, 1);
    EXPECT_TRUE(other.done);
    EXPECT_FALSE(other.failed);
}

namespace {

// Refuses to start unless startAnswer is set, and counts the initialize calls so that a test can
// prove none was made.
struct FakeApp : UICI::IUIMainApp {
    FakeApp() : IUIMainApp(nullptr) {}
    bool startOnThread(OXF::OMThread*) override { return startAnswer; }
    void initialize(CUIConfirmationTokenPtr) override { ++initialized; }
    void onInitialize(CUIConfirmationTokenPtr) override {}
    UICI::IUISubApp* selectSubApp(std::int32_t, std::int32_t) override { return nullptr; }
    bool startAnswer = false;
    int initialized = 0;
};

// Hands out whatever application the test has put in, which is none at first. The manager's steps
// are thus tested without a real user interface.
struct FakeUIManager : UICI::IUICMGR {
    UICI::IUIMainApp* getMainApp() override { return app; }
    void doCreateSubSystem() override {}
    std::string getName() const override { return "UIC"; }
    std::uint32_t getPriority() const override { return 29; }
    UICI::IUIMainApp* app = nullptr;
};

}  // namespace

TEST_F(IUICMGRTest, WithoutAnApplicationOrAWindowThreadTheStepsFail)
{
    FakeUIManager manager;
    EXPECT_FALSE(manager.doReadConfiguration());
    EXPECT_FALSE(manager.doResolveRelations());
    ui_testing::StepDone step;
    // Steps without a return value report through their token, so the failure shows in the step
    // object instead of as false.
    manager.doPrepareTerminate(step.token());
    EXPECT_TRUE(step.failed);

    FakeApp app;
    // With an application present the configuration step passes, so the failed initialisation
    // below cannot be blamed on a missing one.
    manager.app = &app;
    EXPECT_TRUE(manager.doReadConfiguration());
    // No display host registered: no window thread, the application is neither started nor
    // initialised.
    ui_testing::StepDone init;
    manager.doInitialize(init.token());
    EXPECT_TRUE(init.failed);
    EXPECT_EQ(app.initialized, 0);
}
