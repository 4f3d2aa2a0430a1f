// The light deck and the lighting page of the machine settings: the deck opens on its menu, the
// slider's markers and touch bar, minus and plus by 5 within the limits, the reset to the
// default, and the light decks that follow their on-off parameter.
#include "ui/UICZorva/SetupLightTesting.h"

#include <cmath>


namespace {

using setup_light_testing::kBlackLevel;
using setup_light_testing::kDisplayLevel;
using setup_light_testing::kSewingLevel;
using setup_light_testing::SetupLightTest;

// Adds the ways to the light pages and the geometry checks to the shared fixture. A touch only
// produces a change request, which the probe records; where a test needs the new value to count,
// it plays the machine and announces it back with setLevel or setOn.
class SetupLightPagesTest : public SetupLightTest {
protected:
    // The light deck (machine-settings card 6, which no control of the window shows) on the card.
    void openLightCard(int card)
    {
        // A failed ASSERT leaves only the function it stands in, so the wrapper is needed to stop
        // here when the menu did not open.
        ASSERT_NO_FATAL_FAILURE(openMachineMenu());
        showCard("machineDeck", 6);
        ASSERT_EQ(scard("lightDeck"), 0);
        // Indexed by card: tile 1 lies at x 90, tile 2 at 240, tile 3 at 390. Entry 0 is a filler,
        // since card 0 is the menu that is already showing.
        const int tiles[] = {0, 90, 240, 390};
        if (card > 0) tap(tiles[card], 155);
        ASSERT_EQ(scard("lightDeck"), card);
        // Outlasts the slide of the last breadcrumb step, which has come to rest after 11 ticks.
        ticks(12);
    }
    // The horizontal centre of the widget, in display coordinates.
    int centreX(const char* id) { return centreOf(id).x; }
    // Where the bar places a marker for the value.
    int placeOn(const char* bar, const setup_light_testing::Level& level, double value)
    {
        // The value's share of the range, taken of the bar's width from its left edge: 40 in 20 to
        // 100 lies a quarter of the way along.
        int x = 0;
        ui.run([&] {
            const PegRect& r = swidget(bar).mReal;
            x = int(std::trunc(r.Width() * (value - level.min) / (level.max - level.min) + r.wLeft));
        });
        return x;
    }
    bool enabled(const char* id)
    {
        bool on = false;
        ui.run([&] { on = swidget(id).isEnabled(); });
        return on;
    }
};

}  // namespace

TEST_F(SetupLightPagesTest, TheLightDeckOpensOnItsMenuOnEveryShow)
{
    // Starts from a page other than the menu, so a deck that merely kept its card would come back
    // with 2 and fail below.
    openLightCard(2);
    // Out through the machine step and in again.
    tap(80, 20);
    ASSERT_EQ(scard("machineDeck"), 0);
    showCard("machineDeck", 6);
    EXPECT_EQ(scard("lightDeck"), 0);
    // The light step of a page leads back to the menu as well.
    tap(390, 155);
    ASSERT_EQ(scard("lightDeck"), 3);
    tap(130, 20);
    EXPECT_EQ(scard("lightDeck"), 0);
}

TEST_F(SetupLightPagesTest, TheHandleFollowsTheValueAndTheMarkerStaysAtTheDefault)
{
    // 40 is well away from the default of 80, so handle and marker have different places, a
    // quarter and three quarters along their bars.
    setLevel(kDisplayLevel, 40);
    openLightCard(1);
    // One pixel is allowed because centreOf rounds the centre up while placeOn truncates.
    EXPECT_NEAR(centreX("displayBrightnessHandle"), placeOn("displayBrightnessBar", kDisplayLevel, 40), 1);
    EXPECT_NEAR(centreX("displayBrightnessDefaultMarker"), placeOn("displayBrightnessDefaultBar", kDisplayLevel, 80), 1);
    setLevel(kDisplayLevel, 90);
    EXPECT_NEAR(centreX("displayBrightnessHandle"), placeOn("displayBrightnessBar", kDisplayLevel, 90), 1);
    EXPECT_NEAR(centreX("displayBrightnessDefaultMarker"), placeOn("displayBrightnessDefaultBar", kDisplayLevel, 80), 1);
}

TEST_F(SetupLightPagesTest, ATouchOnTheBarWritesTheValueOfItsPlace)
{
    openLightCard(1);
    int left = 0;
    int width = 0;
    ui.run([&] {
        left = swidget("displayBrightnessTouch").mReal.wLeft;
        width = swidget("displayBrightnessTouch").mReal.Width();
    });
    const int y = centreOf("displayBrightnessTouch").y;
    // Drops whatever opening the page may have requested, so that the first row sees its own touch
    // alone.
    forgetRequests();
    struct Row {
        double fraction;
        double value;
    };
    // A quarter of the way gives 20 + 0.25 * 80 = 40. At the full width the touch moves back one
    // pixel, because left + width is already beside the bar.
    for (const Row& row : {Row{0.25, 40}, Row{1.0, 100}, Row{0.0, 20}}) {
        tap(left + int(std::lround(width * row.fraction)) - (row.fraction == 1.0 ? 1 : 0), y);
        const std::vector<double> sent = requests(kDisplayLevel.id);
        ASSERT_FALSE(sent.empty()) << row.fraction;
        // Only the last request counts, as one tap may send several; the tolerance covers the
        // rounding to whole pixels.
        EXPECT_NEAR(sent.back(), row.value, 1.0) << row.fraction;
        forgetRequests();
    }
}

TEST_F(SetupLightPagesTest, MinusAndPlusStepToMultiplesOfFiveWithinTheLimits)
{
    openLightCard(1);
    const PegPoint minus = centreOf("displayBrightnessMinus");
    const PegPoint plus = centreOf("displayBrightnessPlus");
    struct Row {
        int value;
        bool up;
        std::vector<double> sent;
    };
    // The rows fit rounding to the nearest multiple of 5 before the step: 37 becomes 35 and gives
    // 40 or 30, 38 becomes 40 and gives 45. Results are cut to the limits, 98 to 100 and 22 to 20,
    // and a button already at its limit sends nothing.
    const Row rows[] = {
        {37, true, {40}}, {38, true, {45}}, {37, false, {30}}, {98, true, {100}},
        {22, false, {20}}, {100, true, {}}, {20, false, {}}, {100, false, {95}},
    };
    for (const Row& row : rows) {
        setLevel(kDisplayLevel, row.value);
        forgetRequests();
        const PegPoint at = row.up ? plus : minus;
        tap(at.x, at.y);
        // The whole list is compared, so a tap that sent its value twice would fail too.
        EXPECT_EQ(requests(kDisplayLevel.id), row.sent) << row.value << (row.up ? " plus" : " minus");
    }
}

TEST_F(SetupLightPagesTest, HoldingPlusRepeatsFasterAndStopsAtTheMaximum)
{
    setLevel(kDisplayLevel, 20);
    openLightCard(1);
    const PegPoint plus = centreOf("displayBrightnessPlus");
    forgetRequests();
    // Posted as a bare press, because tap would also release the button and no repeat would
    // follow.
    post(PM_LBUTTONDOWN, plus.x, plus.y);
    EXPECT_EQ(requests(kDisplayLevel.id), (std::vector<double>{25}));
    setLevel(kDisplayLevel, 25);
    // The machine takes each value before the next repeat; the repeats from the third on step
    // by 2, 3, 4 and 6 times 5.
    struct Row {
        int ticks;
        std::vector<double> sent;
    };
    // The rows of 8 and 1 ticks pin the first repeat to the ninth tick, those of 6 and 1 the next
    // to the seventh after it. From 35 the steps are 10, 15, 20 and 30; the last would reach 110
    // and is cut to 100.
    const Row rows[] = {{8, {}}, {1, {30}}, {6, {}}, {1, {35}}, {7, {45}}, {7, {60}}, {7, {80}}, {7, {100}}, {7, {}}};
    for (const Row& row : rows) {
        ticks(row.ticks);
        const std::vector<double> sent = requests(kDisplayLevel.id);
        EXPECT_EQ(sent, row.sent) << row.ticks;
        // The next step counts from the announced value, so without this the following rows would
        // not add up.
        if (!sent.empty()) setLevel(kDisplayLevel, int(sent.back()));
    }
    // The button goes off at the maximum even while it is still held.
    EXPECT_FALSE(enabled("displayBrightnessPlus"));
    post(PM_LBUTTONUP, plus.x, plus.y);
}

TEST_F(SetupLightPagesTest, TheDialResetsToTheDefaultAndIsOffAtIt)
{
    setLevel(kDisplayLevel, 45);
    openLightCard(1);
    forgetRequests();
    EXPECT_TRUE(enabled("displayBrightnessReset"));
    tapOn("displayBrightnessReset");
    EXPECT_EQ(requests(kDisplayLevel.id), (std::vector<double>{80}));
    // The request alone does not settle the state; the button is checked after the default has
    // been announced as the current value.
    setLevel(kDisplayLevel, 80);
    EXPECT_FALSE(enabled("displayBrightnessReset"));
    tapOn("displayBrightnessReset");
    EXPECT_TRUE(requests(kDisplayLevel.id).empty());
}

TEST_F(SetupLightPagesTest, ALightsDeckFollowsItsSwitchAndOnlyTheLiveControlsWrite)
{
    struct Row {
        const char* page;
        int lightCard;
        const char* deck;
        const char* switchId;
        const char* plus;
        std::int32_t on;
        setup_light_testing::Level level;
    };
    // A lightCard of -1 marks the lighting page, which is reached by its own menu tile instead of
    // through the light deck. The number before the level is the id of the on-off parameter.
    const Row rows[] = {
        {"sewing light", 2, "sewingLightDeck", "sewingLightSwitch", "sewingLightPlus", 322, kSewingLevel},
        {"black light", 3, "blackLightDeck", "blackLightSwitch", "blackLightPlus", 686, kBlackLevel},
        {"lighting", -1, "lightingSewingDeck", "lightingSwitch", "lightingSewingPlus", 322, kSewingLevel},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        // Announced before the page opens, so that its deck starts on card 0, the greyed copy.
        setOn(row.on, false);
        if (row.lightCard >= 0) {
            openLightCard(row.lightCard);
        } else {
            openMachineMenu();
            tapAt(setup_light_testing::kLightingTile);
            ASSERT_EQ(scard("machineDeck"), 7);
        }
        ASSERT_EQ(scard(row.deck), 0);
        // The greyed copy: reset, minus and plus places write nothing.
        const PegPoint box = centreOf(row.deck);
        forgetRequests();
        for (auto [dx, dy] : {std::pair{-96, -26}, std::pair{-119, 22}, std::pair{-73, 22}}) tap(box.x + dx, box.y + dy);
        EXPECT_TRUE(requests(row.level.id).empty());
        tapOn(row.switchId);
        EXPECT_EQ(requests(row.on), (std::vector<double>{1}));
        // The click has only requested the change; the deck is expected on its live card once the
        // parameter is announced as on.
        setOn(row.on, true);
        EXPECT_EQ(scard(row.deck), 1);
        tapOn(row.plus);
        // One step above the default, 75 for the sewing light and 55 for the black light. The
        // request is never announced back, so the third row finds the sewing light at 70 again.
        EXPECT_EQ(requests(row.level.id), (std::vector<double>{double(row.level.def + 5)}));
        // A second click on the switch turns the light off again.
        tapOn(row.switchId);
        EXPECT_EQ(requests(row.on), (std::vector<double>{0}));
        setOn(row.on, false);
        EXPECT_EQ(scard(row.deck), 0);
        // Releases the window so that the next row starts from a fresh opening and not from this
        // row's page.
        ui.run([&] { setupWindow->release(); });
        settle();
    }
}

TEST_F(SetupLightPagesTest, OnlyTheLightingPageOfTheMenuTilesLeadsToALightPage)
{
    openMachineMenu();
    tapAt(setup_light_testing::kLightingTile);
    EXPECT_EQ(scard("machineDeck"), 7);
    // The display brightness above is live without a switch.
    forgetRequests();
    tapOn("lightingDisplayPlus");
    // The default of 80 plus one step, although the fixture has announced the light switches as
    // off.
    EXPECT_EQ(requests(kDisplayLevel.id), (std::vector<double>{85}));
    tap(30, 20);
    EXPECT_EQ(scard("menuDeck"), 0);
}

TEST_F(SetupLightPagesTest, EachPagesLastBreadcrumbStepSlidesInOnEveryShow)
{
    struct Row {
        const char* step;
        int machineCard;
        int lightCard;
        int dx;
    };
    // dx is where the step starts, in pixels from its parent's left edge; negative values lie to
    // the left of it.
    const Row rows[] = {
        {"lightMenuStep", 6, 0, -54},  {"displayBrightnessStep", 6, 1, -64}, {"sewingLightStep", 6, 2, -64},
        {"blackLightStep", 6, 3, -64}, {"lightingStep", 7, 0, -54},          {"displayCalibrationStep", 5, 0, -54},
    };
    openMachineMenu();
    const auto offset = [&](const char* id) {
        int dx = 0;
        ui.run([&] {
            UIF::CUIFWidget* step = sfind(id);
            dx = step->mReal.wLeft - step->Parent()->mReal.wLeft;
        });
        return dx;
    };
    // The second visit proves that the slide starts over on a later show and does not run just
    // once.
    for (int visit = 0; visit < 2; ++visit) {
        for (const Row& row : rows) {
            // Going back to the menu card first makes the next call a new show, even when
            // consecutive rows share machine card 6.
            showCard("machineDeck", 0);
            showCard("machineDeck", row.machineCard);
            // Light card 0 needs no call, since the deck opens on it by itself.
            if (row.lightCard > 0) showCard("lightDeck", row.lightCard);
            EXPECT_EQ(offset(row.step), row.dx) << row.step;
            ticks(11);
            EXPECT_EQ(offset(row.step), 0) << row.step;
        }
    }
}

TEST_F(SetupLightPagesTest, GoldenLightPages)
{
    // Away from the default, so the picture shows handle and marker apart and the reset button
    // enabled.
    setLevel(kDisplayLevel, 40);
    openLightCard(1);
    EXPECT_TRUE(setupMatchesGolden("setup-light-brightness"));
    tap(130, 20);
    tap(240, 155);
    // Lets the breadcrumb come to rest; a picture taken during the slide would depend on the tick.
    ticks(12);
    EXPECT_TRUE(setupMatchesGolden("setup-light-sewing-off"));
    // Switches the sewing light on before the lighting page opens, so that picture holds the live
    // controls where the one before held the greyed ones.
    setOn(322, true);
    tap(80, 20);
    tapAt(setup_light_testing::kLightingTile);
    ticks(12);
    EXPECT_TRUE(setupMatchesGolden("setup-lighting"));
}
