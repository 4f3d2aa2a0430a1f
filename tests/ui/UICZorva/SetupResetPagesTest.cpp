// The factory reset and display calibration pages of the machine settings: the reset of both
// groups behind the confirm button only, and the calibration of the display that the machine
// reports as chosen.
#include "ui/UICZorva/SetupLightTesting.h"

#include "ui/UICUtil/CUIModelResetToFactory.h"

namespace {

using setup_light_testing::SetupLightTest;
using CalibrationState = UICZorva::CUIActionCalibrateTouch::EState;

class SetupResetPagesTest : public SetupLightTest {
protected:
    float resetChoice()
    {
        float value = -1.0f;
        ui.run([&] { value = setupWindow->getModelResetToFactory()->getValue(); });
        return value;
    }
    // The reset page over the machine-settings menu, the reset model set to sewing alone before.
    void openResetPage()
    {
        ASSERT_NO_FATAL_FAILURE(openMachineMenu());
        ui.run([&] { setupWindow->getModelResetToFactory()->setValue(0.0f); });
        ASSERT_EQ(resetChoice(), 0.0f);
        tapAt(setup_light_testing::kResetTile);
        ASSERT_EQ(scard("machineDeck"), 4);
    }
};

}  // namespace

TEST_F(SetupResetPagesTest, ConfirmResetsBothGroupsThenReturnsToTheMenu)
{
    openResetPage();
    // Showing the page chose both groups.
    EXPECT_EQ(resetChoice(), 2.0f);
    EXPECT_TRUE(resets->take().empty());
    tap(398, 221);
    EXPECT_EQ(deletions(), 1);
    EXPECT_EQ(resets->take(), (std::vector<std::int32_t>{12}));
    EXPECT_EQ(busResets(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 1}}));
    EXPECT_EQ(scard("machineDeck"), 0);
}

TEST_F(SetupResetPagesTest, CancelAndCloseOnlyReturn)
{
    struct Row {
        const char* button;
        int x;
        int y;
    };
    for (const Row& row : {Row{"cancel", 317, 221}, Row{"close", 438, 42}}) {
        SCOPED_TRACE(row.button);
        openResetPage();
        tap(row.x, row.y);
        EXPECT_EQ(scard("machineDeck"), 0);
        EXPECT_EQ(resetChoice(), 2.0f);
        EXPECT_TRUE(resets->take().empty());
        EXPECT_TRUE(busResets().empty());
        ui.run([&] { setupWindow->release(); });
        settle();
    }
    EXPECT_EQ(deletions(), 0);
}

TEST_F(SetupResetPagesTest, TheResetPageHasNoBreadcrumb)
{
    openResetPage();
    for (int x : {30, 80, 130}) tap(x, 20);
    EXPECT_EQ(scard("machineDeck"), 4);
    EXPECT_EQ(scard("menuDeck"), 6);
}

TEST_F(SetupResetPagesTest, TheMainDisplayShownAlreadyIsCalibratedAtOnce)
{
    openMachineMenu();
    tapAt(setup_light_testing::kCalibrationTile);
    ASSERT_EQ(scard("machineDeck"), 5);
    forgetRequests();
    tap(120, 150);
    EXPECT_EQ(requests(645), (std::vector<double>{0}));
    EXPECT_TRUE(calibrating(CalibrationState::kPoint1));
    ui.run([&] {
        UICZorva::CUIActionCalibrateTouch::CCalibrateWindow* window = setup->getCalibrateTouchAction()->getWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->getCrossX(), 40);
        EXPECT_EQ(window->getCrossY(), 40);
    });
}

TEST_F(SetupResetPagesTest, TheRearDisplayIsCalibratedOnlyWhenAttachedAndReportedAsChosen)
{
    openMachineMenu();
    tapAt(setup_light_testing::kCalibrationTile);
    ASSERT_EQ(scard("machineDeck"), 5);
    EXPECT_EQ(scard("rearDisplayDeck"), 0);
    forgetRequests();
    // Without a rear display its half takes no touch.
    tap(350, 150);
    EXPECT_TRUE(requests(645).empty());
    EXPECT_TRUE(calibrating(CalibrationState::kIdle));
    // Attached while the page shows: the tile is there at once.
    setOn(644, true);
    EXPECT_EQ(scard("rearDisplayDeck"), 1);
    tap(350, 150);
    EXPECT_EQ(requests(645), (std::vector<double>{1}));
    // The calibration waits until the machine has switched to the rear display.
    EXPECT_TRUE(calibrating(CalibrationState::kIdle));
    setDisplay(1);
    EXPECT_TRUE(calibrating(CalibrationState::kPoint1));
}

TEST_F(SetupResetPagesTest, GoldenResetAndCalibrationPages)
{
    openResetPage();
    EXPECT_TRUE(setupMatchesGolden("setup-factory-reset"));
    tap(438, 42);
    tapAt(setup_light_testing::kCalibrationTile);
    setOn(644, true);
    ticks(12);
    EXPECT_TRUE(setupMatchesGolden("setup-display-calibration"));
}
