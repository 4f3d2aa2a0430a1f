// The service window on the UI worker: its frame, the main menu and the menu pages "2 Display",
// "4 Signals" and "6 Adjustments", the sub-modes their keys ask for, the debug-only keys, the
// PIN-guarded calibrations and virtual function 46, drawn over the fixture pictures and compared
// with golden dumps of the whole display and of the tree.
#include "ui/UICZorva/ServiceWindowTesting.h"

#include <fstream>
#include <sstream>

#include "ui/UICZorva/CUIActionCalibrateTouch.h"
#include "ui/UICUtil/CUIVFMActionDelegator.h"
#include "ui/UICUtil/IUIWinMsgBox.h"

namespace {

using service_testing::ServiceWindowTest;
using Strings = std::vector<std::string>;
using SubModes = std::vector<std::int32_t>;

// Answers every box with the scripted result and writes the typed text into a confirmed entry.
class PinBoxes : public UICUtil::IUIWinMsgBox::IFactory {
public:
    std::int32_t execute(std::int32_t kind, const char* text, PARI::CParameter* parameter, UICUtil::IUIWinMsgBox**) override
    {
        shown.push_back(std::to_string(kind) + " " + (text != nullptr ? text : ""));
        if (result == UICUtil::IUIWinMsgBox::kConfirmed && parameter != nullptr) parameter->setTemp(new PARI::CVariant(typed));
        return result;
    }
    std::int32_t result = UICUtil::IUIWinMsgBox::kConfirmed;
    std::string typed;
    Strings shown;
};

// The main menu's tiles by their letter, touched in their middle.
constexpr struct {
    const char* id;
    int x, y;
    int card;
} kMainTiles[] = {
    {"main1", 90, 70, 4}, {"main2", 240, 70, 1}, {"main3", 390, 70, 8},
    {"main4", 90, 129, 2}, {"main5", 240, 129, 9}, {"main6", 390, 129, 3},
};

constexpr int kEscX = 432, kEscY = 244;

}  // namespace

TEST_F(ServiceWindowTest, SubModeZeroShowsTheMainMenuWhichAsksForIdle)
{
    show(0);
    EXPECT_EQ(card("rootDeck"), 0);
    EXPECT_EQ(card("menuDeck"), 0);
    EXPECT_EQ(asked(), SubModes{1});
    EXPECT_TRUE(matchesGolden("service-main-menu"));
    ui.run([&] {
        EXPECT_TRUE(testing_support::matchesGoldenText(UICZorva::screens::dumpScreen(window->getScreen()), "ui/UICZorva", "service-tree.txt"));
    });
}

// The window is shown on the sub-mode it is told: a menu page (asking for idle) only for 0 and
// 1, a test page or the fallback page otherwise, which asks for nothing.
TEST_F(ServiceWindowTest, TheFirstPageFollowsTheSubModeAndOnlyAMenuPageAsksForIdle)
{
    const struct {
        std::int32_t runMode, subMode;
        int rootCard;
        SubModes sent;
    } cases[] = {
        {2, 0, 0, {1}}, {2, 1, 0, {1}}, {4, 0, 0, {1}}, {2, 82, 1, {}}, {4, 27, 1, {}}, {2, 107, 1, {}}, {2, 169, 1, {}},
    };
    for (const auto& c : cases) {
        show(c.subMode, c.runMode);
        // The test deck keeps the range of the sub-mode model, which it does not own.
        ui.run([&] { EXPECT_EQ(window->getModelSYMSubMode()->getValue(), float(c.subMode)); });
        EXPECT_EQ(card("rootDeck"), c.rootCard) << c.runMode << "/" << c.subMode;
        EXPECT_EQ(card("menuDeck"), 0) << c.runMode << "/" << c.subMode;
        EXPECT_EQ(asked(), c.sent) << c.runMode << "/" << c.subMode;
        ui.run([&] { window->release(); });
        settle();
        asked();
    }
}

// Back from a test page the menu page it was started from shows again and asks for idle.
TEST_F(ServiceWindowTest, AfterATestTheSubmenuItWasStartedFromShowsAgain)
{
    show(0);
    tap(240, 70);
    asked();
    tap(18 + 42, 42 + 28);
    EXPECT_EQ(asked(), SubModes{27});
    setSubMode(27);
    EXPECT_EQ(card("rootDeck"), 1);
    EXPECT_TRUE(asked().empty());
    setSubMode(1);
    EXPECT_EQ(card("rootDeck"), 0);
    EXPECT_EQ(card("menuDeck"), 1);
    EXPECT_EQ(asked(), SubModes{1});
    EXPECT_TRUE(requested().empty());
}

TEST_F(ServiceWindowTest, TheMainKeysOpenTheirCardsAndEachEscapeLeadsBack)
{
    show(0);
    asked();
    for (const auto& tile : kMainTiles) {
        tap(tile.x, tile.y);
        EXPECT_EQ(card("menuDeck"), tile.card) << tile.id;
        // The service info area shows its pages without changing the sub-mode.
        EXPECT_EQ(asked(), tile.card == 4 ? SubModes{} : SubModes{1}) << tile.id;
        tap(kEscX, kEscY);
        EXPECT_EQ(card("menuDeck"), 0) << tile.id;
        asked();
    }
    EXPECT_TRUE(requested().empty());
    tap(kEscX, kEscY);
    advance(2);
    EXPECT_EQ(requested(), Strings{"3/0"});
}

TEST_F(ServiceWindowTest, EveryLiveKeyAsksForItsSubModeAndDeadKeysForNothing)
{
    welcomeText("DEBUG");
    show(0);
    asked();
    struct Key {
        int mainTile;  // index into the main tiles
        int x, y;      // the key's upper left corner on the screen
        std::int32_t subMode;  // 0: nothing
    };
    const Key keys[] = {
        // "2 Display", the unlabelled keys at (288, 101) and (198, 101) included.
        {1, 18, 42, 27}, {1, 108, 42, 28}, {1, 198, 42, 30}, {1, 288, 42, 29}, {1, 378, 42, 34},
        {1, 288, 101, 165}, {1, 378, 101, 166}, {1, 198, 101, 31}, {1, 18, 101, 0}, {1, 108, 101, 0},
        // "4 Signals": rows 42, 101, 160 on the screen.
        {3, 108, 42, 39}, {3, 288, 42, 41}, {3, 198, 101, 51}, {3, 108, 101, 49}, {3, 288, 101, 32},
        {3, 378, 101, 53}, {3, 198, 160, 57}, {3, 378, 42, 58}, {3, 288, 160, 163}, {3, 378, 160, 164},
        {3, 18, 42, 0}, {3, 198, 42, 0}, {3, 18, 101, 0}, {3, 18, 160, 0}, {3, 108, 160, 0},
        // "6 Adjustments" in debug mode.
        {5, 108, 101, 102}, {5, 378, 42, 87}, {5, 288, 42, 86}, {5, 198, 160, 82},
        {5, 18, 42, 0}, {5, 18, 160, 0}, {5, 288, 101, 0},
    };
    for (const Key& key : keys) {
        const auto& tile = kMainTiles[key.mainTile];
        tap(tile.x, tile.y);
        asked();
        tap(key.x + 42, key.y + 28);
        EXPECT_EQ(asked(), key.subMode ? SubModes{key.subMode} : SubModes{}) << tile.id << " " << key.x << ", " << key.y;
        tap(kEscX, kEscY);
        asked();
    }
    // The second card of "6 Adjustments": "r" and "s".
    for (const auto& [x, subMode] : {std::pair{108, 111}, std::pair{198, 110}}) {
        tap(390, 129);
        tap(282, 244);
        ASSERT_EQ(card("adjDeck"), 1);
        asked();
        tap(x + 42, 70);
        EXPECT_EQ(asked(), SubModes{subMode}) << x;
        tap(kEscX, kEscY);
        EXPECT_EQ(card("adjDeck"), 0);
        tap(kEscX, kEscY);
        asked();
    }
    EXPECT_TRUE(requested().empty());
}

TEST_F(ServiceWindowTest, TheDebugWordShowsTheDebugKeysAndThePaging)
{
    show(0);
    tap(390, 129);
    EXPECT_EQ(card("menuDeck"), 3);
    asked();
    struct Case {
        const char* word;
        bool shown;
        const char* golden;
    };
    for (const Case& c : {Case{"x", false, "service-adjustments"}, Case{"DEBUG", true, "service-adjustments-debug"},
                          Case{"debug", false, nullptr}, Case{"PLUMB", false, nullptr}}) {
        welcomeText(c.word);
        for (const char* id : {"adj_d", "adj_e", "adjPaging"}) EXPECT_EQ(visible(id), c.shown) << c.word << " " << id;
        if (c.golden) {
            EXPECT_TRUE(matchesGolden(c.golden)) << c.word;
        }
        // Where the debug keys are, the empty tiles below them ask for nothing.
        tap(330, 70);
        tap(420, 70);
        EXPECT_EQ(asked(), c.shown ? (SubModes{86, 87}) : SubModes{}) << c.word;
        tap(282, 244);
        EXPECT_EQ(card("adjDeck"), c.shown ? 1 : 0) << c.word;
        if (c.shown) {
            // The dimmed next arrow of the second card never reacts; its previous arrow goes back.
            tap(282, 244);
            EXPECT_EQ(card("adjDeck"), 1);
            tap(191, 244);
            EXPECT_EQ(card("adjDeck"), 0);
            // Card 0 shown again asks for idle.
            EXPECT_EQ(asked(), SubModes{1});
        }
    }
}

TEST_F(ServiceWindowTest, TheCalibrationsAskForTheirPins)
{
    auto* boxes = new PinBoxes;
    UICUtil::IUIWinMsgBox::IFactory::setInstance(boxes);
    welcomeText("DEBUG");
    show(0);
    tap(390, 129);
    asked();
    struct Case {
        bool card1;  // tile "t" of the second card, else "j" then OK
        std::int32_t result;
        const char* typed;
        SubModes sent;
    };
    const Case cases[] = {
        {false, UICUtil::IUIWinMsgBox::kConfirmed, "0473", {105}},
        {false, UICUtil::IUIWinMsgBox::kConfirmed, "0472", {}},
        {false, UICUtil::IUIWinMsgBox::kConfirmed, "739258", {}},
        {false, 1, "0473", {}},
        {true, UICUtil::IUIWinMsgBox::kConfirmed, "739258", {107}},
        {true, UICUtil::IUIWinMsgBox::kConfirmed, "0473", {}},
        // No limit on retries: after the wrong entries the right one still passes.
        {false, UICUtil::IUIWinMsgBox::kConfirmed, "0473", {105}},
    };
    for (const Case& c : cases) {
        boxes->result = c.result;
        boxes->typed = c.typed;
        if (c.card1) {
            tap(282, 244);
            ASSERT_EQ(card("adjDeck"), 1);
            tap(330, 70);
        } else {
            tap(420, 129);
            ASSERT_EQ(card("adjDeck"), 2);
            EXPECT_TRUE(boxes->shown.empty()) << "the warning comes first";
            tap(365, 244);
        }
        EXPECT_EQ(asked(), c.sent) << c.typed;
        const bool wrong = c.result == UICUtil::IUIWinMsgBox::kConfirmed && c.sent.empty();
        EXPECT_EQ(boxes->shown, (wrong ? Strings{"6 PIN", "0 Wrong PIN!"} : Strings{"6 PIN"})) << c.typed;
        boxes->shown.clear();
        tap(kEscX, kEscY);
        EXPECT_EQ(card("adjDeck"), 0);
        EXPECT_EQ(asked(), SubModes{1});
    }
    for (const auto& line : lines.lines()) {
        EXPECT_EQ(line.text.find("0473"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("739258"), std::string::npos) << line.text;
    }
    UICUtil::IUIWinMsgBox::IFactory::deleteInstance();
}

TEST_F(ServiceWindowTest, TheWarningTextIsWrappedInsideItsPanel)
{
    show(0);
    tap(390, 129);
    tap(420, 129);
    ASSERT_EQ(card("adjDeck"), 2);
    EXPECT_TRUE(matchesGolden("service-calibration-warning"));
    // Nothing of the text outside the 415 x 136 panel at (34, 63): the rows above and below
    // and the columns beside it keep the page's colour.
    ui.run([&] {
        presentation.Redraw(presentation.mReal);
        const COLORVAL page = screen.GetDrawingRow(61)[240] & PegRGBMask;
        // Rows with text come in bands, one per line; the lines are centred, so the first and
        // the last line start at different columns unless they are as long.
        int bands = 0;
        bool inBand = false;
        int top = -1, bottom = -1;
        for (int y = 63; y < 199; ++y) {
            bool dark = false;
            for (int x = 34; x < 449; ++x) dark = dark || (screen.GetDrawingRow(y)[x] & PegRGBMask) == 0;
            if (dark && !inBand) ++bands;
            if (dark && top < 0) top = y;
            if (dark) bottom = y;
            inBand = dark;
        }
        EXPECT_GE(bands, 2) << "the text is wrapped into several lines";
        // The block of lines is centred vertically in the panel.
        EXPECT_LE(std::abs((top - 63) - (198 - bottom)), 4) << top << " " << bottom;
        for (int x = 0; x < 480; ++x) {
            EXPECT_EQ(screen.GetDrawingRow(61)[x] & PegRGBMask, page) << x;
            EXPECT_EQ(screen.GetDrawingRow(201)[x] & PegRGBMask, page) << x;
        }
        for (int y = 63; y < 199; ++y) {
            EXPECT_EQ(screen.GetDrawingRow(y)[32] & PegRGBMask, page) << y;
            EXPECT_EQ(screen.GetDrawingRow(y)[451] & PegRGBMask, page) << y;
        }
    });
}

TEST_F(ServiceWindowTest, TheMenuPagesDrawAsTheirGoldens)
{
    show(0);
    tap(240, 70);
    EXPECT_TRUE(matchesGolden("service-display"));
    tap(kEscX, kEscY);
    tap(90, 129);
    EXPECT_TRUE(matchesGolden("service-signals"));
}

// Held down (the keys ask for their sub-mode on the press, and the page stays): a lettered tile
// shows its sunken frame and the black centred letter without its picture, "m" keeps its raised
// frame and blue letter, the switch tile "j" keeps its look, both with the pressed fill; the
// colour bars of "e" keep their colours.
TEST_F(ServiceWindowTest, HeldTilesShowTheirPressedLooks)
{
    const struct {
        int pageX, pageY;  // the main tile that opens the page
        int x, y, w, h;
        std::int32_t subMode;
        const char* golden;
    } cases[] = {
        {240, 70, 18, 42, 84, 56, 27, "service-held-letter-tile"},
        {390, 129, 198, 160, 84, 56, 82, "service-held-motor-tile"},
        {240, 70, 378, 101, 84, 56, 166, "service-held-switch-tile"},
        {240, 70, 378, 42, 84, 56, 34, "service-held-colour-bars"},
    };
    show(0);
    for (const auto& c : cases) {
        tap(c.pageX, c.pageY);
        const int page = card("menuDeck");
        asked();
        post(PM_LBUTTONDOWN, c.x + c.w / 2, c.y + c.h / 2);
        EXPECT_EQ(asked(), SubModes{c.subMode}) << c.golden;
        EXPECT_EQ(card("menuDeck"), page) << c.golden;
        ui.run([&] {
            settleHere();
            presentation.Redraw(presentation.mReal);
            EXPECT_TRUE(testing_support::matchesGolden(screen.GetDrawingRow(c.y) + c.x, c.w, c.h, service_testing::kWidth,
                                                       testing_support::goldenFile("ui/UICZorva", c.golden)));
        });
        post(PM_LBUTTONUP, c.x + c.w / 2, c.y + c.h / 2);
        tap(kEscX, kEscY);
        ASSERT_EQ(card("menuDeck"), 0) << c.golden;
    }
}

TEST_F(ServiceWindowTest, ASubModeWithoutACardShowsTheFallbackPageWhoseEscapeAsksForIdle)
{
    show(0);
    asked();
    for (std::int32_t subMode : {107, 18, 21}) {
        setSubMode(subMode);
        EXPECT_EQ(card("rootDeck"), 1) << subMode;
        ui.run([&] { EXPECT_EQ(window->getModelSYMSubMode()->getValue(), float(subMode)); });
        tap(kEscX, kEscY);
        EXPECT_EQ(asked(), SubModes{1}) << subMode;
    }
    setSubMode(107);
    EXPECT_TRUE(matchesGolden("service-fallback"));
    setSubMode(1);
    EXPECT_EQ(card("rootDeck"), 0);
    EXPECT_EQ(card("menuDeck"), 0);
}

TEST_F(ServiceWindowTest, VirtualFunction46IsASinglePressAndReleaseGivesItBack)
{
    const auto depth = [&] {
        std::size_t d = 0;
        ui.run([&] { d = window->getVFMActionDelegator()->getPushedCount(46); });
        return d;
    };
    const std::size_t before = depth();
    show(0);
    EXPECT_EQ(depth(), before + 1);
    function(46);
    advance(33);
    EXPECT_TRUE(requested().empty());
    advance(15);
    EXPECT_EQ(requested(), Strings{"6/0"});

    function(46);
    advance(20);
    function(46);
    advance(60);
    EXPECT_TRUE(requested().empty());

    // On a test page the route is the same.
    setSubMode(27);
    ASSERT_EQ(card("rootDeck"), 1);
    function(46);
    advance(50);
    EXPECT_EQ(requested(), Strings{"6/0"}) << "on a test page";

    ui.run([&] { window->release(); });
    settle();
    EXPECT_FALSE(window->isShown());
    EXPECT_EQ(depth(), before);
    function(46);
    advance(50);
    EXPECT_TRUE(requested().empty());

    show(0);
    ui.run([&] { window->build(&presentation); });
    EXPECT_EQ(depth(), before + 1) << "one route after building twice";
    function(46);
    advance(50);
    EXPECT_EQ(requested(), Strings{"6/0"}) << "one route after building twice";
}

// The window hands out the sub-application's touch calibration, which the display page's key runs.
TEST_F(ServiceWindowTest, TheWindowGivesTheSubApplicationsTouchCalibration)
{
    UIF::IUIFActionCB* calibration = window->getCalibrateTouchAction();
    ASSERT_NE(calibration, nullptr);
    EXPECT_EQ(calibration, static_cast<UIF::IUIFActionCB*>(app->getCalibrateTouchAction()));
}

TEST(CUIWinServiceDeathTest, ANullSubApplicationIsAFailedCheckOfTheWindow)
{
    EXPECT_DEATH(UICZorva::CUIWinService(nullptr), "Assertion failed! \\(.*/CUIWinService.cpp");
}
