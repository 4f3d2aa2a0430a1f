// The main application's switch between sub-applications: a fake main application with three
// fake sub-applications (sewing, setup, service) driven as the UI manager drives it, the
// setup suspension, the step tokens, the start of every run mode and the language check.
#include "ui/UICI/UICITesting.h"

using namespace uici_testing;
using UICI::IUIReactive;

namespace {

// Drives a main application through run-mode changes and compares the calls its sub-applications
// receive. The fixture builds and initialises one application per test on the UI worker. After
// that, enter() runs the prepare, run-mode and start steps in that order and drains the worker.
// selectSubApp() decides which fake becomes active, and each fake writes to the shared log, which
// the tests take and compare. The last test uses a sub-application with almost no overrides to
// show what the base class does alone.
class FakeMainApp : public UICI::IUIMainApp {
public:
    FakeMainApp(CallLog& log, OXF::OMThread* thread) : IUIMainApp(thread), m_log(log) {}
    // The sub-applications are children, but the main application initialises them by run mode.
    void onInitialize(CUIConfirmationTokenPtr) override {}
    // The sub mode plays no part, so going from 0/1 to 0/158 stays on sewing. A run mode outside
    // the three, such as 7, answers null and leaves no sub-application active.
    UICI::IUISubApp* selectSubApp(std::int32_t runMode, std::int32_t) override
    {
        switch (runMode) {
        case 0: return sewing;
        case 3: return setup;
        case 2: return service;
        default: return nullptr;
        }
    }
    void onLanguageUndefined() override { m_log.add("app:onLanguageUndefined"); }

    FakeSubApp* sewing = nullptr;
    FakeSubApp* setup = nullptr;
    FakeSubApp* service = nullptr;

private:
    CallLog& m_log;
};

class IUIMainAppTest : public UIFrameTest {
protected:
    void SetUp() override
    {
        UIFrameTest::SetUp();
        ui.run([&] {
            app = new FakeMainApp(log, nullptr);
            app->sewing = new FakeSubApp(log, "sewing", nullptr);
            app->setup = new FakeSubApp(log, "setup", nullptr);
            app->service = new FakeSubApp(log, "service", nullptr);
            for (FakeSubApp* sub : {app->sewing, app->setup, app->service}) app->getChildren()->addThing(sub);
            EXPECT_TRUE(app->create());
            EXPECT_TRUE(app->startOnThread(ui.thread));
        });
        ui_testing::StepDone init;
        app->initialize(stepToken(init));
        settle();
        // A fatal failure here skips the test body, but TearDown still runs and deletes whatever
        // was built.
        ASSERT_TRUE(init.done);
        ASSERT_TRUE(app->isIn(IUIReactive::kInitialized));
        // Drops the entries made during set-up, so that a test's first comparison holds only its
        // own calls.
        log.take();
    }
    void TearDown() override
    {
        if (app != nullptr) {
            ui.run([&] {
                // The application goes first: its children are still there when it lets them go.
                std::vector<FakeSubApp*> subs{app->sewing, app->setup, app->service};
                delete app;
                // The pointers were copied before the delete, because app->sewing can't be read
                // once app is gone.
                for (FakeSubApp* sub : subs) delete sub;
            });
        }
        UIFrameTest::TearDown();
    }
    void settle()
    {
        // Work taken in one flush can queue more, such as a confirmation that moves an object to
        // its next state; the further rounds let that run too.
        for (int i = 0; i < 4; ++i) ui.flush();
    }
    // Enter run mode and start, as the system steps do; answers whether the step completed.
    bool enter(std::int32_t runMode, std::int32_t subMode = 0)
    {
        ui_testing::StepDone prepare;
        app->onPrepareModeChange(stepToken(prepare));
        ui_testing::StepDone step;
        app->onRunModeEntered(runMode, subMode, stepToken(step));
        settle();
        // Start comes after the drain because a reactive object that is still initialising
        // discards a start instead of remembering it.
        app->start();
        settle();
        return prepare.done && step.done;
    }

    CallLog log;
    FakeMainApp* app = nullptr;
};

}  // namespace

TEST_F(IUIMainAppTest, RunModesSwitchSubApplicationsAndSetupSetsTheOldOneAside)
{
    struct Case {
        std::int32_t runMode;
        std::vector<std::string> calls;
    };
    // The cases form one sequence, 0, 3, 0, 3, 2, 7, 3, and each starts from the state the one
    // before left behind. Reordering or removing one changes the calls expected of the next.
    const std::vector<Case> cases = {
        {0, {"sewing:onInitialize", "sewing:onStart", "sewing:onSystemModeChanged 0 0"}},
        // Sewing to setup: sewing is set aside, not deinitialised.
        {3,
         {"sewing:prepareModeChange", "sewing:onEnterSetup", "setup:onInitialize", "setup:onStart",
          "setup:onSystemModeChanged 3 0"}},
        // Setup back to sewing: setup goes, sewing resumes without a new initialisation.
        {0,
         {"setup:prepareModeChange", "setup:onDeinitialize", "sewing:onExitSetup", "sewing:onSystemModeChanged 0 0"}},
        {3,
         {"sewing:prepareModeChange", "sewing:onEnterSetup", "setup:onInitialize", "setup:onStart",
          "setup:onSystemModeChanged 3 0"}},
        // Setup to a third sub-application: both the setup and the suspended one go.
        {2,
         {"setup:prepareModeChange", "setup:onDeinitialize", "sewing:onDeinitialize", "service:onInitialize",
          "service:onStart", "service:onSystemModeChanged 2 0"}},
        // Entering setup with no sub-application active suspends nothing.
        {7, {"service:prepareModeChange", "service:onDeinitialize"}},
        {3, {"setup:onInitialize", "setup:onStart", "setup:onSystemModeChanged 3 0"}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(enter(c.runMode)) << "run mode " << c.runMode;
        EXPECT_EQ(log.take(), c.calls) << "run mode " << c.runMode;
    }
    // The last change came from run mode 7, where nothing was active, so nothing is set aside.
    // Sewing was already deinitialised by the earlier change from 3 to 2.
    EXPECT_EQ(app->getSuspendedSubApp(), nullptr);
    EXPECT_TRUE(app->sewing->isIn(IUIReactive::kUninitialized));
    EXPECT_TRUE(app->setup->isIn(IUIReactive::kStarted));
}

TEST_F(IUIMainAppTest, TheSameSubApplicationOnlyTakesTheNewModesAndTheTokenCompletesAtOnce)
{
    ASSERT_TRUE(enter(0, 1));
    log.take();
    ui_testing::StepDone step;
    // Called directly instead of through enter(), so no prepareModeChange entry appears in the
    // log, and the step can be checked before start().
    app->onRunModeEntered(0, 158, stepToken(step));
    settle();
    EXPECT_TRUE(step.done);
    app->start();
    settle();
    EXPECT_EQ(log.take(), (std::vector<std::string>{"sewing:onSystemModeChanged 0 158"}));
    EXPECT_EQ(app->sewing->getSubMode(), 158);
}

TEST_F(IUIMainAppTest, TheRunModeStepWaitsForTheSubApplicationsTokens)
{
    ASSERT_TRUE(enter(0));
    app->sewing->keepTokens = true;
    app->service->keepTokens = true;
    ui_testing::StepDone step;
    app->onRunModeEntered(2, 0, stepToken(step));
    settle();
    ASSERT_FALSE(app->sewing->kept.isNull());
    // Service lets go first, which leaves sewing as the one still holding the step open.
    app->service->release();
    settle();
    EXPECT_FALSE(step.done) << "the old sub-application still deinitialises";
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        app->sewing->release();
    });
    EXPECT_TRUE(testing_support::eventually([&] { return step.done.load(); }));
    // The thread uses the fixture by reference, and destroying a thread that has not been joined
    // would end the program.
    later.join();
    // Prepare mode change goes to the active sub-application, whose token holds the step.
    ui_testing::StepDone prepare;
    app->onPrepareModeChange(stepToken(prepare));
    settle();
    EXPECT_FALSE(prepare.done);
    app->service->release();
    // No drain stands between the release and this check: letting the last token go completes the
    // step within release() itself.
    EXPECT_TRUE(prepare.done);
}

TEST_F(IUIMainAppTest, AnUndefinedLanguageIsReportedOnceInASewingRunMode)
{
    announce(UICI::IUIMainApp::kLanguageParameter, new CVariant("Undefined"));
    ASSERT_TRUE(enter(2));
    // The three entries are service's onInitialize, onStart and onSystemModeChanged; a language
    // report would be a fourth.
    EXPECT_EQ(log.take().size(), 3u) << "run mode 2 does not check";
    ASSERT_TRUE(enter(0));
    ASSERT_TRUE(enter(2));
    // The second entry to mode 0 is the one that must stay silent. The log is not taken in
    // between, so the count below covers all three changes.
    ASSERT_TRUE(enter(0));
    std::vector<std::string> calls = log.take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "app:onLanguageUndefined"), 1);
}

TEST_F(IUIMainAppTest, AChosenLanguageSetsTheCheckWithoutACall)
{
    announce(UICI::IUIMainApp::kLanguageParameter, new CVariant("English"));
    ASSERT_TRUE(enter(0));
    // Announced only after the first sewing entry has done the check, so the later entry to mode 0
    // must not report it.
    announce(UICI::IUIMainApp::kLanguageParameter, new CVariant("UNDEFINED"));
    ASSERT_TRUE(enter(2));
    ASSERT_TRUE(enter(0));
    for (const std::string& call : log.take()) EXPECT_NE(call, "app:onLanguageUndefined");
}

namespace {

class PlainSubApp : public UICI::IUISubApp {
public:
    explicit PlainSubApp(OXF::OMThread* thread) : IUISubApp(thread) {}
    void onInitialize(CUIConfirmationTokenPtr) override {}
    void onDeinitialize(CUIConfirmationTokenPtr) override {}
    void onEnterSetup() override { ++entered; }
    std::string getName() const override { return "UISubAppPlain"; }
    // Raised on the UI worker and read on the test's thread, hence atomic.
    std::atomic<int> entered{0};
};

class IUISubAppTest : public UIFrameTest {};

}  // namespace

TEST_F(IUISubAppTest, TheBaseStartsAtModeZeroPreparesAtOnceAndTakesSetupInAnyState)
{
    PlainSubApp* sub = nullptr;
    ui.run([&] {
        sub = new PlainSubApp(nullptr);
        EXPECT_TRUE(sub->startOnThread(ui.thread));
    });
    EXPECT_EQ(sub->getRunMode(), 0);
    EXPECT_EQ(sub->getSubMode(), 0);
    EXPECT_NE(sub->getParameters(), nullptr);
    ui_testing::StepDone prepare;
    // Checked without a flush, so the base must let the token go before the call returns.
    sub->prepareModeChange(stepToken(prepare));
    EXPECT_TRUE(prepare.done);
    sub->enterSetup();
    ui.flush();
    EXPECT_EQ(sub->entered.load(), 1) << "also while uninitialized";
    EXPECT_TRUE(sub->isIn(IUIReactive::kUninitialized));
    // Terminate is taken here because the object is uninitialized. The framework then deletes it,
    // so sub must not be used afterwards.
    sub->terminate();
    ui.flush();
    ui.flush();
}
