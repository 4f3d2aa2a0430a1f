// The real main application under its UI manager, driven by the system manager and the machine
// controller while the host window is open on SDL's offscreen driver: start-up reaches the
// stitch-regulation mode with the welcome status going 1 then 3, the loaded pictures released
// once and the stitch-regulation page built once; a welcome text stays until the machine's own
// wait runs out, with no request for the initial mode; run-mode requests switch, suspend and
// resume the three real sub-applications, counted in the trace of "UICW6".
#include "machine/MachineTesting.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "interfaces/USSI/ShaftSecurityMessages.h"
#include "messaging/MSBI/CMsgHandler.h"
#include "messaging/MSBI/RunModeMessages.h"
#include "platform/Registry.h"
#include "ui/UICI/IUICMGR.h"
#include "ui/UICI/TraceChannel.h"
#include "ui/UICSew/CUICSewControl.h"
#include "ui/UICSew/CUICSewStitchSnapshot.h"
#include "ui/UICStp/CUICStpApp.h"
#include "ui/UICZorva/CUICZorvaMGR.h"
#include "ui/UICZorva/CUIMainApp.h"
#include "ui/UICZorva/CVX2Fonts.h"
#include "ui/UICZorva/TraceChannel.h"
#include "ui/UUII/CUUIWinThread.h"
#include "ui/UUII/CUUIWinThreadHolder.h"
#include "ui/UUIWin32/CUUIWin32MGR.h"

using namespace machine_testing;

namespace {

// What the sub-applications and the application trace about themselves.
struct Counts {
    int kmtInit, kmtDeinit, kmtEnterSetup, kmtExitSetup, setupInit, setupDeinit, serviceInit, serviceDeinit;
    int serviceEnterSetup = 0, servicePages = 0, calibrations = 0;
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << "kmt " << c.kmtInit << "/" << c.kmtDeinit << " setup-over " << c.kmtEnterSetup << "/" << c.kmtExitSetup
               << " setup " << c.setupInit << "/" << c.setupDeinit << " service " << c.serviceInit << "/" << c.serviceDeinit
               << " setup-over-service " << c.serviceEnterSetup << " service pages " << c.servicePages << " calibrations "
               << c.calibrations;
}

// Counts the requests for the initial mode on the bus.
class InitialModeCounter : public MSBI::CMsgHandler {
public:
    InitialModeCounter() { setAccepting(MSBI::kMsgEnterInitialMode, true); }
    ~InitialModeCounter() override { unsubscribe(); }
    std::string getName() const override { return "TEST"; }
    void onMsgEnterInitialMode(const MSBI::CMsgEnterInitialMode&) override { ++requests; }
    std::atomic<int> requests{0};
};

class MainApplicationSystemTest : public MachineSystemTest {
protected:
    void SetUp() override
    {
        MachineSystemTest::SetUp();
        UICZorva::traceChannel().setLevel(TCSI::Level::Info);
        UICI::traceChannel().setLevel(TCSI::Level::Info);
        UICZorva::CVX2Fonts::resetSlots();
        if (const char* driver = std::getenv("SDL_VIDEODRIVER")) m_oldDriver = driver;
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        m_oldRegistry = host::currentUserRegistry().file();
        host::setRegistryFile(root / "registry");
        THMI::IWinThread::setInstance(new UUII::CUUIWinThreadHolder);
    }
    void TearDown() override
    {
        if (!ended()) endSystem();
        if (THMI::IWinThread::findInstance()) THMI::IWinThread::endInstance();
        EXPECT_TRUE(eventually([] { return UUII::CUUIWinThread::findInstance() == nullptr; }));
        host::setRegistryFile(m_oldRegistry);
        if (m_oldDriver) {
            ::setenv("SDL_VIDEODRIVER", m_oldDriver->c_str(), 1);
        } else {
            ::unsetenv("SDL_VIDEODRIVER");
        }
        UICZorva::CVX2Fonts::resetSlots();
        // The stitch-regulator sub-application set the sewing pictures' layout and colours.
        UICSew::CUICSewControl::resetLayout();
        UICSew::CUICSewStitchSnapshot::resetColors();
        UICZorva::traceChannel().resetLevel();
        MachineSystemTest::TearDown();
    }
    void addManagers() override
    {
        ui = add<UICZorva::CUICZorvaMGR, UICI::IUICMGR>(&UICI::IUICMGR::setThreadOwner);
        add<UUIWin32::CUUIWin32MGR, UUII::IUUIMGR>(&UUII::IUUIMGR::setThreadOwner);
    }
    using MachineSystemTest::add;

    int count(const std::string& line) { return countLines("UICW6", line); }
    Counts counts()
    {
        return {count("CUISubAppKMT: initialise"),    count("CUISubAppKMT: deinitialise"),
                count("CUISubAppKMT: enter setup"),   count("CUISubAppKMT: exit setup"),
                count("CUISubAppSetup: initialise"),  count("CUISubAppSetup: deinitialise"),
                count("CUISubAppService: initialise"), count("CUISubAppService: deinitialise"),
                count("CUISubAppService: enter setup"), count("CUIWinService: screen built"),
                countLines("UICW6", "CUIActionCalibrateTouch: calibration asked for (run mode 5)")};
    }
    // Starts the system (the first mode is sewing) and attaches the sensor presser foot, which
    // takes the machine into stitch-regulated sewing (6, 6).
    void startWithSensorFoot()
    {
        start();
        ASSERT_TRUE(eventually([&] {
            step(1);
            return currentMode() == std::pair{0, 0} && count("Loaded pictures released") == 1;
        })) << traceText();
        tst.run([&] {
            requests.parameters.send(
                MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(MAC::CModeController::kPresserFootInstalled, new PARI::CVariant(true))));
        });
        ASSERT_TRUE(eventually([&] {
            step(1);
            return currentMode() == std::pair{6, 6};
        })) << traceText();
    }
    // Asks the machine for the mode and waits until it is announced and the counts are as
    // given (the time moves on meanwhile).
    bool reach(std::int32_t runMode, std::int32_t subMode, const Counts& expected)
    {
        tst.run([&] { requests.change.send(runMode, subMode); });
        return eventually([&] {
            step(1);
            return currentMode() == std::pair{runMode, subMode} && counts() == expected;
        });
    }

    UICZorva::CUICZorvaMGR* ui = nullptr;  // deleted by its runner at the end
    ModeRequests requests;

private:
    std::optional<std::string> m_oldDriver;
    std::filesystem::path m_oldRegistry;
};

}  // namespace

TEST_F(MainApplicationSystemTest, StartUpShowsTheWelcomeThenTheStitchRegulationPageOnce)
{
    ASSERT_NO_FATAL_FAILURE(startWithSensorFoot());
    EXPECT_NE(ui->getMainApp(), nullptr);
    std::vector<std::string> welcome;
    for (const std::string& line : lines.texts("UICW6")) {
        if (line.rfind("Welcome status ", 0) == 0) welcome.push_back(line);
    }
    EXPECT_EQ(welcome, (std::vector<std::string>{"Welcome status 1", "Welcome status 1", "Welcome status 3"})) << traceText();
    EXPECT_EQ(count("Loaded pictures released"), 1);
    EXPECT_EQ(counts(), (Counts{1, 0, 0, 0, 0, 0, 0, 0}));

    // A second start (after a mode change and back) neither touches the welcome nor the pictures.
    ASSERT_TRUE(reach(3, 0, {1, 0, 1, 0, 1, 0, 0, 0})) << counts() << traceText();
    ASSERT_TRUE(reach(6, 6, {1, 0, 1, 1, 1, 1, 0, 0})) << counts() << traceText();
    EXPECT_EQ(count("Loaded pictures released"), 1);
    EXPECT_EQ(count("Welcome status 3"), 1);
    EXPECT_EQ(count("CUIWinKMT: screen built"), 1);
    endSystem();
    EXPECT_FALSE(hasLine("SYM", "!!!!!")) << traceText();
}

TEST_F(MainApplicationSystemTest, AWelcomeTextStaysUntilTheMachineGoesOnByItself)
{
    // The machine's settings carry a welcome text: the display shows it and waits for no touch.
    const std::filesystem::path settings = root / "MAC1.xml";
    std::ifstream in(settings, std::ios::binary);
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string welcome = "<ID>259 </ID>";
    ASSERT_NE(xml.find(welcome), std::string::npos);
    xml.insert(xml.find(welcome) + welcome.size(), "\n<Def>Hello</Def>");
    testing_support::writeFile(settings, xml);

    runClockToFirstMode = false;
    start(true, false);
    ASSERT_TRUE(eventually([&] { return bus->getMsgBus() != nullptr; }));
    InitialModeCounter* counter = nullptr;
    tst.run([&] {
        counter = new InitialModeCounter;
        counter->subscribe(5);
    });
    ASSERT_TRUE(eventually([&] {
        step(1);
        return hasLine("MAC", "Welcome screen for 800 ms");
    })) << traceText();
    // The machine's wait runs out after 80 ticks of 10 ms: the time stands between them.
    int ticks = 0;
    ASSERT_TRUE(eventually([&] {
        step(1);
        ++ticks;
        return currentMode() == std::pair{0, 0};
    })) << traceText();
    EXPECT_GE(ticks, 79);
    EXPECT_EQ(count("Welcome status 1"), 2) << "the text was shown";
    EXPECT_TRUE(eventually([&] { return count("Welcome status 3") == 1; })) << traceText();
    EXPECT_EQ(counter->requests.load(), 0);
    endSystem();
    tst.run([&] { delete counter; });
    EXPECT_FALSE(hasLine("SYM", "!!!!!")) << traceText();
}

TEST_F(MainApplicationSystemTest, RunModesSwitchSuspendAndResumeTheRealSubApplications)
{
    const bool recursive = std::exchange(UICStp::setupInitialised, false);
    // Without the sensor foot the first mode is sewing (0, 0).
    start();
    ASSERT_TRUE(eventually([&] {
        step(1);
        return currentMode() == std::pair{0, 0} && counts() == Counts{1, 0, 0, 0, 0, 0, 0, 0};
    })) << counts() << traceText();

    struct Row {
        const char* what;
        std::int32_t runMode, subMode;
        Counts after;
    };
    const Row rows[] = {
        {"service mode with a sewing sub-mode keeps sewing", 2, 50, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"sewing", 0, 0, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"setup over sewing", 3, 0, {1, 0, 1, 0, 1, 0, 0, 0}},
        {"back to sewing: no second initialise", 0, 0, {1, 0, 1, 1, 1, 1, 0, 0}},
        {"setup over sewing again", 3, 0, {1, 0, 2, 1, 2, 1, 0, 0}},
        {"service from setup ends setup and the suspended sewing", 2, 1, {1, 1, 2, 1, 2, 2, 1, 0, 0, 1}},
        {"sewing from service", 0, 0, {2, 1, 2, 1, 2, 2, 1, 1, 0, 1}},
        {"calibration from sewing ends sewing", 5, 0, {2, 2, 2, 1, 3, 2, 1, 1, 0, 1, 1}},
        {"service from calibration", 2, 1, {2, 2, 2, 1, 3, 3, 2, 1, 0, 2, 1}},
        {"setup over service closes its page", 3, 0, {2, 2, 2, 1, 4, 3, 2, 1, 1, 2, 1}},
        {"calibration while setup is shown keeps setup", 5, 0, {2, 2, 2, 1, 4, 3, 2, 1, 1, 2, 2}},
        {"setup again changes nothing", 3, 0, {2, 2, 2, 1, 4, 3, 2, 1, 1, 2, 2}},
        {"back to service builds its page anew", 2, 1, {2, 2, 2, 1, 4, 4, 2, 1, 1, 3, 2}},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(reach(row.runMode, row.subMode, row.after)) << row.what << ": " << counts() << "\n" << traceText();
    }
    EXPECT_TRUE(UICStp::setupInitialised) << "set by the setup's initialise";
    endSystem();
    UICStp::setupInitialised = recursive;
    EXPECT_FALSE(hasLine("SYM", "!!!!!")) << traceText();
}

// The models that hear the shaft security from the window thread go with the UI: a machine
// package that sends after the UI has ended reaches no receiver of the ended thread.
TEST_F(MainApplicationSystemTest, TheEndOfTheUILeavesNoShaftSecurityReceiverOnItsThread)
{
    const std::int32_t before = USSI::CMsgUSSSet::getReceiverCount();
    ASSERT_NO_FATAL_FAILURE(startWithSensorFoot());
    EXPECT_TRUE(eventually([&] { return count("CUIWinKMT: screen built") == 1; })) << traceText();
    EXPECT_GT(USSI::CMsgUSSSet::getReceiverCount(), before);
    endSystem();
    THMI::IWinThread::endInstance();
    ASSERT_TRUE(eventually([] { return UUII::CUUIWinThread::findInstance() == nullptr; }));
    EXPECT_EQ(USSI::CMsgUSSSet::getReceiverCount(), before);
}
