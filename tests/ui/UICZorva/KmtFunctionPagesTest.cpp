// The stitch-regulator window's function pages of the back kick and the handle keys: the stop
// of the run control when one shows, the choice of a code, the close, the debug-only code and
// the grid's overlapping buttons.
#include "ui/UICZorva/KmtWindowTesting.h"

#include "ui/UICZorva/CUIModelActiveHandleType.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"

namespace kmt_function_pages_test {

using kmt_testing::KmtWindowTest;
using PARI::CParameter;
using PARI::CVariant;

// Each constant adds an origin, the button's offset and half its size, so a tap lands in the
// middle: bar top 210, button top 3 and half height 25 give 238.
constexpr int kBarY = 210 + 3 + 25;
constexpr int kBackKickX = 190 + 1 + 60;
constexpr int kKey0X = 190 + 3 + 30;
constexpr int kClose[] = {403 + 26, 21};
// A grid cell's centre on the screen: the grid at (96, 32), 60 x 50 buttons.
constexpr int cellX(int x) { return 96 + x + 30; }
// For example, the cell at (116, 51) is tapped at (242, 108).
constexpr int cellY(int y) { return 32 + y + 25; }

class KmtFunctionPagesTest : public KmtWindowTest {
protected:
    void openBackKick()
    {
        showSewing();
        tap(kBackKickX, kBarY);
        ASSERT_EQ(card("dialogDeck"), 1);
    }
    // The keys replace the back-kick button only once parameter 650 reports a handle set, so it is
    // set before the tap. In dialogDeck, card 0 means no page, 1 the back-kick page and 2 the page
    // of key 0.
    void openKey0()
    {
        showSewing();
        set(650, 1);
        tap(kKey0X, kBarY);
        ASSERT_EQ(card("dialogDeck"), 2);
    }
    void debugWord(const char* text)
    {
        announce(new CParameter(259, new CVariant(std::string(text)), nullptr, nullptr));
    }
    void announceBool(std::int32_t id, bool value)
    {
        announce(new CParameter(id, new CVariant(value), new CVariant(false), new CVariant(true)));
    }
    // The state index and the back picture of the grid button at the screen point.
    std::pair<int, std::string> lookAt(const char* grid, int x, int y)
    {
        // The pair stays at -1 and an empty name when no child widget contains the point.
        std::pair<int, std::string> look{-1, ""};
        ui.run([&] {
            settleHere();
            // The search stops at the first child containing the point. That is unambiguous for
            // cell centres, since neighbours share just two columns at their edges.
            for (PegThing* thing = widget(grid).First(); thing; thing = thing->Next()) {
                auto* button = dynamic_cast<UIF::CUIFWidget*>(thing);
                if (!button || !thing->mReal.Contains(x, y)) continue;
                look.first = button->getStateIndex();
                UIF::CUIFVisualAspect* aspect = button->getCurrentAspect();
                auto* back = aspect && aspect->getBackBitmap()
                                 ? dynamic_cast<UIF::CUIFLoadableBitmapProvider*>(aspect->getBackBitmap()->getBitmap())
                                 : nullptr;
                if (back) look.second = back->getName();
                break;
            }
        });
        return look;
    }
};

TEST_F(KmtFunctionPagesTest, ShowingWithTheSecurityActiveStopsTheRunControlOnce)
{
    showSewing();
    // Reading the log empties it. This call drops what showing the card left there, so the next
    // one holds only what follows.
    taken();
    upperShaftSecurity(true);
    tap(kBackKickX, kBarY);
    ASSERT_EQ(card("dialogDeck"), 1);
    EXPECT_EQ(taken(), (std::vector<std::string>{"vf 34"}));
    upperShaftSecurity(false);
    // Four more ticks after the signal has dropped show that the stop is not sent a second time.
    ticks(4);
    EXPECT_EQ(taken(), (std::vector<std::string>{}));
}

TEST_F(KmtFunctionPagesTest, ACodeIsRequestedThenThePageClosesWithOneSave)
{
    // Back-kick page cells: code at (x, y) in the grid.
    const std::tuple<int, int, double> table[] = {{116, 0, 2.0}, {174, 0, 3.0}, {0, 0, 6.0}};
    openBackKick();
    int saves = 0;
    for (const auto& [x, y, code] : table) {
        // The first round finds the page already open from openBackKick; later rounds must reopen
        // it, because each choice closes it.
        if (card("dialogDeck") != 1) {
            tap(kBackKickX, kBarY);
            ASSERT_EQ(card("dialogDeck"), 1);
        }
        EXPECT_EQ(requests->saves.load(), saves) << "showing saves nothing";
        // The request history keeps growing over the rounds, so each one compares with the count
        // just before its press.
        const std::size_t before = requested(663).size();
        post(PM_LBUTTONDOWN, cellX(x), cellY(y));
        EXPECT_EQ(requested(663).size(), before) << "on release";
        post(PM_LBUTTONUP, cellX(x), cellY(y));
        const std::vector<double> values = requested(663);
        ASSERT_EQ(values.size(), before + 1) << code;
        EXPECT_EQ(values.back(), code);
        EXPECT_EQ(card("dialogDeck"), 0) << code;
        EXPECT_EQ(requests->saves.load(), ++saves) << code;
        // The right-hand deck slides back in after the page closes; without this wait the next tap
        // on the bar could miss the button.
        ticks(10);
    }
}

TEST_F(KmtFunctionPagesTest, TheSelectedCodeClosesThePageAndSavesLikeAnyOther)
{
    openBackKick();
    // Cell 58 holds code 0, the one the table above leaves out. The page closes and saves here
    // too.
    tap(cellX(58), cellY(0));
    EXPECT_EQ(card("dialogDeck"), 0);
    EXPECT_EQ(requests->saves.load(), 1);
}

TEST_F(KmtFunctionPagesTest, CloseSavesAndChangesNothing)
{
    openKey0();
    tap(kClose[0], kClose[1]);
    EXPECT_EQ(card("dialogDeck"), 0);
    // Closing counts as one save although no code was requested for key 0 (parameter 651).
    EXPECT_EQ(requests->saves.load(), 1);
    EXPECT_TRUE(requested(651).empty());
}

TEST_F(KmtFunctionPagesTest, CodeSevenOnlyWithTheDebugWord)
{
    // Only the exact upper-case word reveals the button: another case, a longer word and an empty
    // word do not. With the accepted word first, the later rows also show that the button goes
    // away again.
    const std::pair<const char*, bool> table[] = {{"DEBUG", true}, {"debug", false}, {"DEBUGX", false}, {"", false}};
    openKey0();
    for (const auto& [word, shown] : table) {
        // The word changes while the page is open, so the button has to follow the parameter and
        // not just its value at opening.
        debugWord(word);
        const std::size_t before = requested(651).size();
        tap(cellX(116), cellY(51));
        EXPECT_EQ(requested(651).size(), before + (shown ? 1 : 0)) << word;
        if (shown) {
            EXPECT_EQ(requested(651).back(), 7.0);
        }
        // A request closes the page and it must be reopened for the next word; a tap on the hidden
        // button leaves it open.
        if (card("dialogDeck") != 2) {
            ticks(10);
            tap(kKey0X, kBarY);
        }
        ASSERT_EQ(card("dialogDeck"), 2) << word;
    }
}

TEST_F(KmtFunctionPagesTest, ACodeOutsideTheLimitsIsInert)
{
    showSewing();
    // The value is 0 and the limits are 0 to 2, so code 3 at x 174 lies one above the maximum.
    announce(long_(663, 0, 0, 2));
    tap(kBackKickX, kBarY);
    tap(cellX(174), cellY(0));
    EXPECT_TRUE(requested(663).empty()) << "code 3 above the maximum";
    EXPECT_EQ(card("dialogDeck"), 1);
}

TEST_F(KmtFunctionPagesTest, ACodeOutsideTheLimitsShowsTheDisabledPicture)
{
    showSewing();
    announce(long_(663, 2, 0, 2));
    tap(kBackKickX, kBarY);
    ASSERT_EQ(card("dialogDeck"), 1);
    // Back-kick cells: 6 at x 0, 0 at 58, 2 at 116 (the value), 3 at 174.
    const std::tuple<int, int, const char*> table[] = {{0, 1, "BUTTONSTANDARDSQUAREDISABLED"},
                                                       {58, 0, "BUTTONSTANDARDSQUARENORMAL"},
                                                       {116, 2, "BUTTONSTANDARDSQUAREPRESSED"},
                                                       {174, 1, "BUTTONSTANDARDSQUAREDISABLED"}};
    for (const auto& [x, state, picture] : table) {
        // State 0 goes with the normal picture, 1 with the disabled and 2 with the pressed one.
        // Comparing both catches a button in the right state that draws the wrong picture.
        EXPECT_EQ(lookAt("backKickPage.grid", cellX(x), cellY(0)), (std::pair<int, std::string>{state, picture})) << x;
    }
    // Wider limits enable them at once.
    announce(long_(663, 2, 0, 7));
    EXPECT_EQ(lookAt("backKickPage.grid", cellX(174), cellY(0)).first, 0);
}

TEST_F(KmtFunctionPagesTest, TheLocationFollowsTheActiveHandleTypeWhileThePageShows)
{
    // Card 0 is empty, so the deck then shows nothing (-1).
    announce(long_(645, 0, 0, 1));
    announceBool(677, false);
    ui.run([&] { UICZorva::CUIModelActiveHandleType::create(ui.thread); });
    showSewing();
    EXPECT_EQ(card("key0Page.location"), -1) << "no handles";
    // Attached without the safety signal: decided after 500 ms as micro-stippling handles.
    set(650, 1);
    tap(kKey0X, kBarY);
    ASSERT_EQ(card("dialogDeck"), 2);
    // Going by the 500 ms limit, a step is 10 ms: 49 steps reach 490 ms, still undecided, and two
    // more reach 510 ms.
    advance(49);
    EXPECT_EQ(card("key0Page.location"), -1);
    advance(2);
    EXPECT_EQ(card("key0Page.location"), 2);
    set(650, 0);
    EXPECT_EQ(card("key0Page.location"), -1);
    // Attached with the signal following within 500 ms: standard handles.
    set(650, 1);
    advance(30);
    announceBool(677, true);
    // The signal arrives after 30 steps, about 300 ms, and settles the type at once without
    // waiting for the rest of the time.
    EXPECT_EQ(card("key0Page.location"), 1);
    EXPECT_EQ(card("dialogDeck"), 2);
    // The page follows the model while it shows, so the window is closed and its pending work
    // settled before the model is destroyed, all on the UI thread.
    ui.run([&] {
        window->close();
        settleHere();
        UICZorva::CUIModelActiveHandleType::destroy();
    });
}

TEST_F(KmtFunctionPagesTest, WhereTwoButtonsOverlapTheLaterOneTakesTheTouch)
{
    openKey0();
    // Code 6 at x 0 and code 1 at x 58 overlap on x 58 and 59; code 1 is added later.
    tap(96 + 59, cellY(0));
    // Screen x 155 is grid x 59, the last column of code 6 (0 to 59) and the second of code 1 (58
    // to 117). The single entry shows that the touch reaches one button, not both.
    EXPECT_EQ(requested(651), (std::vector<double>{1.0}));
}

TEST_F(KmtFunctionPagesTest, TheKeyPageDrawsItsGridAndCloseButton)
{
    set(651, 2);
    openKey0();
    EXPECT_TRUE(matchesGolden("kmt-function-key0"));
}

}  // namespace kmt_function_pages_test
