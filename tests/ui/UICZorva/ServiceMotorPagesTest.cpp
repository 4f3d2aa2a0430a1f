// The first test-deck pages of the service window: the motor test ("6m", sub-mode 82), the two
// motoric pages ("5c" 74, "5f" 84) and the crank signals ("4h" 51), on a live test loop.
#include "ui/UICZorva/ServiceTestPageTesting.h"

#include "serialisation/SERI/IFileContainer.h"
#include "support/FileAccessTesting.h"
#include "ui/UICSrc/CUICSrcScriptRunner.h"

namespace {

using service_testing::ServiceTestPageTest;
using Commands = std::vector<std::int32_t>;
using PARI::CVariant;

class ServiceMotorPagesTest : public ServiceTestPageTest {
protected:
    ServiceMotorPagesTest() : ServiceTestPageTest({307}) {}
};

// Showing the page starts its test once; the bar changes the speed limit and leaving the page
// sends the limit from before the page back, however the bar was moved.
TEST_F(ServiceMotorPagesTest, TheMotorTestStartsAtOnceAndLeavingRestoresTheSpeedLimit)
{
    announce(307, 900);
    show(82);
    EXPECT_EQ(card("rootDeck"), 1);
    EXPECT_TRUE(visible("motorTestPage"));
    EXPECT_EQ(commands(), Commands{0});
    tap(194 + 40, 160 + 27);
    tap(194 + 200, 160 + 27);
    const std::vector<double> moved = changes(307);
    ASSERT_GE(moved.size(), 2u);
    EXPECT_NE(moved.back(), 900.0);
    setSubMode(1);
    const std::vector<double> all = changes(307);
    ASSERT_EQ(all.size(), moved.size() + 1);
    EXPECT_EQ(all.back(), 900.0);
    EXPECT_TRUE(commands().empty());
}

// OK confirms with 0 and ESC with 1 in run modes Service (2) and ProductionTest (4); in Setup
// (3) neither sends anything.
TEST_F(ServiceMotorPagesTest, TheConfirmationKeysAnswerOnlyInTheServiceRunModes)
{
    show(82);
    commands();
    const struct {
        std::int32_t runMode;
        std::vector<std::int32_t> sent;
    } cases[] = {{2, {0, 1}}, {3, {}}, {4, {0, 1}}};
    for (const auto& c : cases) {
        mode(c.runMode, 82);
        tap(335 + 30, 222 + 22);
        tap(402 + 30, 222 + 22);
        EXPECT_EQ(confirmations(), c.sent) << c.runMode;
    }
    EXPECT_TRUE(commands().empty());
}

// The letter button starts the motor's test and, while it runs, stops it; it draws selected
// while the test runs, and OK and ESC hide until the test ends.
TEST_F(ServiceMotorPagesTest, TheMotoricButtonStartsAndStopsItsTestAndTheKeysHideWhileItRuns)
{
    for (const auto& page : {std::pair{74, "tensionMotor"}, std::pair{84, "bobbinMotor"}}) {
        const std::string id = page.second;
        SCOPED_TRACE(id);
        show(page.first);
        respond(0);
        EXPECT_TRUE(visible((id + "Page").c_str()));
        EXPECT_TRUE(commands().empty());
        tap(198 + 45, 48 + 29);
        EXPECT_EQ(commands(), Commands{0});
        for (std::int32_t running : {1, 2}) {
            respond(running);
            EXPECT_EQ(aspectOf((id + "StartStop").c_str()), 2) << running;
            EXPECT_FALSE(visible((id + "Ok").c_str())) << running;
            EXPECT_FALSE(visible((id + "Esc").c_str())) << running;
        }
        tap(198 + 45, 48 + 29);
        EXPECT_EQ(commands(), Commands{2});
        for (std::int32_t ended : {3, 4, 0}) {
            respond(ended);
            EXPECT_EQ(aspectOf((id + "StartStop").c_str()), 0) << ended;
            EXPECT_TRUE(visible((id + "Ok").c_str())) << ended;
            EXPECT_TRUE(visible((id + "Esc").c_str())) << ended;
        }
        // Hidden keys take no touch: the test runs on.
        respond(1);
        tap(335 + 30, 222 + 22);
        tap(402 + 30, 222 + 22);
        EXPECT_TRUE(confirmations().empty());
        EXPECT_TRUE(commands().empty());
        respond(0);
    }
}

// Each signal lamp follows only its own parameter.
TEST_F(ServiceMotorPagesTest, EachCrankSignalLightsOnlyItsOwnLamp)
{
    show(51);
    EXPECT_TRUE(commands().empty());
    for (int signal = 146; signal <= 150; ++signal) announce(signal, new CVariant(false));
    for (int lit = 1; lit <= 5; ++lit) {
        announce(145 + lit, new CVariant(true));
        for (int lamp = 1; lamp <= 5; ++lamp) {
            EXPECT_EQ(aspectOf(("crankSignal" + std::to_string(lamp)).c_str()), lamp == lit ? 2 : 0) << lit << "/" << lamp;
        }
        announce(145 + lit, new CVariant(false));
    }
    announce(148, new CVariant(true));
    announce(151, new CVariant(123.5f));
    EXPECT_TRUE(matchesGolden("service-crank-signals"));
}

// Releasing the window while the page is shown runs the page's hide actions: the speed limit
// goes back as well.
TEST_F(ServiceMotorPagesTest, ReleasingTheWindowOnTheMotorTestRestoresTheSpeedLimit)
{
    announce(307, 900);
    show(82);
    tap(194 + 200, 160 + 27);
    ASSERT_EQ(changes(307).size(), 1u);
    ui.run([&] { window->release(); });
    EXPECT_EQ(changes(307), (std::vector<double>{changes(307).front(), 900.0}));
}

// Answers that come after the page was left change no page and ask for nothing; every showing
// of the page starts its test once.
TEST_F(ServiceMotorPagesTest, LateAnswersAfterLeavingTheMotorTestAreHarmless)
{
    show(82);
    EXPECT_EQ(commands(), Commands{0});
    setSubMode(1);
    for (std::int32_t late : {1, 3, 4}) respond(late);
    EXPECT_EQ(card("rootDeck"), 0);
    EXPECT_TRUE(commands().empty());
    EXPECT_TRUE(confirmations().empty());
    show(82);
    show(82);
    EXPECT_EQ(commands(), Commands{0});
    setSubMode(1);
    show(82);
    EXPECT_EQ(commands(), Commands{0});
}

// Two touches before the machine answers ask for the start twice (the runner ignores a second
// start of the script that runs); touches while it runs ask for the stop.
TEST_F(ServiceMotorPagesTest, TheMotoricButtonTouchedTwiceBeforeAnAnswerAsksForTheStartTwice)
{
    show(74);
    respond(0);
    tap(198 + 45, 48 + 29);
    tap(198 + 45, 48 + 29);
    EXPECT_EQ(commands(), (Commands{0, 0}));
    respond(1);
    tap(198 + 45, 48 + 29);
    tap(198 + 45, 48 + 29);
    EXPECT_EQ(commands(), (Commands{2, 2}));
}

// A script that does not load (no archive, or a member that is no XML) leaves the test
// stopped, the status line says so and the page still answers.
TEST_F(ServiceMotorPagesTest, AScriptThatDoesNotLoadShowsFailedToLoadAndThePageStaysUsable)
{
    for (const bool withArchive : {false, true}) {
        SCOPED_TRACE(withArchive);
        if (withArchive) {
            const std::filesystem::path stage = root / "stage";
            std::filesystem::create_directories(stage);
            testing_support::writeFile(stage / "TestSteppingMotorTTA.xml", "no XML at all");
            ASSERT_TRUE(testing_support::runIn(stage, "zip -q '" + (root / "servicescriptsstandard.zip").string() +
                                                          "' TestSteppingMotorTTA.xml"));
            SERI::IFileContainer::CFactory::getInstance().releaseContainer("");
        }
        show(74);
        // The mode as the main application records it on the sub-application.
        ui.run([&] {
            app->setRunMode(2);
            app->setSubMode(74);
        });
        tst.run([] { SRCI::CMsgSRCTestCommand::CMsgSRCTestCommandSender().send(std::int32_t{0}); });
        settle();
        // The bus bridge posts the tool's start on the bus too.
        EXPECT_EQ(commands(), Commands{0});
        std::string status;
        ui.run([&] {
            auto* runner = dynamic_cast<UICSrc::CUICSrcScriptRunner*>(window->getModelScriptRunner());
            if (runner) status = runner->getText();
        });
        EXPECT_EQ(status, "Failed to Load: servicescriptsstandard.zip|TestSteppingMotorTTA.xml");
        EXPECT_EQ(aspectOf("tensionMotorStartStop"), 0);
        EXPECT_TRUE(visible("tensionMotorOk"));
        if (!withArchive) {
            EXPECT_TRUE(matchesGolden("service-motoric-failed-to-load"));
        }
        tap(198 + 45, 48 + 29);
        EXPECT_EQ(commands(), Commands{0});
        tap(335 + 30, 222 + 22);
        EXPECT_EQ(confirmations(), (std::vector<std::int32_t>{0}));
        setSubMode(1);
    }
}

// Who ends a test: after the technician's confirmation the test-mode handler asks for idle
// when nothing else asks for a mode within 150 ms.
TEST_F(ServiceMotorPagesTest, AConfirmationWithoutAnotherModeRequestReturnsToIdle)
{
    show(82);
    requested();
    tap(335 + 30, 222 + 22);
    EXPECT_EQ(confirmations(), (std::vector<std::int32_t>{0}));
    advance(30);
    EXPECT_EQ(requested(), (std::vector<std::string>{"2/1"}));
}

TEST_F(ServiceMotorPagesTest, TheMotorTestPage)
{
    announce(158, 0);
    announce(152, new CVariant(0.0f));
    announce(307, new CVariant(900), new CVariant(100), new CVariant(1200));
    show(82);
    EXPECT_TRUE(matchesGolden("service-motor-test"));
}

}  // namespace
