// The build of a description: the steps of one widget (status bit, containers complete before
// they join their parent, the deck's page range), the wiring after the tree (navigation after
// a widget's own clicks, at the deck's minimum), the selection modes of decks over their
// range, popup cards, show and hide lists, touches that pass plain panels, the window's build
// and release, and an allocation failure in the middle of a build.
#include "ui/UICZorva/screens/ScreenTesting.h"
#include "ui/UICZorva/screens/ScreenDump.h"

#include <algorithm>

#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFCardDeck.h"
#include "ui/UIF/CUIFValueModel.h"

using namespace screen_testing;

namespace {

// Root > page > first, second (probing page while it is built); a deck of three cards over
// a model with minimum 3; a list with one entry; a lone leaf.
constexpr Node kStepNodes[] = {
    {0, "root", "panel", 0, 0, 480, 272, "look=plain"},
    {1, "page", "panel", 0, 0, 480, 100, "look=plain"},
    {2, "first", "button", 10, 10, 40, 40, "look=outline"},
    {2, "second", "button", 60, 10, 40, 40, "look=outline click=probe(during, page)"},
    {1, "deck", "deck", 0, 100, 200, 100, "model=local(pages, value(3, 3, 3)) look=plain"},
    {2, "", "panel", 0, 0, 200, 100, "look=solid"},
    {2, "", "panel", 0, 0, 200, 100, "look=solid"},
    {2, "", "panel", 0, 0, 200, 100, "look=solid"},
    {1, "list", "list", 300, 0, 100, 100, "model=value(0, 0, 3) look=plain"},
    {2, "entry", "button", 0, 0, 100, 30, "look=outline"},
    {1, "leaf", "panel", 300, 200, 20, 20, "look=plain"},
    {1, "go", "button", 400, 200, 40, 40, "look=outline click=select(deck(deck), 4) click=log(own) nav=deck:2"},
};
// A card shows only when it draws something or holds children.
constexpr LookDef kSolidLooks[] = {{"solid", "s0: frame 1, fill (200,200,200)"}};
constexpr Segment kStepSegments[] = {{kStepNodes}};
const Description kStepScreen{"steps", kStepSegments, kSolidLooks, {}, &testVocabulary()};

class ScreenBuilderTest : public ScreenTest {};

}  // namespace

TEST_F(ScreenBuilderTest, ContainersGetTheStatusBitAndAreCompleteBeforeTheyJoinTheirParent)
{
    CScreenContent& content = showScreen(kStepScreen);
    ASSERT_NE(content.getRoot(), nullptr);
    for (const char* id : {"root", "page", "deck", "list", "entry"})
        EXPECT_TRUE(content.find(id)->StatusIs(UIF::CUIFWidget::kStatusScreen)) << id;
    for (const char* id : {"first", "second", "leaf", "#5"}) EXPECT_FALSE(content.find(id)->StatusIs(UIF::CUIFWidget::kStatusScreen)) << id;
    // While "second" was made, "first" was already in the page and the page in no parent yet.
    ASSERT_EQ(screenLog(), (std::vector<std::string>{"during: page parent=none children=1"}));
    EXPECT_EQ(content.find("page")->Parent(), content.getRoot());
    // A later sibling lies in front: the kit's first child is the last added.
    EXPECT_EQ(content.find("page")->First(), content.find("second"));
}

TEST_F(ScreenBuilderTest, TheDeckRangeIsItsMinimumPlusItsCardsAndNavigationComesAfterTheOwnClicks)
{
    CScreenContent& content = showScreen(kStepScreen);
    auto* deck = widget<UIF::CUIFCardDeck>(content, "deck");
    EXPECT_EQ(deck->getModel()->getMin(), 3);
    EXPECT_EQ(deck->getModel()->getMax(), 5) << "minimum + cards - 1";
    EXPECT_EQ(deck->getCurrentCard(), deck->getCard(0));
    tap(centre(content.find("go")));
    // The own select (4) ran first, then the navigation to card 2 (minimum 3 + 2).
    EXPECT_EQ(deck->getModel()->getValue(), 5);
    EXPECT_EQ(deck->getCurrentCard(), deck->getCard(2));
    EXPECT_EQ(screenLog().back(), "own");
}

namespace {

constexpr Node kModeNodes[] = {
    {0, "root", "panel", 0, 0, 480, 272, "look=plain"},
    {1, "d0", "deck", 0, 0, 100, 50, "model=local(m0) mode=0 look=plain"},
    {2, "", "panel", 0, 0, 100, 50, "look=solid card=10"},
    {2, "", "panel", 0, 0, 100, 50, "look=solid card=20"},
    {2, "", "panel", 0, 0, 100, 50, "look=solid card=30"},
    {1, "d1", "deck", 100, 0, 100, 50, "model=local(m1, value(0, 0, 30)) mode=1 look=plain"},
    {2, "", "panel", 0, 0, 100, 50, "look=solid card=10"},
    {2, "", "panel", 0, 0, 100, 50, "look=solid card=20"},
    {2, "", "panel", 0, 0, 100, 50, "look=solid card=30"},
    {1, "d2", "deck", 200, 0, 100, 50, "model=local(m2, value(0, 0, 30)) mode=2 look=plain"},
    {2, "", "panel", 0, 0, 100, 50, "look=solid card=10"},
    {2, "", "panel", 0, 0, 100, 50, "look=solid card=20"},
    {2, "", "panel", 0, 0, 100, 50, "look=solid card=30"},
    {1, "d3", "deck", 300, 0, 100, 50, "model=local(m3, value(0, 1, 1)) mode=3 look=plain"},
    {2, "", "panel", 0, 0, 100, 50, "look=solid card=10"},
    {2, "", "panel", 0, 0, 100, 50, "look=solid card=20"},
    {2, "", "panel", 0, 0, 100, 50, "look=solid card=30"},
};
constexpr Segment kModeSegments[] = {{kModeNodes}};
const Description kModeScreen{"modes", kModeSegments, kSolidLooks};

int shownCard(UIF::CUIFCardDeck* deck)
{
    for (std::size_t i = 0; i < deck->getCardCount(); ++i) {
        if (deck->getCard(i) == deck->getCurrentCard()) return deck->First() == deck->getCard(i)->getWidget() ? int(i) : -2;
    }
    return -1;
}

}  // namespace

TEST_F(ScreenBuilderTest, DecksPickTheirCardBelowInsideAndPastTheRangeInEachMode)
{
    CScreenContent& content = showScreen(kModeScreen);
    struct Case {
        const char* deck;
        float value;
        int card;
    };
    // The range of d0 is 0..2 and of d3 1..3: each deck's maximum is its minimum plus 2.
    const Case cases[] = {
        {"d0", -1, -1}, {"d0", 1, 1},  {"d0", 9, 2},    // by position, the last past the range
        {"d1", 5, -1},  {"d1", 20, 1}, {"d1", 99, -1},  // by card value, none without a match
        {"d2", 5, 2},   {"d2", 10, 0}, {"d2", 99, 2},   // by card value, else the last card
        {"d3", 0, -1},  {"d3", 2, 1},  {"d3", 9, 2},    // proportional over 1..3
    };
    for (const Case& c : cases) {
        auto* deck = widget<UIF::CUIFCardDeck>(content, c.deck);
        deck->getModel()->setValue(c.value);
        EXPECT_EQ(shownCard(deck), c.card) << c.deck << " at " << c.value;
    }
    EXPECT_EQ(widget<UIF::CUIFCardDeck>(content, "d3")->getModel()->getMax(), 3);
}

namespace {

constexpr Node kPopupNodes[] = {
    {0, "root", "panel", 0, 0, 480, 272, "look=plain"},
    {1, "deck", "deck", 0, 0, 200, 100, "model=local(page) look=plain"},
    {2, "base", "panel", 0, 0, 200, 100, "look=red show=log('base shown') hide=log('base hidden')"},
    {2, "popup", "popup", 50, 25, 100, 50, "look=blue show=log('popup shown') hide=log('popup hidden')"},
    {1, "pair", "deck", 200, 0, 200, 100, "model=local(other) look=plain"},
    {2, "", "panel", 0, 0, 200, 100, "look=red show=log('A shown') hide=log('A hidden')"},
    {2, "", "panel", 0, 0, 200, 100, "look=blue show=log('B shown') hide=log('B hidden')"},
};
constexpr LookDef kPopupLooks[] = {{"red", "s0: frame 1, fill (255,0,0)"}, {"blue", "s0: frame 1, fill (0,0,255)"}};
constexpr Segment kPopupSegments[] = {{kPopupNodes}};
const Description kPopupScreen{"popup", kPopupSegments, kPopupLooks, {}, &testVocabulary()};

}  // namespace

// "press" and "release" of the message box tables are these show and hide lists.
TEST_F(ScreenBuilderTest, APopupCardKeepsThePreviousCardDrawnAndShowAndHideListsFollowTheCards)
{
    CScreenContent& content = showScreen(kPopupScreen);
    std::sort(screenLog().begin(), screenLog().end());
    EXPECT_EQ(screenLog(), (std::vector<std::string>{"A shown", "base shown"}));
    screenLog().clear();
    widget<UIF::CUIFCardDeck>(content, "deck")->getModel()->setValue(1);
    settle();
    redraw();
    EXPECT_EQ(pixel(10, 10), PegRGB(255, 0, 0)) << "the card under the popup is still drawn";
    EXPECT_EQ(pixel(100, 50), PegRGB(0, 0, 255));
    EXPECT_EQ(screenLog(), (std::vector<std::string>{"popup shown"}));
    // A card is hidden before the next one is shown.
    widget<UIF::CUIFCardDeck>(content, "pair")->getModel()->setValue(1);
    settle();
    EXPECT_EQ(screenLog(), (std::vector<std::string>{"popup shown", "A hidden", "B shown"}));
}

namespace {

// A button under a full-size panel added after it, and the same with the panel absorbing.
constexpr Node kTouchNodes[] = {
    {0, "root", "panel", 0, 0, 480, 272, "look=plain"},
    {1, "under", "button", 10, 10, 60, 40, "look=outline click=log(under)"},
    {1, "over", "panel", 0, 0, 240, 272, "look=plain"},
    {1, "deck", "deck", 0, 0, 240, 272, "look=plain"},
    {2, "", "panel", 0, 0, 240, 272, "look=veil"},
    {1, "blocked", "button", 250, 10, 60, 40, "look=outline click=log(blocked)"},
    {1, "shield", "panel", 240, 0, 240, 272, "look=plain absorb"},
};
constexpr LookDef kTouchLooks[] = {{"veil", "s0: frame 1, fill (0,0,0) alpha 200"}};
constexpr Segment kTouchSegments[] = {{kTouchNodes}};
const Description kTouchScreen{"touches", kTouchSegments, kTouchLooks, {}, &testVocabulary()};

}  // namespace

TEST_F(ScreenBuilderTest, TouchesPassPlainPanelsDecksAndCardsButNotAnAbsorbingPanel)
{
    CScreenContent& content = showScreen(kTouchScreen);
    tap(centre(content.find("under")));
    tap(centre(content.find("blocked")));
    EXPECT_EQ(screenLog(), (std::vector<std::string>{"under"}));
    // Nothing of the screen lets a touch through to what lies under the root.
    EXPECT_TRUE(content.getRoot()->TakesPointer());
}

TEST_F(ScreenBuilderTest, BuildingTwiceMakesNothingAndReleasingAsksForOneRedraw)
{
    CScreenContent setup(kStepScreen, true);
    ASSERT_TRUE(setup.build(presentation.get(), nullptr));
    UIF::CUIFWidget* root = setup.getRoot();
    settle();
    std::size_t before = 0;
    for (PegThing* t = presentation->First(); t; t = t->Next()) ++before;
    screenLog().clear();
    ASSERT_TRUE(setup.build(presentation.get(), nullptr));
    EXPECT_EQ(setup.getRoot(), root);
    EXPECT_TRUE(screenLog().empty()) << "nothing was built";
    // One draw request for the presentation manager, and nothing else queued.
    PegMessage message;
    ASSERT_TRUE(queue->Pop(message));
    EXPECT_EQ(message.wType, PM_DRAW);
    EXPECT_EQ(message.pTarget, presentation.get());
    EXPECT_FALSE(queue->Pop(message));
    std::size_t after = 0;
    for (PegThing* t = presentation->First(); t; t = t->Next()) ++after;
    EXPECT_EQ(after, before);

    setup.release();
    EXPECT_EQ(setup.getRoot(), nullptr);
    EXPECT_EQ(presentation->First(), nullptr);
    ASSERT_TRUE(queue->Pop(message));
    EXPECT_EQ(message.wType, PM_DRAW);
    EXPECT_FALSE(queue->Pop(message));
    PegThing::DeleteDestroyed();
    // Releasing again does nothing.
    setup.release();
    EXPECT_FALSE(queue->Pop(message));
    // The service window's build does not ask for a redraw.
    CScreenContent service(kStepScreen);
    ASSERT_TRUE(service.build(presentation.get(), nullptr));
    settle();
    ASSERT_TRUE(service.build(presentation.get(), nullptr));
    EXPECT_FALSE(queue->Pop(message));
    service.release();
    settle();
    PegThing::DeleteDestroyed();
}

namespace {

constexpr Node kFailNodes[] = {
    {0, "root", "panel", 0, 0, 480, 272, "look=plain"},
    {1, "deck", "deck", 0, 0, 200, 100, "model=local(page, value(0, 0, 1)) look=plain"},
    {2, "", "panel", 0, 0, 200, 100, "look=plain"},
    {3, "", "button", 0, 0, 50, 50, "look=outline click=log(a) model=flags(1)"},
    {3, "k", "button", 50, 0, 50, 50, "look=outline click=log(b) click=fail"},
    {1, "after", "panel", 300, 0, 10, 10, "look=plain"},
};
constexpr Segment kFailSegments[] = {{kFailNodes}};
const Description kFailScreen{"failing", kFailSegments, {}, {}, &testVocabulary()};

}  // namespace

TEST_F(ScreenBuilderTest, AnAllocationFailureInTheMiddleLeavesNothingAndTheNextBuildWorks)
{
    // A first build of another screen brings the allocator's chunks in.
    {
        CBuiltScreen warm = buildTree(kStepScreen, nullptr);
        delete warm.root;
    }
    const std::size_t live = liveSmallObjects();
    testing_support::TraceLineCollector traces;
    TCSI::setTraceController(&traces);
    const CBuiltScreen failed = buildTree(kFailScreen, nullptr);
    TCSI::setTraceController(nullptr);
    EXPECT_EQ(failed.root, nullptr);
    EXPECT_TRUE(failed.widgets.empty());
    EXPECT_EQ(liveSmallObjects(), live) << "every model, action and look made is gone";
    ASSERT_EQ(traces.texts("UICZorva").size(), 1u);
    EXPECT_NE(traces.texts("UICZorva")[0].find("failing: k: the build failed"), std::string::npos) << traces.texts("UICZorva")[0];
    // The same build without the failing word works from the start.
    CBuiltScreen again = buildTree(kStepScreen, nullptr);
    ASSERT_NE(again.root, nullptr);
    delete again.root;
    EXPECT_EQ(liveSmallObjects(), live);
}

namespace {

constexpr Node kWiringNodes[] = {
    {0, "root", "panel", 0, 0, 480, 272, "look=plain"},
    {1, "early", "button", 0, 0, 40, 40, "look=outline click=log(own) nav=deck:1"},
    {1, "deck", "deck", 100, 0, 100, 100, "look=plain"},
    {2, "", "panel", 0, 0, 100, 100, "look=solid"},
    {2, "", "panel", 0, 0, 100, 100, "look=solid"},
    {2, "", "panel", 0, 0, 100, 100, "look=solid"},
    {1, "bound", "panel", 300, 0, 40, 40, "look=plain model=param(54)"},
};
constexpr Segment kWiringSegments[] = {{kWiringNodes}};
// A record may name widgets built after the one it serves.
constexpr const char* kWiringRecords[] = {"addClick(early, select(deck(deck), 2))", "addClick(early, log(record))"};
const Description kWiringScreen{"wiring", kWiringSegments, kSolidLooks, kWiringRecords, &testVocabulary()};

}  // namespace

TEST_F(ScreenBuilderTest, WiringRecordsRunInTheirOrderAfterTheNodesOwnWiring)
{
    CScreenContent& content = showScreen(kWiringScreen);
    ASSERT_NE(content.getRoot(), nullptr);
    tap(centre(content.find("early")));
    EXPECT_EQ(screenLog(), (std::vector<std::string>{"own", "record"}));
    EXPECT_EQ(widget<UIF::CUIFCardDeck>(content, "deck")->getModel()->getValue(), 2) << "the record's select after the nav";
    // Without a window adapter there is no parameter model: the panel keeps its own, and says so.
    EXPECT_NE(content.find("bound")->getPresentationModel(), nullptr);
    const std::vector<std::string> lines = traces.texts("UICZorva");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "wiring: bound: the model param(54) cannot be made here");
}

TEST(ScreenRefNotation, ReferencesReadAndWriteBack)
{
    const char* refs[] = {"param(54)", "card(menuDeck, 2)", "sendMsg(CMsgVFMVirtualFunction, '<FunctionId>39</FunctionId> ')",
                          "select(local(page), -1.5)", "text('it\\'s')", "debugVisible", "fader(0, 300, 0, 1, 400)"};
    for (const char* text : refs) {
        CRef ref;
        std::string error;
        ASSERT_TRUE(parseRef(text, ref, error)) << text << ": " << error;
        EXPECT_EQ(ref.format(), text);
    }
    CRef ref;
    std::string error;
    ASSERT_TRUE(parseRef("select( local ( page ) ,\"x\")", ref, error));
    EXPECT_EQ(ref.format(), "select(local(page), 'x')");
    EXPECT_EQ(ref.args[0].args[0].text, "page");
    for (const char* bad : {"", "select(1", "select(1 2)", "'open", "a(b) c", "+"}) EXPECT_FALSE(parseRef(bad, ref, error)) << bad;
}

namespace {

// A deck by card value over a model it does not own, once keeping the model's range.
constexpr Node kRangeNodes[] = {
    {0, "root", "panel", 0, 0, 480, 272, "look=plain"},
    {1, "kept", "deck", 0, 0, 100, 50, "model=local(a, value(0, 0, 200)) mode=1 keepRange look=plain"},
    {2, "", "panel", 0, 0, 100, 50, "look=solid card=82"},
    {2, "", "panel", 0, 0, 100, 50, "look=solid card=169"},
    {1, "clipped", "deck", 100, 0, 100, 50, "model=local(b, value(0, 0, 200)) mode=1 look=plain"},
    {2, "", "panel", 0, 0, 100, 50, "look=solid card=82"},
    {2, "", "panel", 0, 0, 100, 50, "look=solid card=169"},
};
constexpr Segment kRangeSegments[] = {{kRangeNodes}};
const Description kRangeScreen{"ranges", kRangeSegments, kSolidLooks};

}  // namespace

TEST_F(ScreenBuilderTest, ADeckWithKeepRangeLeavesItsModelsRange)
{
    CScreenContent& content = showScreen(kRangeScreen);
    auto* kept = widget<UIF::CUIFCardDeck>(content, "kept");
    auto* clipped = widget<UIF::CUIFCardDeck>(content, "clipped");
    EXPECT_EQ(kept->getModel()->getMax(), 200);
    EXPECT_EQ(clipped->getModel()->getMax(), 1);
    for (const auto& [value, card] : {std::pair{82.0f, 0}, std::pair{169.0f, 1}, std::pair{107.0f, -1}}) {
        kept->getModel()->setValue(value);
        EXPECT_EQ(kept->getModel()->getValue(), value);
        EXPECT_EQ(shownCard(kept), card) << value;
    }
    EXPECT_NE(dumpScreen(content.getBuilt()).find("keepRange"), std::string::npos);
}

namespace {

// A page deck whose own show action turns it back to its first card; the page is a card of
// the outer deck.
constexpr Node kSelfNodes[] = {
    {0, "root", "panel", 0, 0, 480, 272, "look=plain"},
    {1, "outer", "deck", 0, 0, 480, 272, "model=local(outer) look=plain"},
    {2, "page", "panel", 0, 0, 480, 272, "look=plain"},
    {3, "inner", "deck", 0, 0, 200, 100, "look=plain show=card(inner, 0)"},
    {4, "", "panel", 0, 0, 200, 100, "look=solid"},
    {4, "", "panel", 0, 0, 200, 100, "look=solid"},
    {2, "other", "panel", 0, 0, 480, 272, "look=solid"},
};
constexpr Segment kSelfSegments[] = {{kSelfNodes}};
const Description kSelfScreen{"self", kSelfSegments, kSolidLooks, {}, &testVocabulary()};

}  // namespace

TEST_F(ScreenBuilderTest, AWidgetsOwnActionMayNameTheWidgetItself)
{
    CScreenContent& content = showScreen(kSelfScreen);
    auto* inner = widget<UIF::CUIFCardDeck>(content, "inner");
    auto* outer = widget<UIF::CUIFCardDeck>(content, "outer");
    inner->getModel()->setValue(1);
    settle();
    EXPECT_EQ(shownCard(inner), 1);
    outer->getModel()->setValue(1);
    settle();
    outer->getModel()->setValue(0);
    settle();
    EXPECT_EQ(shownCard(inner), 0) << "the page shows its deck's first card again";
}
