// The stitch-regulator window as a whole: the page switches of its wiring, which widget takes a
// touch at points over all pages, a second page switch during a running slide, one save on each
// path that stores, and the golden dump of the whole tree.
#include "ui/UICZorva/KmtProfileTesting.h"

#include <array>
#include <functional>
#include <map>

#include "interfaces/ASLI/StitchRegulatorMessages.h"
#include "ui/UICZorva/screens/KmtScreen.h"
#include "ui/UICZorva/screens/ScreenCompiler.h"
#include "ui/UICZorva/screens/ScreenDump.h"

namespace kmt_screen_acceptance_test {

using kmt_testing::kProfileIconX;
using kmt_testing::kProfileListTile;
using kmt_testing::kProfileRowTop;
using kmt_testing::kProfileRowX;
using PARI::CParameter;
using PARI::CVariant;

// Touch points in the left bar: a tile's top plus 27, so the bobbin tile is touched at y 190 and
// the status tile at y 243, the points probed below.
constexpr int kAcceptTensionTile[] = {29, 27};
constexpr int kAcceptBobbinTile[] = {29, 163 + 27};
constexpr int kAcceptStatusTile[] = {29, 216 + 27};
// One point closes several pages: the tests expect the tension, profile list and filter pages each
// to have their own close button here.
constexpr int kAcceptClose[] = {454, 26};

class KmtScreenAcceptanceTest : public kmt_testing::KmtProfileTest {
protected:
    // The widget that takes a touch at the point: its id, else its help topic, else "#N";
    // "none" when nothing does.
    std::string takerAt(int x, int y)
    {
        // Stays "none" on the early return below, which leaves only the lambda, not takerAt().
        std::string name = "none";
        ui.run([&] {
            settleHere();
            // The search starts at the presentation, not at the window, so an overlay above the
            // pages is found as well. PegPoint holds 16-bit coordinates and the braces refuse a
            // narrowing int, hence the casts.
            PegThing* thing = presentation.FindLowestThingContaining(&presentation, PegPoint{std::int16_t(x), std::int16_t(y)});
            // The cast is valid only once isWidget() has agreed; anything else becomes null and
            // has to end as "no node" in the lookup that follows.
            auto* widget = UIF::CUIFWidget::isWidget(thing) ? static_cast<UIF::CUIFWidget*>(thing) : nullptr;
            const UICZorva::screens::CCompiledNode* node = window->getScreen().nodeOf(widget);
            if (!node) return;
            if (!node->id.empty()) {
                name = node->id;
            } else if (!node->help.empty()) {
                name = node->help;
            } else {
                name = node->name();
            }
        });
        return name;
    }
    // Reads two ints, x then y. Waits 25 ticks after the tap so that a page slide has ended before
    // the caller checks a deck's card; a test of the slide itself has to use tap() instead.
    void go(const int* point)
    {
        tap(point[0], point[1]);
        ticks(25);
    }
};

TEST_F(KmtScreenAcceptanceTest, TheWiringSwitchesPagesFromNinetySixWidgets)
{
    // Works on the screen's description compiled afresh, so the counts do not depend on what the
    // fixture's window currently shows.
    const UICZorva::screens::CCompiledScreen& screen = UICZorva::screens::compileScreen(UICZorva::screens::kmtScreen());
    ASSERT_TRUE(screen.ok());
    std::map<std::string, int> byDeck;
    std::map<std::string, int> byCard;
    int all = 0;
    for (const auto& ref : screen.wiring) {
        if (ref.text != "nav") continue;
        ++all;
        // Argument 1 of a "nav" entry is the deck and argument 2 the card, so a switch to card 1
        // of pageDeck counts under "pageDeck" and "pageDeck:1".
        ++byDeck[ref.args[1].text];
        ++byCard[ref.args[1].text + ":" + ref.args[2].format()];
    }
    EXPECT_EQ(all, 96);
    // The maps are compared whole, so a deck or card that is not listed fails too. The sums must
    // agree when a switch is added: 47 + 35 + 14 = 96, and for pageDeck 14 + 5 + 6 + 5 + 5 = 35.
    EXPECT_EQ(byDeck, (std::map<std::string, int>{{"dialogDeck", 47}, {"pageDeck", 35}, {"profile.deck", 14}}));
    EXPECT_EQ(byCard, (std::map<std::string, int>{{"dialogDeck:0", 42},
                                                  {"dialogDeck:1", 1},
                                                  {"dialogDeck:2", 1},
                                                  {"dialogDeck:3", 1},
                                                  {"dialogDeck:4", 1},
                                                  {"dialogDeck:5", 1},
                                                  {"pageDeck:0", 14},
                                                  {"pageDeck:1", 5},
                                                  {"pageDeck:2", 6},
                                                  {"pageDeck:3", 5},
                                                  {"pageDeck:4", 5},
                                                  {"profile.deck:0", 3},
                                                  {"profile.deck:1", 11}}));
}

TEST_F(KmtScreenAcceptanceTest, EachPointOverThePagesReachesItsWidget)
{
    struct Case {
        int x, y;
        const char* taker;
    };
    store(3);
    // Index 1 is the second stored profile, "P2" with tension 0.6; live(1) gives the machine the
    // same settings, so nothing differs from the stored profile.
    current(1);
    live(1);
    announce(new CParameter(259, new CVariant(std::string("DEBUG")), nullptr, nullptr));
    showSewing();
    // The sewing page in mode 0: the bar, the tabs where they overlap (the later one lies
    // over the earlier), the foot toggle under the overlay's empty card.
    const Case sewing[] = {{29, 27, "w5207"},    {29, 81, "w5208"},    {29, 135, "w5209"}, {29, 190, "w5276"},
                           {452, 69, "m0.tab1"}, {452, 135, "m0.tab2"}, {452, 203, "m0.tab3"}, {120, 100, "footArea"}};
    for (const Case& c : sewing) EXPECT_EQ(takerAt(c.x, c.y), c.taker) << c.x << "," << c.y;
    // Mode 1 adds its first tab last: it lies over the current one.
    set(102, 1);
    ticks(10);
    // The same point belonged to m0.tab1 in mode 0, so this also shows that the hidden mode page
    // no longer takes touches.
    EXPECT_EQ(takerAt(452, 69), "m1.tab0");
    EXPECT_EQ(takerAt(452, 135), "m1.tab2");
    set(102, 0);
    ticks(10);

    // On each full page its return button lies over the bar's button that opened it, also
    // beyond the bar's width.
    const std::pair<const int*, std::vector<Case>> pages[] = {
        {kAcceptTensionTile, {{29, 27, "tensionReturn"}, {61, 27, "tensionReturn"}, {29, 81, "w5208"}, {454, 26, "tension.close"}}},
        {kAcceptBobbinTile, {{29, 190, "bobbinReturn"}, {61, 190, "bobbinReturn"}, {29, 27, "w5207"}}},
        {kProfileListTile, {{29, 135, "profileReturn"}, {61, 135, "profileReturn"}, {400, 20, "w5271"}, {454, 26, "profile.close"}}},
        {kAcceptStatusTile, {{29, 243, "filterReturn"}, {61, 243, "filterReturn"}, {454, 26, "filter.close"}}},
    };
    for (const auto& [tile, cases] : pages) {
        go(tile);
        for (const Case& c : cases) EXPECT_EQ(takerAt(c.x, c.y), c.taker) << c.x << "," << c.y;
        go(kAcceptClose);
        // Each round has to start from the sewing page, as the next tile is tapped there; a page
        // left open would make the later points meaningless.
        ASSERT_EQ(card("pageDeck"), 0);
    }

    // The editing card: where delete covers close, delete; the name button.
    go(kProfileListTile);
    // Row 2, the current profile: x is 413 and y is 68 + 43 = 111. The temporary array lives until
    // the call returns, which is as long as go() needs the pointer.
    go(std::array<int, 2>{kProfileIconX, kProfileRowTop + 43}.data());
    ASSERT_EQ(card("profile.deck"), 1);
    const Case editing[] = {{430, 20, "w5272"}, {460, 20, "card.close"}, {240, 23, "w5284"}, {93, 23, "card.crumb"}};
    for (const Case& c : editing) EXPECT_EQ(takerAt(c.x, c.y), c.taker) << c.x << "," << c.y;
    go(kAcceptClose);

    // With the warning up the overlay takes every touch.
    announce(long_(101, 1, 0, 1));
    announce(new CParameter(84, new CVariant(true), new CVariant(false), new CVariant(true)));
    ui.run([&] { ASLI::CMsgASLFabricMovedTooFast::CMsgASLFabricMovedTooFastSender().send(); });
    settle();
    // Reuses the sewing page's points, each of which had a different taker before the message was
    // sent.
    for (const Case& c : sewing) EXPECT_EQ(takerAt(c.x, c.y), "tooFast.warning") << c.x << "," << c.y;
}

TEST_F(KmtScreenAcceptanceTest, ASecondPageSwitchDuringTheSlideOutLosesNoPageAndDoublesNone)
{
    showSewing();
    go(kProfileListTile);
    ASSERT_EQ(card("pageDeck"), 3);
    int tensionShows = 0;
    // Counts into the test's own variable, because the action object itself is handed over to the
    // widget.
    struct Counter : UIF::IUIFActionCB {
        explicit Counter(int& n) : count(n) {}
        void execute(PegThing*) override { ++count; }
        int& count;
    };
    // Added after the list page has opened, so only shows caused by the two switches below are
    // counted.
    ui.run([&] { widget("tension.content").addShowAction(new Counter(tensionShows)); });
    // Close, and two ticks into the slide the bar's tension button.
    tap(kAcceptClose[0], kAcceptClose[1]);
    // Two ticks are short enough that the deck still reports the list page, which the next check
    // confirms; otherwise the second tap would not fall into the slide.
    ticks(2);
    EXPECT_EQ(card("pageDeck"), 3) << "still sliding out";
    // A plain tap, since go() would wait out the very ticks in which the loop below watches the
    // deck.
    tap(kAcceptTensionTile[0], kAcceptTensionTile[1]);
    std::vector<int> pages;
    for (int i = 0; i < 25; ++i) {
        ticks(1);
        // Notes a card only when it differs from the last one: 3, 3, 1, 1 becomes {3, 1}. A detour
        // over the sewing page, {3, 0, 1}, breaks the limit of two, and a page shown twice breaks
        // the count of shows.
        if (pages.empty() || pages.back() != card("pageDeck")) pages.push_back(card("pageDeck"));
    }
    EXPECT_EQ(pages.back(), 1) << "the last switch wins";
    EXPECT_EQ(tensionShows, 1);
    EXPECT_LE(pages.size(), 2u);
}

TEST_F(KmtScreenAcceptanceTest, EachPathThatStoresSendsItsSaves)
{
    store(5);
    // Index 3 is the fourth profile, "P4" with tension 0.8, shown in row 4; the paths below rely
    // on it being current.
    current(3);
    live(3);
    announce(new CParameter(259, new CVariant(std::string("DEBUG")), nullptr, nullptr));
    announce(long_(668, 0, 0, 2));
    showSewing();
    // The paths run in order on one window and build on each other's end state. An ASSERT inside
    // run leaves only that lambda, so the following paths still run.
    struct Path {
        const char* name;
        std::function<void()> run;
        int saves;
    };
    const Path paths[] = {
        {"function page",
         [&] {
             go(std::array<int, 2>{180 + 10 + 1 + 60, 210 + 3 + 25}.data());
             ASSERT_EQ(card("dialogDeck"), 1);
             go(std::array<int, 2>{96 + 58 + 30, 32 + 25}.data());
             ASSERT_EQ(card("dialogDeck"), 0);
         },
         1},
        {"bobbin page",
         [&] {
             // Opening and closing is enough for one save here, while the filter path also taps a
             // control on its page in between.
             go(kAcceptBobbinTile);
             go(kAcceptClose);
         },
         1},
        {"filter page",
         [&] {
             go(kAcceptStatusTile);
             tap(55 + 61 + 66, 195 + 20);
             go(kAcceptClose);
         },
         1},
        {"profile save",
         [&] {
             set(646, 12);
             go(kProfileListTile);
             // Row 4, at y 68 + 3 * 43 = 197. The live stitches are 12 against the stored 10, so
             // the save has a changed value to store.
             go(std::array<int, 2>{kProfileIconX, kProfileRowTop + 3 * 43}.data());
             ASSERT_EQ(card("profile.deck"), 1);
             go(std::array<int, 2>{55 + 18 + 318 + 37, 46 + 166 + 24}.data());
             ASSERT_EQ(card("profile.deck"), 0);
             set(646, 10);
         },
         1},
        {"row select",
         [&] {
             ticks(10);
             // Taps row 2 on the list that the previous path left open, so this path cannot run
             // alone. Selecting closes the page; the fourth profile is then made current again for
             // the delete.
             go(std::array<int, 2>{kProfileRowX, kProfileRowTop + 43}.data());
             ASSERT_EQ(card("pageDeck"), 0);
             current(3);
         },
         1},
        // The delete stores the shortened tables once, when profile 0 has been applied.
        {"delete",
         [&] {
             set(14, 0.825);
             go(kProfileListTile);
             go(std::array<int, 2>{kProfileIconX, kProfileRowTop + 3 * 43}.data());
             ASSERT_EQ(card("profile.deck"), 1);
             // The tap on delete is only the first half: the test then announces index 0 as
             // current in the machine's place, and the save is expected after that.
             go(std::array<int, 2>{55 + 327 + 27, 3 + 19}.data());
             announce(long_(662, 0, 0, 4));
         },
         1},
    };
    for (const Path& path : paths) {
        // The counter runs on over all paths, so only the growth during one path is compared;
        // settling first lets late saves still count for the path that caused them.
        const int before = requests->saves.load();
        path.run();
        settle();
        EXPECT_EQ(requests->saves.load() - before, path.saves) << path.name;
    }
}

TEST_F(KmtScreenAcceptanceTest, TheWholeTreeMatchesItsGoldenDump)
{
    showSewing();
    std::string dump;
    // Dumped on the sewing page inside ui.run and compared outside it, from the copied text. A
    // deliberate change to the tree needs the golden file changed with it.
    ui.run([&] { dump = UICZorva::screens::dumpScreen(window->getScreen()); });
    EXPECT_TRUE(testing_support::matchesGoldenText(dump, "ui/UICZorva", "kmt-tree.txt"));
}

}  // namespace kmt_screen_acceptance_test
