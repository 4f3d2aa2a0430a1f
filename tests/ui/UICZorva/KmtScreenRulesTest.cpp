// Rules of the stitch-regulator window held against its pages' own figures: the mode 0 tab on
// the other mode pages, the idle-speed steps of 10, the blinking bobbin of a nearly empty
// bobbin, the colours of the tension texts, the function icons of the key bar and the key
// pages, and each key page choosing the code of its own key.
#include "ui/UICZorva/KmtWindowTesting.h"

#include "ui/UIF/CUIFLoadableBitmapProvider.h"
#include "ui/UIF/CUIFValueButton.h"

namespace kmt_screen_rules_test {

using kmt_testing::KmtWindowTest;

constexpr int kBarY = 210 + 3 + 25;
constexpr int kKeyX[] = {190 + 3 + 30, 190 + 59 + 30, 190 + 115 + 30, 190 + 171 + 30};
// The mode tabs in the right-hand panel (x 180): column x 244, 56 wide.
constexpr int kTabX = 180 + 244 + 28;

// The icons of the function codes 0 to 7 on the key bar and on the key pages.
constexpr const char* kBarIcons[] = {"ICON_16_013_02NORMAL", "ICON_16_011_02NORMAL", "ICON_16_012_02NORMAL", "ICON_16_014_02NORMAL",
                                     "ICON_16_016_02NORMAL", "ICON_16_015_02NORMAL", "ICON_16_018_02NORMAL", "ICON_16_017_02NORMAL"};
constexpr const char* kPageIcons[] = {"ICON_16_013_01NORMAL", "ICON_16_011_01NORMAL", "ICON_16_012_01NORMAL", "ICON_16_014_01NORMAL",
                                      "ICON_16_016_01NORMAL", "ICON_16_015_01NORMAL", "ICON_16_018_01NORMAL", "ICON_16_017_01NORMAL"};

// The function buttons of a handle-key page: code at (x, y) in the grid at (96, 32), 60 x 50.
struct Cell {
    int code, x, y;
};
constexpr Cell kKeyPageCells[] = {{0, 116, 0}, {2, 174, 0}, {3, 232, 0}, {6, 0, 0}, {1, 58, 0}, {4, 0, 51}, {5, 58, 51}};

std::string pictureName(UIF::CUIFBitmapDescriptor* descriptor)
{
    auto* provider = descriptor != nullptr ? dynamic_cast<UIF::CUIFLoadableBitmapProvider*>(descriptor->getBitmap()) : nullptr;
    return provider != nullptr ? provider->getName() : "(none)";
}

class KmtScreenRulesTest : public KmtWindowTest {
protected:
    // The widgets of the built screen that are card decks of the size.
    std::vector<UIF::CUIFCardDeck*> decksOfSize(int width, int height)
    {
        std::vector<UIF::CUIFCardDeck*> found;
        for (UIF::CUIFWidget* widget : window->getScreen().widgets) {
            auto* deck = dynamic_cast<UIF::CUIFCardDeck*>(widget);
            if (deck != nullptr && deck->getWidth() == width && deck->getHeight() == height) found.push_back(deck);
        }
        return found;
    }
    // The grid button of a key page at the screen point.
    UIF::CUIFWidget* gridButton(int x, int y)
    {
        UIF::CUIFWidget* found = nullptr;
        ui.run([&] {
            settleHere();
            for (UIF::CUIFWidget* widget : window->getScreen().widgets) {
                if (dynamic_cast<UIF::CUIFValueButton*>(widget) && widget->isVisible() && widget->mReal.Contains(x, y)) found = widget;
            }
        });
        return found;
    }
};

TEST_F(KmtScreenRulesTest, TheModeZeroTabOfTheOtherPagesAsksForModeZero)
{
    showSewing();
    struct Case {
        const char* page;
        std::function<void()> reach;
        int card;
        std::vector<std::string> modes;
    };
    const Case cases[] = {
        {"mode 1", [&] { set(102, 1); }, 1, {}},
        {"mode 2",
         [&] {
             tap(kTabX, 135 + 33);
             set(102, 1);
             set(646, 2);
         },
         2, {}},
        {"free hand", [&] { mode(6, 5); }, 3, {"mode 6/6"}},
    };
    for (const Case& c : cases) {
        c.reach();
        ticks(10);
        ASSERT_EQ(card("modeDeck"), c.card) << c.page;
        taken();
        const std::size_t before = requested(102).size();
        tap(kTabX, 3 + 33);
        ASSERT_EQ(requested(102).size(), before + 1) << c.page;
        EXPECT_EQ(requested(102).back(), 0.0) << c.page;
        EXPECT_EQ(taken(), c.modes) << c.page;
        mode(6, 6);
        set(102, 0);
        ticks(10);
        ASSERT_EQ(card("modeDeck"), 0) << c.page;
    }
    // On the mode 0 page it is the current tab and does nothing.
    const std::size_t before = requested(102).size();
    tap(kTabX, 3 + 33);
    EXPECT_EQ(requested(102).size(), before);
}

TEST_F(KmtScreenRulesTest, TheIdleSpeedKeysStepByTenOntoTheGridOfTen)
{
    showSewing();
    // Mode 0 page, content panel at (193, 9): minus at (-1, 95), plus at (167, 95), 62 x 54.
    const int minusX = 180 + 13 - 1 + 31, plusX = 180 + 13 + 167 + 31, y = 9 + 95 + 27;
    struct Case {
        int from, x;
        double to;
    };
    for (const Case& c : {Case{300, plusX, 310}, Case{300, minusX, 290}, Case{304, plusX, 310}, Case{304, minusX, 290}}) {
        set(641, c.from);
        tap(c.x, y);
        ASSERT_FALSE(requested(641).empty());
        EXPECT_EQ(requested(641).back(), c.to) << c.from << (c.x == plusX ? " plus" : " minus");
    }
}

TEST_F(KmtScreenRulesTest, ANearlyEmptyBobbinBlinksEvery750Milliseconds)
{
    showSewing();
    // The bobbin tile's blink deck, one in each copy of the left bar.
    const std::vector<UIF::CUIFCardDeck*> decks = decksOfSize(38, 29);
    ASSERT_FALSE(decks.empty());
    // The ticks at which a deck changed its card, over 50 ticks.
    const auto changes = [&] {
        std::vector<std::vector<int>> at(decks.size());
        std::vector<int> last(decks.size(), -2);
        for (int tick = 0; tick < 50; ++tick) {
            ui.run([&] {
                for (std::size_t d = 0; d < decks.size(); ++d) {
                    const int now = cardOf(decks[d]);
                    if (tick > 0 && now != last[d]) at[d].push_back(tick);
                    last[d] = now;
                }
            });
            ticks(1);
        }
        return at;
    };
    set(337, 10);
    int blinking = 0;
    for (const std::vector<int>& at : changes()) {
        if (at.empty()) continue;
        ++blinking;
        ASSERT_GE(at.size(), 3u);
        for (std::size_t i = 1; i < at.size(); ++i) EXPECT_EQ(at[i] - at[i - 1], 15) << "15 ticks of 50 ms";
    }
    EXPECT_EQ(blinking, 1) << "the shown tile";
    // A fuller bobbin shows no blinking.
    set(337, 30);
    for (const std::vector<int>& at : changes()) EXPECT_TRUE(at.empty());
}

TEST_F(KmtScreenRulesTest, TheTensionTextsAreGreyWhiteWhileActiveAndBlackInTheDebugBox)
{
    showSewing();
    struct Case {
        const char* id;
        int state;
        bool label;
        std::uint32_t colour;  // alpha in the top byte
    };
    const Case cases[] = {
        {"tension.text", 0, false, 0x00303030u},      {"tension.text", 2, false, 0x00303030u},
        {"tension.text", 4, false, 0x66FFFFFFu},      {"tension.adjustment", 0, true, 0x00000000u},
        {"tension.adjustment", 0, false, 0x00000000u}, {"tension.actuator", 0, true, 0x00000000u},
        {"tension.actuator", 0, false, 0x00000000u},   {"tension.debug", 0, false, 0x00000000u},
    };
    for (const Case& c : cases) {
        UIF::CUIFWidget* widget = find(c.id);
        ASSERT_NE(widget, nullptr) << c.id;
        ui.run([&] {
            UIF::CUIFVisualAspect* aspect = widget->findAspect(c.state);
            ASSERT_NE(aspect, nullptr) << c.id << " state " << c.state;
            UIF::CUIFTextDescriptor* text = c.label ? aspect->getLabelText() : aspect->getValueText();
            ASSERT_NE(text, nullptr) << c.id << " state " << c.state;
            EXPECT_EQ(text->textColor().getValue(), c.colour) << c.id << " state " << c.state << (c.label ? " label" : " value");
        });
    }
}

TEST_F(KmtScreenRulesTest, TheKeyBarShowsTheIconOfEachCode)
{
    showSewing();
    for (const auto& key : {std::pair{"w5275", 663}, std::pair{"key1", 652}}) {
        const char* id = key.first;
        const int parameter = key.second;
        for (int code = 0; code < 8; ++code) {
            set(parameter, code);
            std::string name;
            ui.run([&] {
                auto* icons = dynamic_cast<UIF::CUIFCardDeck*>(find(id)->First());
                ASSERT_TRUE(icons != nullptr && icons->getCurrentCard() != nullptr);
                auto* icon = static_cast<UIF::CUIFWidget*>(icons->getCurrentCard()->getWidget());
                name = pictureName(icon->getAspect(0)->getBackBitmap());
            });
            EXPECT_EQ(name, kBarIcons[code]) << id << " code " << code;
        }
    }
}

TEST_F(KmtScreenRulesTest, EachKeyPageShowsTheIconOfEachCodeAndChoosesItForItsOwnKey)
{
    showSewing();
    set(650, 1);
    for (int key = 0; key < 4; ++key) {
        for (const Cell& cell : kKeyPageCells) {
            tap(kKeyX[key], kBarY);
            ASSERT_EQ(card("dialogDeck"), 2 + key) << "key " << key;
            const int x = 96 + cell.x + 30, y = 32 + cell.y + 25;
            UIF::CUIFWidget* button = gridButton(x, y);
            ASSERT_NE(button, nullptr) << "key " << key << " code " << cell.code;
            std::string icon;
            ui.run([&] { icon = pictureName(button->getAspect(0)->getContentBitmap()); });
            EXPECT_EQ(icon, kPageIcons[cell.code]) << "key " << key;
            std::vector<std::size_t> before;
            for (std::int32_t id = 651; id <= 654; ++id) before.push_back(requested(id).size());
            tap(x, y);
            for (std::int32_t id = 651; id <= 654; ++id) {
                const std::vector<double> values = requested(id);
                if (id == 651 + key) {
                    ASSERT_EQ(values.size(), before[std::size_t(id - 651)] + 1) << "key " << key << " code " << cell.code;
                    EXPECT_EQ(values.back(), cell.code) << "key " << key;
                } else {
                    EXPECT_EQ(values.size(), before[std::size_t(id - 651)]) << "key " << key << " asked for " << id;
                }
            }
            EXPECT_EQ(card("dialogDeck"), 0);
            ticks(10);
        }
    }
}

// Every function button of the back-kick and key pages, the debug-only one included, shows the
// icons of the code it sets: the one selected for a code shows that code's pressed icon.
TEST_F(KmtScreenRulesTest, EveryFunctionButtonShowsTheIconsOfItsOwnCode)
{
    showSewing();
    announce(new PARI::CParameter(259, new PARI::CVariant(std::string("DEBUG")), nullptr, nullptr));
    struct Page {
        const char* grid;
        int parameter;
        int barX;
        bool handles;
        std::vector<int> codes;
    };
    const Page pages[] = {{"backKickPage.grid", 663, 190 + 1 + 60, false, {0, 2, 3, 6, 7}},
                          {"key0Page.grid", 651, kKeyX[0], true, {0, 1, 2, 3, 4, 5, 6, 7}},
                          {"key3Page.grid", 654, kKeyX[3], true, {0, 1, 2, 3, 4, 5, 6, 7}}};
    for (const Page& page : pages) {
        set(650, page.handles ? 1 : 0);
        for (const int code : page.codes) {
            set(page.parameter, code);
            if (card("dialogDeck") == 0) tap(page.barX, kBarY);
            ASSERT_NE(card("dialogDeck"), 0) << page.grid;
            std::vector<std::pair<std::string, std::string>> selected;
            ui.run([&] {
                settleHere();
                const PegThing* grid = find(page.grid);
                for (UIF::CUIFWidget* widget : window->getScreen().widgets) {
                    if (!dynamic_cast<UIF::CUIFValueButton*>(widget) || !widget->isVisible()) continue;
                    const PegThing* up = widget->Parent();
                    while (up != nullptr && up != grid) up = up->Parent();
                    if (up == nullptr || widget->getStateIndex() != 2) continue;
                    selected.emplace_back(pictureName(widget->getAspect(0)->getContentBitmap()),
                                          pictureName(widget->getAspect(2)->getContentBitmap()));
                }
            });
            std::string pressed = kPageIcons[code];
            pressed.replace(pressed.find("NORMAL"), 6, "PRESSED");
            EXPECT_EQ(selected, (std::vector<std::pair<std::string, std::string>>{{kPageIcons[code], pressed}}))
                << page.grid << " code " << code;
        }
        tap(403 + 26, 21);
        ASSERT_EQ(card("dialogDeck"), 0);
        ticks(10);
    }
}

}  // namespace kmt_screen_rules_test
