// The final wiring of the setup window: every row whose widgets exist is attached in the
// table's order and does what it says when its widget is touched (the page switch shows its
// card, the scroll and history buttons follow their list or panel); the whole tree against its
// golden dump.
#include "ui/UICZorva/SetupWindowTesting.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "support/GoldenImage.h"
#include "ui/UICZorva/screens/ScreenCompiler.h"
#include "ui/UICZorva/screens/ScreenDump.h"
#include "ui/UICZorva/screens/ScreenRef.h"
#include "ui/UICZorva/screens/SetupScreen.h"
#include "ui/UIF/CUIFHTMLPanel.h"
#include "ui/UIF/CUIFList.h"

namespace {

using setup_testing::SetupWindowTest;
using UICZorva::screens::CRef;

CRef parsedSetupRow(const char* record)
{
    CRef ref;
    std::string error;
    EXPECT_TRUE(UICZorva::screens::parseRef(record, ref, error)) << record << ": " << error;
    return ref;
}

// The decks a page switch may turn; the walk turns them to reach a widget.
const std::set<std::string> kSetupPageDecks = {"rootDeck", "subModeDeck", "helpDeck", "menuDeck", "machineDeck", "infoDeck",
                                          "serviceDeck", "lightDeck", "calculatorDeck", "stitchCounterDeck", "tutorialDeck"};

// The breadcrumb steps of the operation pages lie under a cover that takes the touches.
const std::set<std::string> kSetupCoveredSteps = {"uploadSetup", "uploadMachine", "uploadService", "saveSetup",   "saveMachine",
                                                  "saveService", "restoreSetup",  "restoreMachine", "restoreService"};

class SetupWiringTest : public SetupWindowTest {
protected:
    // Turns the page decks above the widget to the cards that hold it, outermost first.
    void showPageOf(const std::string& id)
    {
        ui.run([&] {
            const UICZorva::screens::CBuiltScreen& built = setupWindow->getScreen();
            const auto& nodes = built.screen->nodes;
            std::vector<std::pair<std::int32_t, int>> path;
            for (std::int32_t i = built.screen->find(id); i >= 0 && nodes[std::size_t(i)].parent >= 0;
                 i = nodes[std::size_t(i)].parent) {
                const auto& parent = nodes[std::size_t(nodes[std::size_t(i)].parent)];
                if (parent.kind != UICZorva::screens::CWidgetKind::Deck || !kSetupPageDecks.count(parent.id)) continue;
                int card = 0;
                for (std::int32_t j = parent.index + 1; j < i; ++j) card += nodes[std::size_t(j)].parent == parent.index;
                path.emplace_back(parent.index, card);
            }
            for (auto it = path.rbegin(); it != path.rend(); ++it) {
                auto* model = dynamic_cast<UIF::CUIFValueModel*>(built.widgets[std::size_t(it->first)]->getPresentationModel());
                ASSERT_NE(model, nullptr) << id;
                model->setValue(model->getMin() + float(it->second));
                settleHere();
            }
        });
        settle();
    }
    // A touch in its middle when the widget is shown on the display, else its click list.
    void touch(const std::string& id, bool viaClickList)
    {
        PegRect r{};
        bool shown = false;
        ui.run([&] {
            UIF::CUIFWidget* widget = sfind(id.c_str());
            r = widget->mReal;
            shown = widget->StatusIs(PSF_VISIBLE) && r.wLeft >= 0 && r.wTop >= 0 && r.wRight < 480 && r.wBottom < 272;
            if (viaClickList || !shown) {
                widget->runClickActions();
                settleHere();
            }
        });
        if (!viaClickList && shown) tap((r.wLeft + r.wRight) / 2, (r.wTop + r.wBottom) / 2);
        settle();
    }
    // Whether the widget's click list opens the context help.
    bool opensHelp(const std::string& id)
    {
        const auto* screen = setupWindow->getScreen().screen;
        for (const CRef& click : screen->nodes[std::size_t(screen->find(id))].click) {
            if (click.text == "contextHelp") return true;
        }
        return false;
    }
    bool attached(const CRef& row)
    {
        for (const CRef& wiring : setupWindow->getScreen().screen->wiring) {
            if (wiring.format() == row.format()) return true;
        }
        return false;
    }
};

}  // namespace

TEST_F(SetupWiringTest, TheTableHasItsRowsByTarget)
{
    std::map<std::string, int> counts;
    for (const char* record : UICZorva::screens::setupWiringRows()) {
        const CRef ref = parsedSetupRow(record);
        ++counts[ref.text == "nav" ? ref.args[1].text : ref.text];
    }
    // The Help buttons of the calculator and stitch-counter popups close their own deck.
    const std::map<std::string, int> expected = {
        {"menuDeck", 30}, {"machineDeck", 27}, {"infoDeck", 6},          {"serviceDeck", 19},
        {"lightDeck", 6}, {"helpDeck", 1},     {"calculatorDeck", 1},    {"stitchCounterDeck", 1},
        {"scrollUp", 3},  {"scrollDown", 3},   {"htmlBack", 1},          {"htmlForward", 1},
    };
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(UICZorva::screens::setupWiringRows().size(), 99u);
}

TEST_F(SetupWiringTest, EachRowWhoseWidgetsExistIsAttachedAndSwitchesItsPage)
{
    enter(1);
    int walked = 0;
    for (const char* record : UICZorva::screens::setupWiringRows()) {
        const CRef row = parsedSetupRow(record);
        const std::string& id = row.text == "nav" ? row.args[0].text : row.args[1].text;
        bool present = true;
        for (const CRef& arg : row.args) present = present && (arg.isNumber() || sfind(arg.text.c_str()) != nullptr);
        // A row is left out only while a page it names is missing.
        EXPECT_EQ(attached(row), present) << record;
        if (!present) continue;
        ++walked;
        showPageOf(id);
        if (row.text == "nav") {
            const char* deck = row.args[1].text.c_str();
            const int card = row.args[2].toInt();
            const int before = scard(deck);
            if (id != "w4709") {
                EXPECT_NE(before, card) << record << ": the page already shows the card";
            }
            const bool help = opensHelp(id);
            if (kSetupCoveredSteps.count(id)) {
                touch(id, false);
                EXPECT_EQ(scard(deck), before) << record << ": a touch through the cover";
            }
            touch(id, help || kSetupCoveredSteps.count(id));
            // A second run closes the context help it opened.
            if (help) touch(id, true);
            EXPECT_EQ(scard(deck), card) << record;
        } else if (row.text == "scrollUp" || row.text == "scrollDown") {
            ui.run([&] {
                auto* list = dynamic_cast<UIF::CUIFList*>(sfind(row.args[0].text.c_str()));
                ASSERT_NE(list, nullptr) << record;
                UIF::CUIFWidget* button = sfind(id.c_str());
                const bool canScroll = row.text == "scrollUp" ? list->canScrollBack() : list->canScrollForward();
                EXPECT_EQ(button->isVisible() && button->isEnabled(), canScroll) << record;
            });
        } else {
            ticks(1);
            // One page in the history: the list hides both buttons.
            ui.run([&] { EXPECT_FALSE(swidget(id.c_str()).isVisible()) << record; });
        }
    }
    EXPECT_EQ(walked, 99);
}

TEST_F(SetupWiringTest, TheTileOfTheMachineSettingsShowsItsMenuAfterAnotherPageWasOpen)
{
    enter(1);
    showPageOf("w5263");
    touch("w5263", false);
    ASSERT_EQ(scard("infoDeck"), 2);
    // The setup step of the sales page: the matrix, the inner decks stay.
    touch("salesSetup", false);
    EXPECT_EQ(scard("menuDeck"), 0);
    EXPECT_EQ(scard("machineDeck"), 2);
    EXPECT_EQ(scard("infoDeck"), 2);
    touch("w5243", false);
    EXPECT_EQ(scard("menuDeck"), 6);
    EXPECT_EQ(scard("machineDeck"), 0);
}

TEST_F(SetupWiringTest, TheWholeTreeMatchesItsGoldenDump)
{
    enter(1);
    ui.run([&] { EXPECT_TRUE(testing_support::matchesGoldenText(UICZorva::screens::dumpScreen(setupWindow->getScreen()), "ui/UICZorva", "setup-tree.txt")); });
}
