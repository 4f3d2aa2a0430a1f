// The start-up investigation on the stepped tick: the welcome screen and its wait (800 ms, 10 s
// for "DEBUG"), the display's request to go on, the Ctrl key held at start, the update
// controller's preferred mode, the final choice (sensor foot, embroidery module, sewing), and
// the end of the system during the welcome wait.
#include "MachineTesting.h"
#include "StartupTesting.h"

#include "machine/MAC/CStartupKeyState.h"
#include "machine/MAC/CStartupModeInvestigator.h"
#include "platform/Keyboard.h"
#include "support/FileAccessTesting.h"

using namespace machine_testing;

namespace {

using Investigator = MAC::CStartupModeInvestigator;
using Mode = std::pair<std::int32_t, std::int32_t>;
constexpr Mode kNoMode{9, 170};

// The set "MAC" as shipped, with the welcome text as its stored value.
void storeWelcomeText(const std::filesystem::path& root, const std::string& text)
{
    std::string set = testing_support::readFile(root / "MAC1.xml");
    const std::string id = "<ID>259 </ID>";
    set.insert(set.find(id) + id.size(), "\r\n<Usr>" + text + "</Usr>");
    testing_support::writeFile(root / "MAC1.xml", set);
}

class StartupModeInvestigatorTest : public MachineSystemTest {
protected:
    void SetUp() override
    {
        MachineSystemTest::SetUp();
        runClockToFirstMode = false;
    }
    void TearDown() override
    {
        MachineSystemTest::TearDown();
        host::setCtrlKeyHeld(false);
    }
    void addManagers() override
    {
        display = add<WelcomeDisplay, SYMI::ISubSystemMGR>(&SYMI::registerSubSystem);
        for (auto& extra : extras) extra();
    }

    // Starts the system and waits for the welcome message.
    void startToWelcome()
    {
        start(true, false);
        ASSERT_TRUE(eventually([&] { return !display->texts().empty(); })) << traceText();
        ASSERT_TRUE(eventually([&] { return isWelcoming(); }));
    }
    // Whether the investigator shows the welcome screen now (after what is queued to it).
    bool isWelcoming()
    {
        bool welcoming = false;
        mac.run([&] {
            const Investigator* investigator = machine->getInvestigator();
            welcoming = investigator != nullptr && investigator->isIn(Investigator::WelcomeScreen);
        });
        return welcoming;
    }
    // Steps the time and tells whether the welcome screen is still shown.
    bool welcomingAfter(int ticks)
    {
        step(ticks);
        mac.flush();
        return isWelcoming();
    }
    bool modeBecomes(Mode mode)
    {
        return eventually([&] { return currentMode() == mode; });
    }

    WelcomeDisplay* display = nullptr;
    std::vector<std::function<void()>> extras;
};

}  // namespace

struct WelcomeCase {
    const char* text;  // the stored welcome text; null for none
    int ticks;         // the wait in 10 ms ticks
};

class WelcomeScreenTest : public StartupModeInvestigatorTest, public testing::WithParamInterface<WelcomeCase> {};

// Without keys and autorun file the welcome screen is shown for its time; only the exact word
// "DEBUG" makes that 10 s.
TEST_P(WelcomeScreenTest, TheWelcomeScreenLastsItsTimeThenTheMachineSews)
{
    const WelcomeCase& c = GetParam();
    if (c.text != nullptr) storeWelcomeText(root, c.text);
    startToWelcome();
    EXPECT_EQ(display->texts(), std::vector<std::string>{c.text ? c.text : ""});
    EXPECT_TRUE(welcomingAfter(c.ticks - 5));
    EXPECT_EQ(currentMode(), kNoMode);
    EXPECT_FALSE(welcomingAfter(10));
    EXPECT_TRUE(modeBecomes({0, 0})) << traceText();
}

INSTANTIATE_TEST_SUITE_P(Texts, WelcomeScreenTest,
                         testing::Values(WelcomeCase{nullptr, 80}, WelcomeCase{"DEBUG", 1000}, WelcomeCase{"debug", 80},
                                         WelcomeCase{"Welcome, Ada", 80}));

TEST_F(StartupModeInvestigatorTest, TheDisplaysRequestEndsTheWelcomeScreenAtOnce)
{
    startToWelcome();
    sendOnBus(new MSBI::CMsgEnterInitialMode);
    EXPECT_TRUE(modeBecomes({0, 0})) << traceText();
    // The time-out was cancelled with the screen: nothing more happens at its time.
    step(100);
    mac.flush();
    EXPECT_EQ(countLines("MAC", "Switching to mode"), 1);
}

TEST_F(StartupModeInvestigatorTest, CtrlHeldAtStartStartsInServiceIdleWithoutWelcome)
{
    host::setCtrlKeyHeld(true);
    start(true, false);
    EXPECT_TRUE(modeBecomes({2, 1})) << traceText();
    EXPECT_TRUE(display->texts().empty());
    // Both key states were de-initialised before the investigator went.
    EXPECT_TRUE(eventually([&] {
        bool gone = false;
        mac.run([&] { gone = machine->getInvestigator() == nullptr; });
        return gone;
    }));
}

TEST_F(StartupModeInvestigatorTest, AnUpdateInProgressChoosesItsModeBeforeTheKeys)
{
    host::setCtrlKeyHeld(true);
    extras.push_back([] {
        auto* update = new PreferringUpdateController(3, 22);
        update->registerWithThreadMgr();
        AUCI::IAutomaticUpdateControllerMGR::setInstance(update);
    });
    start(true, false);
    EXPECT_TRUE(modeBecomes({3, 22})) << traceText();
    EXPECT_TRUE(display->texts().empty());
}

struct ChoiceCase {
    const char* name;
    bool foot;        // parameter 248 announced before the choice
    bool embroidery;  // an embroidery module ("EBY") registered
    Mode mode;
};

class FinalChoiceTest : public StartupModeInvestigatorTest, public testing::WithParamInterface<ChoiceCase> {};

// The final choice after the welcome screen: the sensor foot, else an attached embroidery
// module (its attachment never reported counts as attached), else sewing.
TEST_P(FinalChoiceTest, TheFinalChoiceFollowsTheSensorFootAndTheEmbroideryModule)
{
    const ChoiceCase& c = GetParam();
    if (c.embroidery) extras.push_back([this] { add<NamedSubsystem, SYMI::ISubSystemMGR>(&SYMI::registerSubSystem); });
    auto& requests = makeOn<ModeRequests>(tst);
    startToWelcome();
    tst.run([&] { requests.parameters.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(248, new PARI::CVariant(c.foot)))); });
    mac.flush();
    step(80);
    EXPECT_TRUE(modeBecomes(c.mode)) << traceText();
}

INSTANTIATE_TEST_SUITE_P(Machines, FinalChoiceTest,
                         testing::Values(ChoiceCase{"SensorFoot", true, true, {6, 6}},
                                         ChoiceCase{"EmbroideryModule", false, true, {1, 0}},
                                         ChoiceCase{"Neither", false, false, {0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupModeInvestigatorTest, TheEndOfTheSystemDuringTheWelcomeScreenChoosesNoMode)
{
    startToWelcome();
    // The welcome time does not pass before the controller was asked to end.
    endSystem([&] {
        if (!hasLine("SYM", "MAC->doPrepareTerminate()")) return false;
        mac.flush();
        return true;
    });
    EXPECT_TRUE(hasLine("SYM", "*********** Bye ************"));
    EXPECT_EQ(countLines("MAC", "Switching to mode"), 0);
    EXPECT_EQ(currentMode(), kNoMode);
}

// An autorun file naming the touch-screen calibration: the machine switches to run mode 5
// without announcing a mode, and refuses requests there while it waits for the start-up mode.
TEST_F(StartupModeInvestigatorTest, AStartUpInTheTouchCalibrationAnnouncesNoModeAndRefusesRequests)
{
    std::filesystem::create_directories(root / "PC_CARD" / "AppData");
    testing_support::writeFile(root / "PC_CARD" / "AppData" / "autorun.xml",
                               "<OBJECT><autorunner ID=\"1\" VERSION=\"0\"><MainMode>\"UICalibration\"</MainMode>"
                               "<SubMode>\"Default\"</SubMode><Script>\"\"</Script></autorunner></OBJECT>");
    auto& journal = makeOn<ModeJournal>(tst);
    auto& requests = makeOn<ModeRequests>(tst);
    start(true, false);
    ASSERT_TRUE(lines.waitFor("MAC", "Switching to mode 'UICalibration'")) << traceText();
    ASSERT_TRUE(eventually([&] {
        bool in = false;
        mac.run([&] { in = machine->getModeController()->isIn(MAC::CModeController::UICalibrationActive); });
        return in;
    })) << traceText();
    tst.run([&] { requests.change.send(2, 1); });
    EXPECT_EQ(journal.waitForMore(0, 1), std::vector<std::string>{"notset 2,1"});
    mac.flush();
    EXPECT_EQ(currentMode(), kNoMode) << "no mode announced";
    EXPECT_EQ(countLines("MAC", "Switching to mode"), 1);
}
