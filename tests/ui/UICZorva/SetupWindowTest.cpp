// The setup window on the UI worker: the deck tree and the card of each sub mode, the page
// switches of the main matrix and the sub mode each page announces, the auto save, virtual
// function 46, the breadcrumb slide and the securing and sound pages, drawn over the fixture
// pictures and compared with golden dumps of the whole display.
#include "ui/UICZorva/SetupWindowTesting.h"

#include <cmath>
#include <functional>

#include "support/FileAccessTesting.h"
#include "support/ImageStreams.h"
#include "ui/UICUtil/CUIModelAutoSaveParams.h"
#include "ui/UICUtil/CUIModelFileContainer.h"
#include "ui/UICUtil/CUIVFMActionDelegator.h"
#include "ui/UICUtil/IUIWinMsgBox.h"
#include "ui/UIF/CUIFHTMLPanel.h"
#include "ui/UIF/CUIFList.h"
#include "ui/UIF/CUIFValueButton.h"
#include "ui/UIF/UIFTesting.h"

namespace {

using setup_testing::SetupWindowTest;

// Runs the function when it goes.
class Finally {
public:
    explicit Finally(std::function<void()> f) : m_f(std::move(f)) {}
    ~Finally() { m_f(); }

private:
    std::function<void()> m_f;
};

// Records each box it is asked for and confirms it with a new text.
class TextBoxes : public UICUtil::IUIWinMsgBox::IFactory {
public:
    std::int32_t execute(std::int32_t kind, const char*, PARI::CParameter* parameter, UICUtil::IUIWinMsgBox**) override
    {
        shown.emplace_back(kind, parameter ? parameter->getId() : -1);
        if (parameter) parameter->setTemp(new PARI::CVariant(std::string("Hello")));
        return UICUtil::IUIWinMsgBox::kConfirmed;
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> shown;
};

int rootsIn(PegThing& parent)
{
    int n = 0;
    for (PegThing* t = parent.First(); t; t = t->Next()) ++n;
    return n;
}

}  // namespace

TEST_F(SetupWindowTest, EachSubModeShowsItsCardAndASecondBuildMakesNoWidget)
{
    enter(1);
    ASSERT_TRUE(setupWindow->isShown());
    EXPECT_EQ(scard("subModeDeck"), 0);
    EXPECT_EQ(scard("menuDeck"), 0);
    EXPECT_EQ(scard("rootDeck"), 0);
    // The machine is in the mode the card stands for: the build announces nothing.
    EXPECT_TRUE(taken().empty());
    UIF::CUIFWidget* root = sfind("root");
    const std::size_t widgets = setupWindow->getScreen().widgets.size();
    // A second build queues one draw of the display (kit message 14) and nothing else.
    ui.run([&] {
        settleHere();
        setup->onSystemModeChanged(3, 1);
        std::vector<std::pair<std::uint16_t, PegThing*>> queued;
        for (PegMessage m; queue.Pop(m);) queued.emplace_back(m.wType, m.pTarget);
        EXPECT_EQ(queued, (std::vector<std::pair<std::uint16_t, PegThing*>>{{std::uint16_t(PM_DRAW), &presentation}}));
    });
    struct Row {
        std::int32_t subMode;
        int card;
    };
    for (const Row& row : {Row{160, 2}, Row{22, 1}, Row{140, 1}, Row{1, 0}, Row{0, 0}}) {
        enter(row.subMode);
        EXPECT_EQ(scard("subModeDeck"), row.card) << row.subMode;
        EXPECT_EQ(sfind("root"), root) << row.subMode;
        EXPECT_EQ(setupWindow->getScreen().widgets.size(), widgets);
        EXPECT_EQ(rootsIn(presentation), 1);
    }
}

TEST_F(SetupWindowTest, ANewTreeAnnouncesNoSubModeWhateverTheMachinesMode)
{
    struct Row {
        std::int32_t subMode;
        int card;
    };
    // 139 has no card of its own: the matrix shows, and the machine stays in 139.
    for (const Row& row : {Row{0, 0}, Row{1, 0}, Row{139, 0}, Row{160, 2}, Row{22, 1}}) {
        enter(row.subMode);
        EXPECT_EQ(scard("subModeDeck"), row.card) << row.subMode;
        EXPECT_EQ(scard("menuDeck"), 0) << row.subMode;
        EXPECT_TRUE(taken().empty()) << row.subMode;
        ui.run([&] { setupWindow->release(); });
        settle();
    }
}

TEST_F(SetupWindowTest, EachPageAnnouncesItsSubModeOnEveryVisit)
{
    enter(1);
    taken();
    struct Row {
        const char* page;
        int x;
        int y;
        int card;
        std::vector<std::string> announced;
    };
    const Row rows[] = {
        {"securing", 90, 100, 1, {"mode 3/140"}},
        {"sound", 90, 200, 2, {"mode 3/143"}},
        {"customization", 240, 100, 5, {"mode 3/140"}},
        {"monitoring", 390, 100, 4, {}},
        {"securing again", 90, 100, 1, {"mode 3/140"}},
    };
    for (const Row& row : rows) {
        tap(row.x, row.y);
        EXPECT_EQ(scard("menuDeck"), row.card) << row.page;
        EXPECT_EQ(taken(), row.announced) << row.page;
        // The first breadcrumb step leads back to the matrix, which announces sub mode 1.
        tap(30, 20);
        EXPECT_EQ(scard("menuDeck"), 0) << row.page;
        EXPECT_EQ(taken(), (std::vector<std::string>{"mode 3/1"})) << row.page;
    }
}

// The sub-application learns the mode the machine enters before the machine has finished the
// change: a page that then shows for that very sub-mode asks for nothing, which the machine would
// refuse while it changes. Another sub-mode is still asked for.
TEST_F(SetupWindowTest, APageOfTheSubModeTheMachineEntersAsksForNoChange)
{
    enter(160);
    taken();
    ui.run([&] {
        setup->setRunMode(3);
        setup->setSubMode(1);
        setup->onSystemModeChanged(3, 1);
        settleHere();
    });
    settle();
    EXPECT_EQ(scard("subModeDeck"), 0);
    EXPECT_EQ(scard("menuDeck"), 0);
    EXPECT_TRUE(taken().empty()) << "the matrix, shown by the change to 3/1";
    tap(240, 208);
    EXPECT_TRUE(taken().empty()) << "the machine settings, in 3/1 too";
    tap(30, 20);
    tap(90, 100);
    EXPECT_EQ(taken(), (std::vector<std::string>{"mode 3/140"})) << "securing";
}

TEST_F(SetupWindowTest, TheMatrixSetupButtonAsksForHome)
{
    enter(1);
    taken();
    tap(30, 20);
    EXPECT_EQ(taken(), (std::vector<std::string>{"mode 3/160"}));
}

TEST_F(SetupWindowTest, ThreeChangesWithinASecondGiveOneSaveASecondAfterTheThird)
{
    // The main application's model, older than the setup tree's: it waits while setup's lives.
    UICUtil::CUIModelAutoSaveParams* mainModel = nullptr;
    ui.run([&] {
        mainModel = new UICUtil::CUIModelAutoSaveParams;
        mainModel->addRef();
    });
    enter(1);
    const int before = saves->count;
    setSetting(579, 4);
    advance(30);
    setSetting(579, 5);
    advance(30);
    setSetting(86, 2);
    advance(99);
    tst.flush();
    EXPECT_EQ(saves->count, before);
    advance(2);
    tst.flush();
    EXPECT_EQ(saves->count, before + 1);

    // A release within the second saves at once.
    setSetting(579, 6);
    advance(20);
    ui.run([&] { setupWindow->release(); });
    settle();
    // The tree goes when the kit deletes what was destroyed, at the end of the settling.
    tst.flush();
    EXPECT_EQ(saves->count, before + 2);
    advance(120);
    tst.flush();
    EXPECT_EQ(saves->count, before + 2);

    // Without setup the main application's model saves again.
    setSetting(579, 7);
    advance(101);
    tst.flush();
    EXPECT_EQ(saves->count, before + 3);
    ui.run([&] { mainModel->release(); });
}

TEST_F(SetupWindowTest, VirtualFunction46IsASinglePressOrADoublePressOnTheSetupPages)
{
    enter(1);
    taken();
    function(46);
    advance(20);
    function(46);
    advance(60);
    EXPECT_EQ(taken(), (std::vector<std::string>{"vf 39"}));

    function(46);
    advance(33);
    EXPECT_TRUE(taken().empty());
    advance(5);
    EXPECT_EQ(taken(), (std::vector<std::string>{"mode 6/0"}));

    // Released: the key handler is gone again.
    ui.run([&] { setupWindow->release(); });
    settle();
    function(46);
    advance(50);
    EXPECT_TRUE(taken().empty());
}

TEST_F(SetupWindowTest, SecuringStitchesStepWithinTheLimitsAndResetToTheDefault)
{
    enter(1);
    tap(90, 100);
    ASSERT_EQ(scard("menuDeck"), 1);
    // Minus (173..228), reset (218..273), plus (263..318) at y 75..127.
    tap(195, 100);
    tap(300, 100);
    tap(245, 100);
    EXPECT_EQ(setupRequested(579), (std::vector<double>{2, 4}));
    struct Row {
        std::int32_t value;
        bool minusEnabled;
        bool resetEnabled;
        bool plusEnabled;
    };
    for (const Row& row : {Row{1, false, true, true}, Row{3, true, false, true}, Row{8, true, true, false}}) {
        setSetting(579, row.value);
        ui.run([&] {
            const std::pair<const char*, bool> buttons[] = {
                {"w5232", row.minusEnabled}, {"w5233", row.resetEnabled}, {"w5231", row.plusEnabled}};
            for (const auto& [id, enabled] : buttons) {
                EXPECT_EQ(swidget(id).isEnabled(), enabled) << row.value << " " << id;
                // A disabled button draws a disabled look (state 1, or 3 while its model is selected).
                const std::int32_t state = swidget(id).getStateIndex();
                const bool disabledLook = state == UIF::CUIFWidget::kDisabled || state == UIF::CUIFWidget::kSelectedDisabled;
                if (!enabled) {
                    EXPECT_TRUE(disabledLook) << row.value << " " << id << " " << state;
                }
            }
        });
    }
    // At the minimum a minus click asks for nothing.
    setSetting(579, 1);
    const std::size_t asked = setupRequested(579).size();
    tap(195, 100);
    EXPECT_EQ(setupRequested(579).size(), asked);
}

TEST_F(SetupWindowTest, TheSoundDeckFollowsAudioAndTheBeepButtonsShowTheCurrentType)
{
    enter(1);
    tap(90, 200);
    ASSERT_EQ(scard("menuDeck"), 2);
    EXPECT_EQ(scard("soundDeck"), 1);
    struct Row {
        std::int32_t type;
        const char* selected;
    };
    for (const Row& row : {Row{0, "beep0"}, Row{1, "beep1"}, Row{2, "beep2"}, Row{3, "beep3"}, Row{4, "beep4"}}) {
        setSetting(86, row.type);
        ui.run([&] {
            for (const char* id : {"beep0", "beep1", "beep2", "beep3", "beep4"}) {
                auto* button = dynamic_cast<UIF::CUIFValueButton*>(sfind(id));
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(swidget(id).getStep(), 10.0f) << id;
                EXPECT_EQ(button->isSelected(), std::string(id) == row.selected) << row.type << " " << id;
            }
        });
    }
    setSetting(84, 0);
    EXPECT_EQ(scard("soundDeck"), 0);
    setSetting(84, 1);
    EXPECT_EQ(scard("soundDeck"), 1);
}

TEST_F(SetupWindowTest, TheBreadcrumbSlidesInEaseOutOnEveryShow)
{
    enter(1);
    // The step's place is x 56: from the offset -54 back to it, one position a kit tick, the
    // kit keeping whole pixels of the offset.
    std::vector<int> expected;
    for (int i = 0; i <= 10; ++i) expected.push_back(56 + int(std::trunc(-54 + (1 - std::pow(2.0, -10.0 * i / 10)) * 54)));
    ASSERT_EQ(expected.back(), 56);
    for (int visit = 0; visit < 2; ++visit) {
        tap(90, 100);
        std::vector<int> seen;
        for (int tick = 0; tick <= 11; ++tick) {
            ui.run([&] { seen.push_back(swidget("securingStep").mReal.wLeft); });
            ticks(1);
        }
        expected.push_back(56);
        EXPECT_EQ(seen, expected) << visit;
        expected.pop_back();
        tap(30, 20);
    }
}

TEST_F(SetupWindowTest, HomeTilesAndTheTutorial)
{
    enter(1);
    tap(90, 200);
    ASSERT_EQ(scard("menuDeck"), 2);
    enter(160);
    ASSERT_EQ(scard("subModeDeck"), 2);
    taken();
    // Virtual function 46 twice on home: function 39 and no mode.
    function(46);
    advance(20);
    function(46);
    advance(60);
    EXPECT_EQ(taken(), (std::vector<std::string>{"vf 39"}));

    // w5224: setup idle first, then page model A back on the matrix.
    std::vector<std::string> sentBeforeTheMatrix;
    uif_testing::Observer pageA;
    pageA.onChange = [&] {
        tst.flush();
        sentBeforeTheMatrix = requests->take();
    };
    ui.run([&] { swidget("menuDeck").getPresentationModel()->attach(&pageA); });
    tap(240, 68);
    ui.run([&] { swidget("menuDeck").getPresentationModel()->detach(&pageA); });
    EXPECT_EQ(pageA.calls, 1);
    EXPECT_EQ(sentBeforeTheMatrix, (std::vector<std::string>{"mode 3/1"}));
    EXPECT_TRUE(taken().empty());
    EXPECT_EQ(scard("menuDeck"), 0);

    // w5226: the tutorial, first the hourglass, the page one tick later; nothing sent.
    tap(90, 178);
    EXPECT_EQ(scard("subModeDeck"), 3);
    EXPECT_EQ(scard("tutorialDeck"), 0);
    ticks(1);
    EXPECT_EQ(scard("tutorialDeck"), 1);
    EXPECT_TRUE(taken().empty());
    ui.run([&] {
        auto* html = dynamic_cast<UIF::CUIFHTMLPanel*>(sfind("tutorialHtml"));
        ASSERT_NE(html, nullptr);
        EXPECT_EQ(html->getPageName(), "sewing.htm");
        // One page in the history: no history buttons.
        EXPECT_FALSE(swidget("tutorialBack").isVisible());
        EXPECT_FALSE(swidget("tutorialForward").isVisible());
        html->loadPage("w5223.htm", true);
        EXPECT_TRUE(swidget("tutorialBack").isVisible());
        EXPECT_TRUE(swidget("tutorialBack").isEnabled());
        EXPECT_TRUE(swidget("tutorialForward").isVisible());
        EXPECT_FALSE(swidget("tutorialForward").isEnabled());
    });
    tap(449, 242);
    ui.run([&] {
        auto* html = dynamic_cast<UIF::CUIFHTMLPanel*>(sfind("tutorialHtml"));
        ASSERT_NE(html, nullptr);
        EXPECT_EQ(html->getPageName(), "sewing.htm");
        EXPECT_FALSE(swidget("tutorialBack").isEnabled());
        EXPECT_TRUE(swidget("tutorialForward").isEnabled());
    });

    // Virtual function 46 on the tutorial, then on home.
    function(46);
    advance(40);
    EXPECT_EQ(taken(), (std::vector<std::string>{"mode 6/0"}));
}

TEST_F(SetupWindowTest, TheLowerHomeTilesTurnTheCardAndSendNothing)
{
    struct Row {
        const char* tile;
        int x;
        int card;
    };
    for (const Row& row : {Row{"w5226", 90, 3}, Row{"w5227", 240, 4}, Row{"w5228", 390, 5}}) {
        enter(160);
        ASSERT_EQ(scard("subModeDeck"), 2) << row.tile;
        taken();
        tap(row.x, 178);
        // The page model tells the card.
        ui.run([&] { EXPECT_EQ(setupWindow->getModelValue()->getValue(), float(row.card)) << row.tile; });
        EXPECT_TRUE(taken().empty()) << row.tile;
    }
}

TEST_F(SetupWindowTest, SwitchingBetweenHomeTutorialAndSetupKeepsOneKeyHandler)
{
    UICUtil::CUIVFMActionDelegator* delegator = setupWindow->getVFMActionDelegator();
    std::size_t before = 0;
    ui.run([&] { before = delegator->getPushedCount(46); });
    enter(1);
    std::size_t shown = 0;
    ui.run([&] { shown = delegator->getPushedCount(46); });
    EXPECT_EQ(shown, before + 1);
    // 21 switches: home, tutorial, setup.
    for (int round = 0; round < 7; ++round) {
        enter(160);
        tap(90, 178);
        enter(1);
    }
    ui.run([&] { EXPECT_EQ(delegator->getPushedCount(46), shown); });
    taken();
    // One handler: a single press gives exactly one mode request.
    function(46);
    advance(40);
    EXPECT_EQ(taken(), (std::vector<std::string>{"mode 6/0"}));
    ui.run([&] { setupWindow->release(); });
    settle();
    ui.run([&] { EXPECT_EQ(delegator->getPushedCount(46), before); });
    function(46);
    advance(40);
    EXPECT_TRUE(taken().empty());
}

TEST_F(SetupWindowTest, TheTestScriptListShowsTheShippedArchive)
{
    enter(1);
    showCard("menuDeck", 3);
    EXPECT_EQ(taken(), (std::vector<std::string>{"mode 3/1"}));
    ui.run([&] {
        auto* scripts = dynamic_cast<UICUtil::CUIModelFileContainer*>(swidget("scriptList").getPresentationModel());
        ASSERT_NE(scripts, nullptr);
        EXPECT_EQ(scripts->getCount(), 4u);
        EXPECT_EQ(scripts->getValue(), -1.0f);
    });
    tap(440, 250);
    EXPECT_EQ(scard("menuDeck"), 0);
}

TEST_F(SetupWindowTest, ASwitchSavesAfterItsChangeRequest)
{
    enter(1);
    tap(90, 200);
    ASSERT_EQ(scard("menuDeck"), 2);
    tst.run([&] { saves->changesBefore.clear(); });
    // The audio switch: 1 steps to 0 with the wrap-around.
    tap(90, 170);
    tst.flush();
    EXPECT_EQ(setupRequested(84), (std::vector<double>{0}));
    tst.run([&] { EXPECT_EQ(saves->changesBefore, (std::vector<std::size_t>{1})); });
}

TEST_F(SetupWindowTest, GoldenPages)
{
    enter(1);
    ticks(12);
    EXPECT_TRUE(setupMatchesGolden("setup-matrix"));
    tap(90, 200);
    ticks(12);
    EXPECT_TRUE(setupMatchesGolden("setup-sound"));
    tap(30, 20);
    tap(240, 100);
    ticks(12);
    EXPECT_TRUE(setupMatchesGolden("setup-customization"));
    enter(160);
    ticks(2);
    EXPECT_TRUE(setupMatchesGolden("setup-home"));
}

TEST_F(SetupWindowTest, HoldingPlusRepeatsAfterNineTicksThenEverySeven)
{
    enter(1);
    tap(90, 100);
    ASSERT_EQ(scard("menuDeck"), 1);
    post(PM_LBUTTONDOWN, 300, 100);
    const std::size_t pressed = setupRequested(579).size();
    EXPECT_EQ(pressed, 1u);
    struct Row {
        int ticks;
        std::size_t requests;
    };
    for (const Row& row : {Row{8, 1}, Row{1, 2}, Row{6, 2}, Row{1, 3}, Row{7, 4}}) {
        ticks(row.ticks);
        EXPECT_EQ(setupRequested(579).size(), row.requests) << row.ticks;
    }
    post(PM_LBUTTONUP, 300, 100);
    ticks(20);
    EXPECT_EQ(setupRequested(579).size(), 4u);
}

TEST_F(SetupWindowTest, TheWelcomeTextOpensItsBoxAndAThemeTouchPicksTheSkin)
{
    namespace fs = std::filesystem;
    const fs::path stage = root.parent_path() / "skins";
    fs::create_directories(stage);
    testing_support::writeFile(stage / "skin_preview.png", [] {
        const image_streams::Bytes png = image_streams::pngRGBA(2, 2, std::vector<std::uint8_t>(16, 90));
        return std::string(png.begin(), png.end());
    }());
    for (const char* name : {"ui_skin_1.zip", "ui_skin_2.zip"}) {
        ASSERT_TRUE(testing_support::runIn(stage, "zip -q '" + (root / name).string() + "' skin_preview.png"));
    }
    // Skin 1, texture 1.
    announce(long_(335, 101, 0, 99999));
    // The field shows only while the welcome text has a value.
    auto* welcome = new PARI::CParameter(259, nullptr, nullptr, nullptr);
    welcome->setDefault(new PARI::CVariant(std::string("Welcome")));
    announce(welcome);
    auto* boxes = new TextBoxes;
    ui.run([&] { UICUtil::IUIWinMsgBox::IFactory::setInstance(boxes); });
    const Finally uninstall([&] { ui.run([] { UICUtil::IUIWinMsgBox::IFactory::deleteInstance(); }); });
    enter(1);
    tap(240, 100);
    ASSERT_EQ(scard("menuDeck"), 5);

    tap(250, 70);
    ui.run([&] { EXPECT_EQ(boxes->shown, (std::vector<std::pair<std::int32_t, std::int32_t>>{{5, 259}})); });
    EXPECT_EQ(setupRequestedTexts(259), (std::vector<std::string>{"Hello"}));

    // The mark deck shows card 1 on the current skin; the kit leaves a deck on its empty card 0 bare.
    EXPECT_EQ(markOf(sfind("theme1")), 1);
    EXPECT_NE(markOf(sfind("theme2")), 1);
    const int before = saves->count;
    tap(250, 120);
    EXPECT_EQ(setupRequested(335), (std::vector<double>{201}));
    tst.flush();
    EXPECT_EQ(saves->count, before + 1);
    announce(long_(335, 201, 0, 99999));
    EXPECT_NE(markOf(sfind("theme1")), 1);
    EXPECT_EQ(markOf(sfind("theme2")), 1);
}

TEST_F(SetupWindowTest, MachineCountersCauseNoSaveWithSetupIdleOrClosed)
{
    UICUtil::CUIModelAutoSaveParams* mainModel = nullptr;
    ui.run([&] {
        mainModel = new UICUtil::CUIModelAutoSaveParams;
        mainModel->addRef();
    });
    // The saves of one stepped minute in which the machine publishes its time counters each second.
    auto savesInAMinute = [&](bool withASetting) {
        const int before = saves->count;
        for (int second = 0; second < 60; ++second) {
            for (std::int32_t id : {468, 469, 470}) announce(long_(id, 1000 + second, 0, std::numeric_limits<std::int32_t>::max()));
            if (withASetting && second == 30) setSetting(579, 5);
            advance(100);
        }
        tst.flush();
        return saves->count - before;
    };
    enter(1);
    EXPECT_EQ(savesInAMinute(false), 0) << "setup idle";
    EXPECT_EQ(savesInAMinute(true), 1) << "setup idle, one setting";
    ui.run([&] { setupWindow->release(); });
    settle();
    EXPECT_EQ(savesInAMinute(false), 0) << "setup closed";
    EXPECT_EQ(savesInAMinute(true), 1) << "setup closed, one setting";
    ui.run([&] { mainModel->release(); });
}

TEST_F(SetupWindowTest, SevenTestScriptsScrollByASixEntryPage)
{
    namespace fs = std::filesystem;
    const fs::path stage = root.parent_path() / "scripts";
    fs::create_directories(stage);
    std::string names;
    for (int i = 1; i <= 7; ++i) {
        const std::string name = "script" + std::to_string(i) + ".xml";
        testing_support::writeFile(stage / name, "<Commands/>");
        names += " " + name;
    }
    fs::remove(root / "testscripts.zip");
    ASSERT_TRUE(testing_support::runIn(stage, "zip -q '" + (root / "testscripts.zip").string() + "'" + names));
    enter(1);
    showCard("menuDeck", 3);
    struct Row {
        const char* after;
        std::int32_t first;
        bool backEnabled;
        bool forwardEnabled;
    };
    // The forward button (437, 118, 38 x 36); forward from the last page stays there.
    for (const Row& row : {Row{"shown", 0, false, true}, Row{"forward", 6, true, false}, Row{"forward again", 6, true, false}}) {
        if (std::string(row.after) != "shown") tap(456, 136);
        ui.run([&] {
            auto* list = dynamic_cast<UIF::CUIFList*>(sfind("scriptList"));
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->firstShownEntry(), row.first) << row.after;
            EXPECT_EQ(swidget("scriptBack").isEnabled(), row.backEnabled) << row.after;
            EXPECT_EQ(swidget("scriptForward").isEnabled(), row.forwardEnabled) << row.after;
        });
    }
}

TEST_F(SetupWindowTest, TheHelpPopupRisesOverThePagesAndClosesByVirtualFunction46OrATouchBeside)
{
    UICUtil::CUIVFMActionDelegator* delegator = setupWindow->getVFMActionDelegator();
    enter(1);
    std::size_t pages = 0;
    ui.run([&] { pages = delegator->getPushedCount(46); });
    for (const char* closing : {"function 46", "touch beside the button"}) {
        showCard("helpDeck", 1);
        ASSERT_EQ(scard("helpDeck"), 1) << closing;
        ui.run([&] {
            EXPECT_EQ(swidget("helpBar").mReal.wTop, 182 + 90) << closing;
            EXPECT_EQ(delegator->getPushedCount(46), pages + 1) << closing;
            // The pages stay beneath.
            EXPECT_TRUE(swidget("matrix").StatusIs(PSF_VISIBLE)) << closing;
        });
        ticks(9);
        ui.run([&] { EXPECT_EQ(swidget("helpBar").mReal.wTop, 182) << closing; });
        if (std::string(closing) == "function 46") {
            function(46);
            advance(40);
        } else {
            tap(50, 50);
        }
        EXPECT_EQ(scard("helpDeck"), 0) << closing;
        // Neither sewing nor function 39; the pages shown again may repeat the matrix's sub mode.
        for (const std::string& sent : taken()) EXPECT_EQ(sent, "mode 3/1") << closing;
        ui.run([&] { EXPECT_EQ(delegator->getPushedCount(46), pages) << closing; });
    }
    // The pages' own handler again.
    function(46);
    advance(40);
    EXPECT_EQ(taken(), (std::vector<std::string>{"mode 6/0"}));
}

TEST_F(SetupWindowTest, AMonitorSwitchedOffAndOnWithinASecondSavesTwiceThenOnceMore)
{
    enter(1);
    tap(390, 100);
    ASSERT_EQ(scard("menuDeck"), 4);
    EXPECT_TRUE(taken().empty()) << "monitoring announces nothing";
    const int before = saves->count;
    // The upper monitor's switch (360, 49, 70 x 106); the machine answers each request.
    tap(395, 100);
    setSetting(90, 0);
    advance(50);
    tap(395, 100);
    setSetting(90, 1);
    EXPECT_EQ(setupRequested(90), (std::vector<double>{0, 1}));
    tst.flush();
    EXPECT_EQ(saves->count, before + 2);
    advance(99);
    tst.flush();
    EXPECT_EQ(saves->count, before + 2);
    advance(2);
    tst.flush();
    EXPECT_EQ(saves->count, before + 3);
}

TEST_F(SetupWindowTest, ANewTreeStartsOnTheMatrixWhateverPageWasShownBefore)
{
    enter(1);
    tap(90, 200);
    ASSERT_EQ(scard("menuDeck"), 2);
    ui.run([&] { setupWindow->release(); });
    settle();
    enter(1);
    EXPECT_EQ(scard("menuDeck"), 0);
}

TEST(SetupWindowDeathTest, ANullSubApplicationIsAFailedCheck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(UICZorva::CUIWinSetup window(nullptr), "Assertion failed! \\(.*CUIWinSetup.cpp");
}
