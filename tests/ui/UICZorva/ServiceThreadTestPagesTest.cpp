// The sensor test cards of the service window for the upper thread ("3f", sub-mode 48) and the
// stitch regulator's optical sensors ("4g", 49), on a live test loop, with a golden dump of
// "4g".
#include "ui/UICZorva/ServiceTestPageTesting.h"

namespace {

using service_testing::ServiceTestPageTest;
using Commands = std::vector<std::int32_t>;

constexpr int kKmtLetterX = 198 + 45, kKmtLetterY = 48 + 29;

using ServiceThreadPagesTest = ServiceTestPageTest;

TEST_F(ServiceThreadPagesTest, TheUpperThreadPageStartsItsTestAndItsLampFollowsTheSensor)
{
    announce(142, new PARI::CVariant(false));
    show(48);
    EXPECT_EQ(commands(), Commands{0});
    EXPECT_EQ(aspectOf("upperThreadLamp"), 0);
    announce(142, new PARI::CVariant(true));
    EXPECT_EQ(aspectOf("upperThreadLamp"), 2);
    announce(142, new PARI::CVariant(false));
    EXPECT_EQ(aspectOf("upperThreadLamp"), 0);
    EXPECT_TRUE(commands().empty());
}

// Each tab shows its card and draws selected; the sensor deck keeps its card while the page
// is away.
TEST_F(ServiceThreadPagesTest, TheSensorTabsSelectTheirCardsWhichStayWhileThePageIsAway)
{
    for (std::int32_t id : {245, 246, 678, 679}) announce(id, 1);
    show(49);
    EXPECT_EQ(card("kmtSensorDeck"), 0);
    const struct {
        int x;
        int card;
        const char* shown;
    } tabs[] = {{19 + 315 + 60, 2, "kmtDial1"}, {19 + 158 + 60, 1, "kmtDistanceRight"}, {19 + 60, 0, "kmtDial0"}, {19 + 315 + 60, 2, "kmtX1"}};
    const char* tabIds[] = {"kmtTabLeft", "kmtTabBoth", "kmtTabRight"};
    for (const auto& tab : tabs) {
        tap(tab.x, 113 + 20);
        EXPECT_EQ(card("kmtSensorDeck"), tab.card) << tab.x;
        EXPECT_TRUE(drawn(tab.shown)) << tab.shown;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(aspectOf(tabIds[i]), i == tab.card ? 2 : 0) << tab.x << " " << tabIds[i];
    }
    setSubMode(1);
    show(49);
    EXPECT_EQ(card("kmtSensorDeck"), 2);
}

// Each distance is the length of its sensor's position, 0 at the origin.
TEST_F(ServiceThreadPagesTest, EachDistanceIsTheLengthOfItsSensorsPosition)
{
    show(49);
    const struct {
        std::int32_t x, y;
        const char* distance;
        float length;
    } cases[] = {{245, 246, "kmtDistanceLeft", 5.0f}, {678, 679, "kmtDistanceRight", 13.0f}};
    announce(245, 3);
    announce(246, 4);
    announce(678, -5);
    announce(679, 12);
    for (const auto& c : cases) EXPECT_FLOAT_EQ(valueOf(c.distance), c.length) << c.distance;
    announce(245, 0);
    announce(246, 0);
    EXPECT_FLOAT_EQ(valueOf("kmtDistanceLeft"), 0.0f);
}

// The letter starts the test, then asks for the next step at each touch, never for a stop;
// the state line follows the test state.
TEST_F(ServiceThreadPagesTest, TheLetterStartsThenStepsAndTheStateLineFollowsTheTest)
{
    show(49);
    EXPECT_TRUE(commands().empty());
    tap(kKmtLetterX, kKmtLetterY);
    EXPECT_EQ(commands(), Commands{0});
    const struct {
        std::int32_t state;
        Commands touch;
    } steps[] = {{1, {1}}, {2, {1}}, {1, {1}}, {3, {0}}, {4, {0}}, {0, {0}}};
    for (const auto& s : steps) {
        respond(s.state);
        // The idle card is empty: the deck shows nothing then.
        EXPECT_EQ(card("kmtStateDeck"), s.state == 0 ? -1 : s.state);
        tap(kKmtLetterX, kKmtLetterY);
        EXPECT_EQ(commands(), s.touch) << s.state;
    }
}

TEST_F(ServiceThreadPagesTest, TheSensorPageMatchesItsGoldenDump)
{
    show(49);
    announce(245, 3);
    announce(246, 4);
    announce(678, 6);
    announce(679, 8);
    tap(19 + 158 + 60, 113 + 20);
    respond(4);
    EXPECT_TRUE(matchesGolden("service-kmt-sensor"));
}

}  // namespace
