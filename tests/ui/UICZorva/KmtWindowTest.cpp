// The stitch-regulator window on the UI worker: its frame and busy card, the routing of virtual
// function 46 while the sewing card is shown, the slide of the right-hand deck, the common left
// bar, the left column's stitch marks and the mode pages, drawn over the fixture pictures and
// compared with golden dumps of the whole display.
#include "ui/UICUtil/CUIVFMActionDelegator.h"
#include "ui/UICZorva/KmtWindowTesting.h"

#include <chrono>

#include "framework/OSSI/CMemoryAccount.h"
#include "ui/UICZorva/screens/ScreenTesting.h"

namespace {

using kmt_testing::KmtWindowTest;
using PARI::CParameter;
using PARI::CVariant;

// The screen children of the presentation manager.
int rootsIn(PegThing& parent)
{
    int n = 0;
    for (PegThing* t = parent.First(); t; t = t->Next()) ++n;
    return n;
}

}  // namespace

TEST_F(KmtWindowTest, BuildTwiceLeavesOneRootAndCloseGivesTheKeyBackOnce)
{
    showSewing();
    ui.run([&] {
        window->build(&presentation);
        EXPECT_EQ(rootsIn(presentation), 1);
    });
    EXPECT_TRUE(window->isShown());

    ui.run([&] { window->close(); });
    settle();
    EXPECT_FALSE(window->isShown());
    EXPECT_EQ(rootsIn(presentation), 0);
    // Virtual function 46 is no longer routed to the double press.
    function(46);
    advance(50);
    EXPECT_TRUE(taken().empty());
    ui.run([&] { window->close(); });
    settle();

    showSewing();
    EXPECT_EQ(rootsIn(presentation), 1);
    function(46);
    advance(40);
    EXPECT_EQ(taken(), (std::vector<std::string>{"mode 3/160"}));
}

TEST_F(KmtWindowTest, TheActiveFlagShowsTheBusyCardAndItsDropTheSewingCard)
{
    ui.run([&] {
        window->getModelActive()->setValue(1.0f);
        window->build(&presentation);
        settleHere();
    });
    settle();
    EXPECT_EQ(card("screenDeck"), 1);
    EXPECT_TRUE(matchesGolden("kmt-busy"));
    // While the busy card shows, 46 is not routed.
    function(46);
    advance(50);
    EXPECT_TRUE(taken().empty());

    setActive(0.0f);
    ticks(10);
    EXPECT_EQ(card("screenDeck"), 0);
    EXPECT_EQ(card("pageDeck"), 0);
    EXPECT_EQ(card("modeDeck"), 0);
}

TEST_F(KmtWindowTest, VirtualFunction46IsASinglePressOrADoublePress)
{
    showSewing();
    // Two presses 200 ms apart: one function 39, no mode.
    function(46);
    advance(20);
    function(46);
    advance(60);
    EXPECT_EQ(taken(), (std::vector<std::string>{"vf 39"}));

    // One press: Setup / Home once its 350 ms have passed.
    function(46);
    advance(33);
    EXPECT_TRUE(taken().empty());
    advance(15);
    EXPECT_EQ(taken(), (std::vector<std::string>{"mode 3/160"}));
}

TEST_F(KmtWindowTest, ASinglePressStopsTheRunControlFirst)
{
    showSewing();
    upperShaftSecurity(true);
    function(46);
    advance(38);
    EXPECT_EQ(taken(), (std::vector<std::string>{"vf 34"}));
    advance(30);
    EXPECT_TRUE(taken().empty());
    upperShaftSecurity(false);
    advance(12);
    EXPECT_EQ(taken(), (std::vector<std::string>{"mode 3/160"}));

    // A run control that stays active: nothing after the 1.5 s of looking.
    upperShaftSecurity(true);
    function(46);
    advance(38 + 170);
    EXPECT_EQ(taken(), (std::vector<std::string>{"vf 34"}));
    upperShaftSecurity(false);
    advance(20);
    EXPECT_TRUE(taken().empty());
}

TEST_F(KmtWindowTest, EachModeShowsItsPage)
{
    showSewing();
    EXPECT_TRUE(matchesGolden("kmt-mode0"));
    set(102, 1);
    ticks(10);
    EXPECT_EQ(card("modeDeck"), 1);
    EXPECT_TRUE(matchesGolden("kmt-mode1"));
    tap(244 + 180 + 28, 135 + 33);
    EXPECT_EQ(requested(646), (std::vector<double>{2.0}));
    set(102, 1);
    set(646, 2);
    ticks(10);
    EXPECT_EQ(card("modeDeck"), 2);
    EXPECT_TRUE(matchesGolden("kmt-mode2"));
    mode(6, 5);
    ticks(10);
    EXPECT_EQ(card("modeDeck"), 3);
    EXPECT_TRUE(matchesGolden("kmt-mode3"));
}

TEST_F(KmtWindowTest, OneTensionChangeMovesTheGaugeOfEveryBar)
{
    showSewing();
    const std::vector<UIF::CUIFWidget*> gauges = widgetsOnModel("modifiedPercentage");
    ASSERT_EQ(gauges.size(), 5u);
    const std::pair<double, int> table[] = {{0.0, 0}, {0.15, 1}, {0.5, 5}, {0.95, 9}, {1.0, 9}};
    for (const auto& [tension, expected] : table) {
        set(14, tension);
        for (UIF::CUIFWidget* gauge : gauges) EXPECT_EQ(cardOf(gauge), expected) << tension;
    }
}

TEST_F(KmtWindowTest, TheStatusTileShowsModeDriveAndItsIcon)
{
    showSewing();
    // The tile's picture, summed over its square: each picture draws its own.
    const auto tile = [&] {
        std::uint64_t sum = 0;
        for (int y = 229; y < 260; ++y)
            for (int x = 12; x < 43; ++x) sum = sum * 31 + (pixel(x, y) & PegRGBMask);
        return sum;
    };
    const std::uint64_t idle = tile();
    upperShaftSecurity(true);
    const std::uint64_t running = tile();
    mode(6, 5);
    const std::uint64_t freeHand = tile();
    upperShaftSecurity(false);
    EXPECT_EQ(tile(), freeHand);
    mode(6, 6);
    set(102, 1);
    EXPECT_EQ(tile(), idle);
    EXPECT_NE(idle, running);
    EXPECT_NE(idle, freeHand);
    EXPECT_NE(running, freeHand);
}

TEST_F(KmtWindowTest, TheBobbinButtonSwitchesTheWinderOnBeforeThePageChanges)
{
    showSewing();
    auto* pages = dynamic_cast<UIF::CUIFCardDeck*>(find("pageDeck"));
    ASSERT_NE(pages, nullptr);
    tap(29, 163 + 27);
    EXPECT_EQ(requested(181), (std::vector<double>{1.0}));
    EXPECT_EQ(pages->getModel()->getValue(), 0.0f) << "the page waits for the slide-out";
    ticks(10);
    EXPECT_EQ(card("pageDeck"), 2);
    // The return button over the tile goes back, after the page's content has slid out.
    tap(29, 163 + 27);
    ticks(12);
    EXPECT_EQ(card("pageDeck"), 0);
}

TEST_F(KmtWindowTest, ThePresserFootButtonAsksForTheFootUpWhileItIsDown)
{
    showSewing();
    tap(29, 81);
    EXPECT_EQ(requested(54), (std::vector<double>{1.0}));
}

TEST_F(KmtWindowTest, TheStitchStripDrawsOneMarkMoreThanTwoPerStitchPerInch)
{
    // White marks over a black display.
    ui.run([&] { presentation.SetColor(PegRGB(0, 0, 0)); });
    showSewing();
    // Marks as the column x 120 shows them below the foot picture (y 140 on): a row is inside a
    // mark when it differs from the same row left of the strip.
    const auto marks = [&] {
        std::string rows;
        for (int y = 140; y < 268; ++y) rows += pixel(120, y) != pixel(117, y) ? '#' : '.';
        return rows;
    };
    set(646, 10);
    std::string expected;
    for (int y = 140; y < 268; ++y) expected += ((y - 128) % 11 < 8 && y <= 256) ? '#' : '.';
    EXPECT_EQ(marks(), expected);
    set(646, 1);
    expected.clear();
    for (int y = 140; y < 268; ++y) expected += ((y - 128) % 46 < 43 && y < 128 + 138) ? '#' : '.';
    EXPECT_EQ(marks(), expected);
    announce(long_(646, 0, 0, 100));
    EXPECT_EQ(marks(), std::string(128, '.'));
}

TEST_F(KmtWindowTest, PlusIsDisabledAtTheMaximumAndHeldItRepeatsFaster)
{
    showSewing();
    auto* plus = find("m0.spi.plus");
    ASSERT_NE(plus, nullptr);
    const int x = 180 + 13 + 167 + 31;
    const int y = 9 - 1 + 27;
    post(PM_LBUTTONDOWN, x, y);
    std::vector<int> at{0};
    for (int tick = 1; tick <= 65; ++tick) {
        const std::size_t before = requested(646).size();
        ticks(1);
        if (requested(646).size() > before) at.push_back(tick);
    }
    post(PM_LBUTTONUP, x, y);
    EXPECT_EQ(at, (std::vector<int>{0, 9, 16, 23, 30, 37, 44, 51, 58, 65}));
    EXPECT_EQ(requested(646), (std::vector<double>{11, 11, 11, 12, 13, 14, 16, 18, 19, 20}));

    set(646, 100);
    EXPECT_FALSE(plus->isEnabled());
    EXPECT_TRUE(widget("m0.spi.minus").isEnabled());
}

TEST_F(KmtWindowTest, APressInTheSlidersMiddleSetsTheMiddleOfTheRange)
{
    showSewing();
    // The idle-speed touch bar: content (13, 9) + group (0, 147) + bar (18, 3, 196, 40).
    const int x = 180 + 13 + 18 + 98;
    const int y = 9 + 147 + 3 + 20;
    post(PM_LBUTTONDOWN, x, y);
    post(PM_LBUTTONUP, x, y);
    const std::vector<double> values = requested(641);
    ASSERT_FALSE(values.empty());
    EXPECT_NEAR(values.front(), 550.0, 900.0 / 196.0);
}

TEST_F(KmtWindowTest, ModeTwoStartsAtTwoAndRestoresItsOwnValue)
{
    showSewing();
    tap(180 + 244 + 28, 135 + 33);
    EXPECT_EQ(requested(102), (std::vector<double>{1.0}));
    EXPECT_EQ(requested(646), (std::vector<double>{2.0}));
    set(102, 1);
    set(646, 2);
    ticks(10);
    ASSERT_EQ(card("modeDeck"), 2);
    // SPI 4, then mode 1: the value before mode 2 comes back.
    tap(180 + 13 + 55 + 59, 9 + 98 + 27);
    EXPECT_EQ(requested(646).back(), 4.0);
    set(646, 4);
    tap(180 + 244 + 28, 69 + 33);
    EXPECT_EQ(requested(646).back(), 10.0);
    set(102, 1);
    set(646, 10);
    ticks(10);
    ASSERT_EQ(card("modeDeck"), 1);
    tap(180 + 244 + 28, 135 + 33);
    EXPECT_EQ(requested(646).back(), 4.0);
}

TEST_F(KmtWindowTest, HostileValuesGiveADefinedCardOrNone)
{
    showSewing();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float v : {nan, inf, -inf, 3.4e38f, -3.4e38f}) {
        announce(new CParameter(14, new CVariant(v), new CVariant(0.0f), new CVariant(1.0f)));
        announce(new CParameter(337, new CVariant(v), new CVariant(0.0f), new CVariant(100.0f)));
        announce(new CParameter(646, new CVariant(v), new CVariant(1.0f), new CVariant(100.0f)));
        ticks(1);
        for (UIF::CUIFWidget* gauge : widgetsOnModel("modifiedPercentage")) {
            const int at = cardOf(gauge);
            EXPECT_TRUE(at >= -1 && at < 10) << v;
        }
        pixel(0, 0);
    }
    // No value at all, and limits the wrong way round.
    announce(new CParameter(14));
    announce(new CParameter(646));
    announce(new CParameter(337, new CVariant(std::int32_t(50)), new CVariant(std::int32_t(100)), new CVariant(std::int32_t(0))));
    announce(new CParameter(14, new CVariant(0.5f), new CVariant(1.0f), new CVariant(0.0f)));
    ticks(1);
    pixel(0, 0);
    set(14, 0.5);
    set(646, 10);
    for (UIF::CUIFWidget* gauge : widgetsOnModel("modifiedPercentage")) EXPECT_EQ(cardOf(gauge), 5);
}

TEST_F(KmtWindowTest, EnteringSetupShowsTheBusyCardAndLeavingItTheSewingCard)
{
    showSewing();
    ui.run([&] { app->onEnterSetup(); });
    ticks(10);
    EXPECT_EQ(card("screenDeck"), 1);
    ui.run([&] { app->onExitSetup(); });
    ticks(10);
    EXPECT_EQ(card("screenDeck"), 0);
    function(46);
    advance(50);
    EXPECT_EQ(taken(), (std::vector<std::string>{"mode 3/160"}));
}

TEST_F(KmtWindowTest, HidingTheSewingCardTakesOffItsOwnRouteOnly)
{
    showSewing();
    // Another window takes 46 over the sewing card's route.
    auto* other = action("other");
    ui.run([&] { app->getVFMActionDelegator()->pushActionDelegator(46, other); });
    setActive(1.0f);
    function(46);
    advance(50);
    EXPECT_EQ(journal.take(), (std::vector<std::string>{"other"}));
    EXPECT_TRUE(taken().empty());
    ui.run([&] { app->getVFMActionDelegator()->popActionDelegator(46); });
    function(46);
    advance(50);
    EXPECT_TRUE(journal.take().empty());
    EXPECT_TRUE(taken().empty()) << "the card's route went with the card";
}

TEST_F(KmtWindowTest, TheRightHandDeckSlidesInAndOutBeforeTheNextPage)
{
    ui.run([&] {
        window->build(&presentation);
        settleHere();
    });
    UIF::CUIFWidget* deck = find("rightDeck");
    ASSERT_NE(deck, nullptr);
    const auto offset = [&] {
        int x = 0;
        ui.run([&] { x = deck->mReal.wLeft - 180; });
        return x;
    };
    setActive(0.0f);
    std::vector<int> in{offset()};
    for (int i = 0; i < 8; ++i) {
        ticks(1);
        in.push_back(offset());
    }
    EXPECT_EQ(in, (std::vector<int>{300, 126, 53, 22, 9, 3, 1, 0, 0}));

    // The tension button: the deck slides out, and the tension page shows at its end.
    post(PM_LBUTTONDOWN, 29, 27);
    std::vector<int> out{};
    std::vector<int> pages{};
    for (int i = 0; i < 10; ++i) {
        out.push_back(offset());
        pages.push_back(card("pageDeck"));
        ticks(1);
    }
    post(PM_LBUTTONUP, 29, 27);
    EXPECT_EQ(out, (std::vector<int>{0, 173, 246, 277, 290, 296, 298, 299, 299, 300}));
    EXPECT_EQ(pages, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));

    // Back on the sewing page, after the tension page's content has slid out, it slides in again.
    tap(29, 27);
    for (int i = 0; i < 10 && card("pageDeck") != 0; ++i) ticks(1);
    EXPECT_EQ(card("pageDeck"), 0);
    EXPECT_EQ(offset(), 300);
    ticks(10);
    EXPECT_EQ(offset(), 0);
}

TEST_F(KmtWindowTest, AModePageSlidesItsContentInWhenItShows)
{
    showSewing();
    UIF::CUIFWidget* content = find("m1.content");
    UIF::CUIFWidget* frame = content ? dynamic_cast<UIF::CUIFWidget*>(content->Parent()) : nullptr;
    ASSERT_TRUE(content && frame);
    const auto offset = [&] {
        int x = 0;
        ui.run([&] { x = content->mReal.wLeft - frame->mReal.wLeft; });
        return x;
    };
    for (int round = 0; round < 2; ++round) {
        set(102, 1);
        std::vector<int> in{offset()};
        for (int i = 0; i < 8; ++i) {
            ticks(1);
            in.push_back(offset());
        }
        EXPECT_EQ(in, (std::vector<int>{-229, -96, -40, -17, -7, -3, -1, 0, 0})) << round;
        set(102, 0);
        ticks(10);
    }
}

TEST_F(KmtWindowTest, CloseStopsSlidesRepeatsAndAPendingPress)
{
    // Mid-slide.
    ui.run([&] {
        window->build(&presentation);
        settleHere();
    });
    setActive(0.0f);
    ticks(3);
    ui.run([&] { window->close(); });
    ticks(12);

    // While plus is held and with a press of 46 pending.
    showSewing();
    post(PM_LBUTTONDOWN, 180 + 13 + 167 + 31, 9 - 1 + 27);
    ticks(12);
    function(46);
    advance(10);
    const std::size_t sent = requested(646).size();
    ui.run([&] { window->close(); });
    ticks(20);
    advance(50);
    post(PM_LBUTTONUP, 180 + 13 + 167 + 31, 9 - 1 + 27);
    EXPECT_EQ(requested(646).size(), sent);
    EXPECT_TRUE(taken().empty());
}

// A hundred build-close cycles leave the small-object allocator and the heap where they were.
TEST_F(KmtWindowTest, AHundredBuildCloseCyclesLeaveNothingBehind)
{
    const auto cycle = [&] {
        ui.run([&] {
            window->build(&presentation);
            settleHere();
            window->close();
        });
        settle();
    };
    cycle();
    std::size_t blocks = 0;
    std::uint32_t heap = 0;
    ui.run([&] {
        blocks = screen_testing::liveSmallObjects();
        heap = OSSI::CMemoryAccount::global().getTotal();
    });
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) cycle();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    ui.run([&] {
        EXPECT_EQ(screen_testing::liveSmallObjects(), blocks);
        // Other workers' queues give back or take a few bytes meanwhile; a tree left behind
        // would be a hundred of them.
        EXPECT_LT(OSSI::CMemoryAccount::global().getTotal(), heap + 4 * 1024);
    });
    EXPECT_EQ(rootsIn(presentation), 0);
    RecordProperty("cycles_ms", std::to_string(took.count()));
}
