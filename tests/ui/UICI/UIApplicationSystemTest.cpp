// A fake main application with three fake sub-applications (sewing, setup, service) under a UI
// manager, driven by the system manager through every system step while the host window is open
// on SDL's offscreen driver: the steps reach the application in the order of the step table, and
// the machine controller's run-mode changes switch, suspend and resume the sub-applications.
#include "machine/MachineTesting.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/Registry.h"
#include "ui/UICI/IUICMGR.h"
#include "ui/UICI/UICITesting.h"
#include "ui/UUII/CUUIWinThreadHolder.h"
#include "ui/UUII/IUUIWindowManager.h"
#include "ui/UUIWin32/CUUIWin32MGR.h"
#include "ui/UUIWin32/CWinMsgAdapter.h"

using namespace machine_testing;
using uici_testing::CallLog;
using uici_testing::CUIConfirmationTokenPtr;
using uici_testing::FakeSubApp;

namespace {

// Runs a whole system around a logging application and checks the order in which steps and mode
// changes reach it. The UI manager creates the application, which notes each step under "app:" and
// in most cases passes it to the base class; the fake sub-applications write to the same log under
// their own names. The test asks the machine controller for modes and waits for the matching
// entries, which move from the log into seen. After the system has ended, the entries are split by
// prefix and each sequence is compared. Order between different prefixes is not checked.
class StepApp : public UICI::IUIMainApp {
public:
    explicit StepApp(CallLog& log) : IUIMainApp(nullptr), m_log(log) {}

    bool create() override
    {
        note("create");
        sewing = new FakeSubApp(m_log, "sewing", nullptr);
        setup = new FakeSubApp(m_log, "setup", nullptr);
        service = new FakeSubApp(m_log, "service", nullptr);
        // The container creates the things it holds at that moment, so the sub-applications must
        // be added before its create() below.
        for (FakeSubApp* sub : {sewing, setup, service}) getChildren()->addThing(sub);
        return getChildren()->create();
    }
    bool connect() override
    {
        note("connect");
        return IUIMainApp::connect();
    }
    bool loadParameters() override
    {
        note("loadParameters");
        return IUIMainApp::loadParameters();
    }
    bool startOnThread(OXF::OMThread* thread) override
    {
        note("startOnThread");
        // Compares the thread handed in with the window's own thread while the step runs; the test
        // reads the result later from its own thread, hence the atomic.
        onWindowThread = thread == UUII::CUUIWinThread::findInstance();
        return IUIMainApp::startOnThread(thread);
    }
    // The token is dropped on return, so the application itself does not hold up the initialise
    // step. The base is not called.
    void onInitialize(CUIConfirmationTokenPtr) override { note("onInitialize"); }
    void onDeinitialize(CUIConfirmationTokenPtr token) override
    {
        note("onDeinitialize");
        // The token is moved on to the base, so this override keeps no share that could delay the
        // step.
        IUIMainApp::onDeinitialize(std::move(token));
    }
    void onRunModeEntered(std::int32_t runMode, std::int32_t subMode, CUIConfirmationTokenPtr token) override
    {
        note("onRunModeEntered");
        IUIMainApp::onRunModeEntered(runMode, subMode, std::move(token));
    }
    void onPrepareModeChange(CUIConfirmationTokenPtr token) override
    {
        note("onPrepareModeChange");
        IUIMainApp::onPrepareModeChange(std::move(token));
    }
    void start() override
    {
        note("start");
        IUIMainApp::start();
    }
    void onTerminate() override
    {
        note("onTerminate");
        IUIMainApp::onTerminate();
    }
    UICI::IUISubApp* selectSubApp(std::int32_t runMode, std::int32_t) override
    {
        switch (runMode) {
        case 3: return setup;
        case 2: return service;
        // The first mode comes from the machine controller and is not fixed here, so whatever is
        // neither 2 nor 3 goes to sewing.
        default: return sewing;
        }
    }

    FakeSubApp* sewing = nullptr;
    FakeSubApp* setup = nullptr;
    FakeSubApp* service = nullptr;
    std::atomic<bool> onWindowThread{false};

protected:
    void terminateThing() override
    {
        note("terminate");
        IUIMainApp::terminateThing();
    }

private:
    void note(const char* call) { m_log.add(std::string("app:") + call); }
    CallLog& m_log;
};

class SystemFakeUIManager : public UICI::IUICMGR {
public:
    explicit SystemFakeUIManager(CallLog& log) : m_log(log) {}
    std::uint32_t getPriority() const override { return 29; }
    bool isShareable() const override { return true; }
    void doCreateSubSystem() override
    {
        app = new StepApp(m_log);
        app->create();
    }
    // Looks up the current instance because app is never reset, and would still point at the
    // application after its termination has deleted it.
    UICI::IUIMainApp* getMainApp() override { return UICI::IUIMainApp::getInstance(); }
    StepApp* app = nullptr;

private:
    CallLog& m_log;
};

class UIApplicationSystemTest : public MachineSystemTest {
protected:
    void SetUp() override
    {
        MachineSystemTest::SetUp();
        // An empty optional records that the variable was not set, which is different from being
        // set to an empty text.
        if (const char* driver = std::getenv("SDL_VIDEODRIVER")) m_oldDriver = driver;
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        m_oldRegistry = host::currentUserRegistry().file();
        host::setRegistryFile(root / "registry");
        // Installed before the test calls start(), so the holder is in place when the system steps
        // run.
        THMI::IWinThread::setInstance(new UUII::CUUIWinThreadHolder);
    }
    void TearDown() override
    {
        // A test that stops at a failed assertion never reaches its own endSystem(), so the system
        // is ended here before the window thread goes.
        if (!ended()) endSystem();
        if (THMI::IWinThread::findInstance()) THMI::IWinThread::endInstance();
        // Waits until the window thread is really gone; only then are the registry file and the
        // video driver put back, so it never runs with the restored settings.
        EXPECT_TRUE(eventually([] { return UUII::CUUIWinThread::findInstance() == nullptr; }));
        host::setRegistryFile(m_oldRegistry);
        if (m_oldDriver) {
            ::setenv("SDL_VIDEODRIVER", m_oldDriver->c_str(), 1);
        } else {
            ::unsetenv("SDL_VIDEODRIVER");
        }
        MachineSystemTest::TearDown();
    }
    void addManagers() override
    {
        ui = add<SystemFakeUIManager, UICI::IUICMGR>(&UICI::IUICMGR::setThreadOwner, log);
        add<UUIWin32::CUUIWin32MGR, UUII::IUUIMGR>(&UUII::IUUIMGR::setThreadOwner);
    }
    // Interface is named separately because the setter takes the interface pointer, not the
    // concrete manager. Arguments pass as lvalue references, so the manager writes to the
    // fixture's own log and not to a copy.
    template <class Manager, class Interface, class... Args>
    Manager* add(void (*setter)(Interface*), Args&... args)
    {
        auto* manager = new Manager(args...);
        manager->registerWithThreadMgr();
        setter(manager);
        return manager;
    }
    using MachineSystemTest::add;

    // Asks for the mode and waits until the sub-application is told it and the machine
    // controller has announced it (it refuses requests while a change is under way).
    void change(std::int32_t runMode, std::int32_t subMode, const std::string& told)
    {
        tst.run([&] { requests.change.send(runMode, subMode); });
        EXPECT_TRUE(waitFor(told)) << told;
        // Being told the mode is not enough: a next request sent before the controller has
        // announced this one could be refused.
        EXPECT_TRUE(eventually([&] { return currentMode() == std::pair{runMode, subMode}; }));
    }
    // Waits until the entry has been seen the given number of times.
    bool waitFor(const std::string& entry, std::ptrdiff_t times = 1)
    {
        return eventually([&] {
            step(1);
            for (const std::string& e : log.take()) {
                seen.push_back(e);
            }
            // Counts over everything seen since the start of the test, not just since this call.
            // An entry that has occurred before therefore needs a higher number: the second
            // occurrence is awaited with 2.
            return std::count(seen.begin(), seen.end(), entry) >= times;
        });
    }
    // The entries seen so far that begin with the prefix.
    std::vector<std::string> of(const std::string& prefix)
    {
        // Taking empties the log, so the entries go into seen first; that way one prefix can be
        // asked for after another without losing any.
        for (const std::string& e : log.take()) seen.push_back(e);
        std::vector<std::string> out;
        for (const std::string& e : seen) {
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a "begins with" test.
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        }
        return out;
    }

    CallLog log;
    // Filled by both waitFor() and of() and never cleared, so it holds the full history in order.
    std::vector<std::string> seen;
    SystemFakeUIManager* ui = nullptr;
    ModeRequests requests;

private:
    std::optional<std::string> m_oldDriver;
    std::filesystem::path m_oldRegistry;
};

}  // namespace

TEST_F(UIApplicationSystemTest, TheStepsDriveTheApplicationAndItsSubApplicationsWithTheWindowOpen)
{
    start();
    // A pair, not a structured binding: clang 14 cannot capture bindings in a lambda.
    const std::pair<std::int32_t, std::int32_t> firstMode = currentMode();
    const std::int32_t runMode = firstMode.first;
    const std::int32_t subMode = firstMode.second;
    // The sequence needs a first mode that selects sewing. With 2 or 3, service or setup would be
    // active and the wait for the sewing entry would fail.
    ASSERT_NE(runMode, 2);
    ASSERT_NE(runMode, 3);
    // With run mode 0 and sub mode 1, for example, this gives "sewing:onSystemModeChanged 0 1".
    const std::string first = "sewing:onSystemModeChanged " + std::to_string(runMode) + " " + std::to_string(subMode);
    ASSERT_TRUE(waitFor(first)) << traceText();
    ASSERT_TRUE(eventually([&] { return currentMode() == std::pair{runMode, subMode}; }));
    EXPECT_NE(UUIWin32::CWinMsgAdapter::getCurrent(), nullptr) << "the window is open";
    EXPECT_TRUE(ui->app->onWindowThread);

    change(3, 0, "setup:onSystemModeChanged 3 0");
    // Waits for onExitSetup and not for the mode entry, which is already in seen from the first
    // start and would satisfy the wait at once.
    change(runMode, subMode, "sewing:onExitSetup");
    // The resumed sewing application is told its mode once the start step has come through;
    // a request before that could reach it first.
    EXPECT_TRUE(waitFor(first, 2));
    change(2, 1, "service:onSystemModeChanged 2 1");
    endSystem();
    // The answer is not checked here, because the comparison below fails anyway if the entry is
    // missing.
    waitFor("app:onTerminate");

    // The first mode has no prepare entry, since no mode was active before it; each of the three
    // later changes brings prepare, enter and start.
    EXPECT_EQ(of("app:"), (std::vector<std::string>{
                              "app:create", "app:connect", "app:loadParameters", "app:startOnThread", "app:onInitialize",
                              "app:onRunModeEntered", "app:start",                                              // first mode
                              "app:onPrepareModeChange", "app:onRunModeEntered", "app:start",                   // setup
                              "app:onPrepareModeChange", "app:onRunModeEntered", "app:start",                   // back
                              "app:onPrepareModeChange", "app:onRunModeEntered", "app:start",                   // service
                              "app:onDeinitialize", "app:terminate", "app:onTerminate"}));
    // One onInitialize and one onStart for two active periods: coming back from setup resumes
    // sewing. It is deinitialised only by the change to service, and terminated with the
    // application.
    EXPECT_EQ(of("sewing:"), (std::vector<std::string>{"sewing:onInitialize", "sewing:onStart", first, "sewing:prepareModeChange",
                                                       "sewing:onEnterSetup", "sewing:onExitSetup", first,
                                                       "sewing:prepareModeChange", "sewing:onDeinitialize", "sewing:onTerminate"}));
    EXPECT_EQ(of("setup:"), (std::vector<std::string>{"setup:onInitialize", "setup:onStart", "setup:onSystemModeChanged 3 0",
                                                      "setup:prepareModeChange", "setup:onDeinitialize", "setup:onTerminate"}));
    // No prepareModeChange appears, because service is left by the end of the system and not by a
    // mode change.
    EXPECT_EQ(of("service:"), (std::vector<std::string>{"service:onInitialize", "service:onStart", "service:onSystemModeChanged 2 1",
                                                        "service:onDeinitialize", "service:onTerminate"}));
}
