// The stitch editor's model: adding and deleting points, the action table, the undo history,
// the size limit, stroke simplification, triple-stitch detection and the program it hands on.
#include "ui/UICSew/SewControlTesting.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "parameters/PARI/CParameter.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "persistence/FSAWin32/CFileAccessFactory.h"
#include "support/TemporaryFolder.h"
#include "ui/UICSew/CUICSewApp.h"
#include "ui/UICSew/CUIStitchEditor.h"
#include "ui/UICSew/CStitchMapping.h"
#include "ui/UICSew/CUIStitchEditorTouchInput.h"
#include "ui/UICSew/CUICSewStitchSnapshotCombination.h"
#include "ui/UICSew/CUSPReader.h"
#include "support/FileAccessTesting.h"

namespace {

using UICSew::CStitchPoint;
using UICSew::CUIStitchEditor;
using Points = std::vector<std::pair<std::int32_t, std::int32_t>>;

// The editor is a model: its operations run on the test thread, the sub-application and
// whatever sends messages on the window thread.
class StitchEditorTest : public sew_control_testing::SewControlTest {
protected:
    void SetUp() override
    {
        SewControlTest::SetUp();
        FSAI::IAbstractFactory::deleteInstance();
        FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(folder.path()));
        plugAll();
        ui.run([&] {
            app = new UICSew::CUICSewApp(nullptr);
            ASSERT_TRUE(app->create());
            ASSERT_TRUE(app->getChildren()->create());
            ASSERT_TRUE(app->startOnThread(ui.thread));
            editor = new CUIStitchEditor(app);
        });
    }
    void TearDown() override
    {
        ui.run([&] {
            editor = nullptr;
            app->terminate();
        });
        // The sub-application ends through its own life cycle.
        for (int i = 0; i < 6; ++i) ui.flush();
        FSAI::IAbstractFactory::deleteInstance();
        SewControlTest::TearDown();
    }
    void draw(const Points& points)
    {
        for (const auto& [x, y] : points) editor->appendPoint(x, y);
    }
    Points points(const CStitchPoint* first = nullptr) const
    {
        Points result;
        for (const CStitchPoint* p = first != nullptr ? first : editor->getHead(); p != nullptr; p = p->next) {
            result.emplace_back(p->x, p->y);
        }
        return result;
    }
    std::int32_t number(const CStitchPoint* p) const { return editor->numberOf(p); }

    testing_support::TemporaryFolder folder{"stitcheditor"};
    UICSew::CUICSewApp* app = nullptr;
    MMU::CRcPtr<CUIStitchEditor> editor;
};

TEST_F(StitchEditorTest, AppendingFollowsTheCurrentPointAndSkipsARepeat)
{
    draw({{0, 0}, {1000, 2000}, {1000, 2000}, {0, 4000}});
    EXPECT_EQ(points(), (Points{{0, 0}, {1000, 2000}, {0, 4000}}));
    EXPECT_EQ(number(editor->getCurrent()), 3);
    editor->setValue(1);
    editor->appendPoint(500, 1000);
    EXPECT_EQ(points(), (Points{{0, 0}, {500, 1000}, {1000, 2000}, {0, 4000}}));
    EXPECT_EQ(editor->getValue(), 2);
    EXPECT_EQ(editor->getMax(), 4);
    EXPECT_EQ(editor->getMin(), 1);
}

TEST_F(StitchEditorTest, TheActionTable)
{
    struct Case {
        const char* what;
        Points start;
        int current, anchor;  // point numbers, 0 for none
        int action;
        Points after;
        int currentAfter, anchorAfter;
    } cases[] = {
        {"duplicate the single first point", {{0, 0}, {1000, 2000}}, 1, 0, CUIStitchEditor::ACTION_DUPLICATE,
         {{0, 0}, {0, 1000}, {1000, 3000}}, 2, 0},
        {"duplicate a point after another", {{0, 0}, {1000, 2000}}, 2, 0, CUIStitchEditor::ACTION_DUPLICATE,
         {{0, 0}, {1000, 2000}, {2000, 4000}}, 3, 0},
        {"delete a two-point selection not at the head", {{0, 0}, {1000, 1000}, {2000, 2000}, {0, 3000}}, 3, 2,
         CUIStitchEditor::ACTION_DELETE, {{0, 0}, {1000, 1000}, {0, 3000}}, 2, 0},
        {"delete a three-point run keeps its ends", {{0, 0}, {1000, 1000}, {2000, 2000}, {3000, 3000}, {0, 4000}}, 4, 2,
         CUIStitchEditor::ACTION_DELETE, {{0, 0}, {1000, 1000}, {3000, 3000}, {0, 4000}}, 3, 0},
        {"mirror sideways", {{0, 0}, {1000, 1000}, {-2000, 2000}}, 3, 2, CUIStitchEditor::ACTION_MIRROR_X,
         {{0, 0}, {-1000, 1000}, {2000, 2000}}, 3, 2},
        {"mirror along the sewing direction", {{0, 0}, {1000, 1000}, {2000, 3000}, {0, 6000}}, 4, 2,
         CUIStitchEditor::ACTION_MIRROR_Y, {{0, 0}, {0, 1000}, {2000, 4000}, {1000, 6000}}, 4, 2},
        {"reverse the sewing direction", {{0, 0}, {1000, 1000}, {2000, 3000}, {0, 6000}}, 4, 2,
         CUIStitchEditor::ACTION_REVERSE, {{0, 0}, {0, 1000}, {2000, -2000}, {1000, -4000}}, 4, 2},
        {"select all", {{0, 0}, {1000, 1000}, {0, 2000}}, 2, 0, CUIStitchEditor::ACTION_SELECT_ALL,
         {{0, 0}, {1000, 1000}, {0, 2000}}, 3, 1},
        {"toggle the range start", {{0, 0}, {1000, 1000}}, 2, 0, CUIStitchEditor::ACTION_TOGGLE_RANGE,
         {{0, 0}, {1000, 1000}}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        editor->clear();
        draw(c.start);
        editor->setValue(float(c.anchor));
        if (c.anchor != 0) editor->markAnchor(true);
        editor->setValue(float(c.current));
        editor->executeAction(c.action);
        EXPECT_EQ(points(), c.after);
        EXPECT_EQ(number(editor->getCurrent()), c.currentAfter);
        EXPECT_EQ(number(editor->getAnchor()), c.anchorAfter);
    }
}

TEST_F(StitchEditorTest, TripleToggleLeavesTheFirstPointOfALongerRun)
{
    draw({{0, 0}, {0, 1000}, {0, 2000}, {0, 3000}});
    editor->setValue(2);
    editor->executeAction(CUIStitchEditor::ACTION_TRIPLE);
    EXPECT_TRUE(editor->pointNumber(2)->hasFlag(CStitchPoint::kTriple));
    EXPECT_TRUE(editor->isActionSelected(CUIStitchEditor::ACTION_TRIPLE));
    editor->markAnchor(true);
    editor->setValue(4);
    editor->executeAction(CUIStitchEditor::ACTION_TRIPLE);
    // The run 2 … 4: the first keeps its flag, the others get the last point's opposite.
    EXPECT_TRUE(editor->pointNumber(2)->hasFlag(CStitchPoint::kTriple));
    EXPECT_TRUE(editor->pointNumber(3)->hasFlag(CStitchPoint::kTriple));
    EXPECT_TRUE(editor->pointNumber(4)->hasFlag(CStitchPoint::kTriple));
}

TEST_F(StitchEditorTest, UndoAfterTwentyFiveStepsReachesOnlyTheLastTwentyOne)
{
    editor->recordUndoStep();
    EXPECT_FALSE(editor->isActionEnabled(CUIStitchEditor::ACTION_UNDO));
    for (int i = 1; i < 25; ++i) {
        editor->appendPoint(0, i * 1000);
        editor->recordUndoStep();
    }
    EXPECT_EQ(editor->getUndoStepCount(), 21u);
    int undos = 0;
    while (editor->isActionEnabled(CUIStitchEditor::ACTION_UNDO)) {
        editor->executeAction(CUIStitchEditor::ACTION_UNDO);
        ++undos;
    }
    EXPECT_EQ(undos, 20);
    // The oldest step still held: the chain after the fourth point.
    EXPECT_EQ(editor->countPoints(), 4);
    EXPECT_EQ(number(editor->getCurrent()), 4);
    editor->executeAction(CUIStitchEditor::ACTION_REDO);
    EXPECT_EQ(editor->countPoints(), 5);
}

TEST_F(StitchEditorTest, TrimmingKeepsTheLastTwoThousandPoints)
{
    struct Case {
        int drawn;
        std::int32_t firstKeptY;
    };
    for (const Case& c : {Case{2000, 0}, Case{2001, 10}, Case{2003, 30}}) {
        editor->clear();
        for (int i = 0; i < c.drawn; ++i) editor->appendPoint(0, i * 10);
        EXPECT_EQ(editor->countPoints(), c.drawn);
        editor->trimToMaxPoints();
        EXPECT_EQ(editor->countPoints(), 2000) << c.drawn;
        EXPECT_EQ(editor->getHead()->y, c.firstKeptY) << c.drawn;
        // Only a pattern over the limit is told.
        EXPECT_EQ(lines.texts("UICSew").size(), c.drawn > 2000 ? 1u : 0u) << c.drawn;
        lines.clear();
    }
}

TEST_F(StitchEditorTest, LongStepsAreSplitIntoSkippedMidpoints)
{
    draw({{0, 0}, {0, 14000}});
    CStitchPoint* program = editor->prepareProgram();
    EXPECT_EQ(points(program), (Points{{0, 0}, {0, 3500}, {0, 7000}, {0, 10500}, {0, 14000}}));
    std::vector<bool> skipped;
    for (const CStitchPoint* p = program; p != nullptr; p = p->next) skipped.push_back(p->hasFlag(CStitchPoint::kSkip));
    EXPECT_EQ(skipped, (std::vector<bool>{false, true, true, true, false}));
    CStitchPoint::freeChain(program);
}

TEST_F(StitchEditorTest, BeyondTheNeedleSwingTheFeedMovesInWholeMillimetres)
{
    for (int i = 0; i <= 12; ++i) editor->appendPoint(i * 1000, i * 1000);
    CStitchPoint* program = editor->prepareProgram();
    std::vector<std::int32_t> feeds;
    for (const CStitchPoint* p = program; p != nullptr; p = p->next) feeds.push_back(p->feedX);
    // The first 9 mm share the middle of their run; each point further out moves it by 1 mm.
    EXPECT_EQ(feeds, (std::vector<std::int32_t>{4500, 4500, 4500, 4500, 4500, 4500, 4500, 4500, 4500, 4500, 5500, 6500,
                                                7500}));
    CStitchPoint::freeChain(program);
}

TEST_F(StitchEditorTest, TheFeedMovesByTheExcessRoundedUpToAWholeMillimetre)
{
    struct Step {
        std::int32_t x, feed;
    };
    // A first run of 0 to 9 mm shares 4.5 mm; then excesses of 0.3, 0.6, 1.0 and 1.001 mm to the
    // right and 1.001 mm to the left, and a point inside the swing that leaves the feed.
    const Step steps[] = {{0, 4500}, {9000, 4500}, {9300, 5500}, {10600, 6500}, {12000, 7500},
                          {13001, 9500}, {3999, 7500}, {7000, 7500}};
    std::int32_t y = 0;
    for (const Step& s : steps) editor->appendPoint(s.x, y += 1000);
    CStitchPoint* program = editor->prepareProgram();
    std::vector<std::int32_t> feeds, expected;
    for (const CStitchPoint* p = program; p != nullptr; p = p->next) feeds.push_back(p->feedX);
    for (const Step& s : steps) expected.push_back(s.feed);
    EXPECT_EQ(feeds, expected);
    CStitchPoint::freeChain(program);
}

TEST_F(StitchEditorTest, TripleStitchesAreSpelledOutForTheProgram)
{
    draw({{0, 0}, {1000, 2000}});
    editor->executeAction(CUIStitchEditor::ACTION_TRIPLE);
    CStitchPoint* program = editor->prepareProgram();
    EXPECT_EQ(points(program), (Points{{0, 0}, {1000, 2000}, {0, 0}, {1000, 2000}}));
    CStitchPoint::freeChain(program);
}

TEST_F(StitchEditorTest, ForthBackForthIsFoundAsATripleStitch)
{
    draw({{0, 0}, {0, 2000}, {100, 100}, {0, 2100}, {0, 4000}});
    editor->detectTripleStitches();
    EXPECT_EQ(points(), (Points{{0, 0}, {0, 2100}, {0, 4000}}));
    EXPECT_TRUE(editor->pointNumber(2)->hasFlag(CStitchPoint::kTriple));
}

TEST_F(StitchEditorTest, AFreehandStrokeIsSimplifiedAndSnapped)
{
    editor->executeAction(CUIStitchEditor::ACTION_GRID);
    editor->appendPoint(0, 0);
    editor->markAnchor(true);
    // A straight stroke with a wobble of 200 µm and one corner.
    for (auto [x, y] : Points{{100, 1000}, {-100, 2000}, {0, 3000}, {1000, 3000}, {2000, 3100}, {3000, 3000}}) {
        editor->addFreehandPoint(x, y);
    }
    editor->simplifyStroke(editor->collectSelection());
    EXPECT_EQ(points(), (Points{{0, 0}, {0, 3000}, {3000, 3000}}));
    EXPECT_EQ(number(editor->getAnchor()), 1);
    EXPECT_EQ(number(editor->getCurrent()), 3);
    for (const CStitchPoint* p = editor->getHead(); p != nullptr; p = p->next) EXPECT_EQ(p->flags, 0u);
}

TEST_F(StitchEditorTest, TheWidthLockBoundsMovesAndTheSizeTextFollowsTheSelection)
{
    draw({{0, 0}, {2000, 1500}});
    editor->getWidthLock()->setValue(5);
    EXPECT_EQ(editor->getXDistance()->getMax(), 2500);
    editor->markAnchor(true);
    editor->setValue(1);
    editor->getXDistance()->setValue(1000);
    // Moving the run by 1000 would leave the band: it stops at 2.5 mm.
    EXPECT_EQ(points(), (Points{{500, 0}, {2500, 1500}}));
    EXPECT_STREQ(editor->getSizeText(), "2.0 x 1.5");
}

TEST_F(StitchEditorTest, WhilePlayingOnlyNewAndPlayAreEnabled)
{
    draw({{0, 0}, {0, 1000}, {0, 2000}});
    editor->executeAction(CUIStitchEditor::ACTION_PLAY);
    ASSERT_TRUE(editor->isPlaying());
    for (int n = 0; n < CUIStitchEditor::ACTION_COUNT; ++n) {
        EXPECT_EQ(editor->isActionEnabled(n), n == CUIStitchEditor::ACTION_NEW || n == CUIStitchEditor::ACTION_PLAY) << n;
    }
    editor->playTick();
    editor->executeAction(CUIStitchEditor::ACTION_PLAY);
    EXPECT_FALSE(editor->isPlaying());
    EXPECT_EQ(number(editor->getCurrent()), 2);
}

TEST_F(StitchEditorTest, ApplyHandsTheProgramOnAndResetsTheTemporarySettings)
{
    draw({{2000, 0}, {0, 3000}});
    spy->clear();
    ui.run([&] { editor->executeAction(CUIStitchEditor::ACTION_APPLY); });
    CStitchPoint* program = editor->prepareProgram();
    const std::string text = UICSew::CUSPReader::buildDocument(program, 3);
    const std::string stored = UICSew::CUSPReader::buildDocument(program, 2);
    CStitchPoint::freeChain(program);
    EXPECT_TRUE(busSaw({"24 " + text, "32 2 1"}));
    EXPECT_EQ(testing_support::readFile(folder.path() / "ornavia.usd"), stored);
}

TEST_F(StitchEditorTest, ApplyClearsTheChoiceInTheStitchCatalogue)
{
    using namespace sew_control_testing;
    addEntry(device("Practical").tree(), "a", {property(43, 1), boolProperty(116, true)});
    UICSew::CUICSewControl* sewing = app->getSewControl();
    ui.run([&] {
        ASSERT_TRUE(sewing->connect());
        sewing->initialize({});
    });
    ASSERT_TRUE(eventually([&] { return value([&] { return sewing->isIn(UICI::IUIReactive::kInitialized); }); }));
    ui.run([&] { sewing->start(); });
    ASSERT_TRUE(eventually([&] { return value([&] { return sewing->getInnerState() != UICSew::CUICSewControl::kNoInnerState; }); }));
    ui.run([&] { sewing->getModelStitchCategory()->setValue(1.0f); });
    touch(sewing->getCatalog(), "a");
    ASSERT_TRUE(busSaw({"24 stitches of a"}));
    ASSERT_GE(value([&] { return sewing->getCatalog()->getValue(); }), 0.0f);
    draw({{0, 0}, {0, 1000}});
    ui.run([&] { editor->executeAction(CUIStitchEditor::ACTION_APPLY); });
    EXPECT_EQ(value([&] { return sewing->getCatalog()->getValue(); }), -1.0f);
    ui.run([&] { sewing->deinitialize({}); });
    eventually([&] { return value([&] { return sewing->isIn(UICI::IUIReactive::kUninitialized); }); });
}

TEST_F(StitchEditorTest, ApplyWithOnePointSendsNothing)
{
    draw({{0, 0}});
    spy->clear();
    ui.run([&] { editor->executeAction(CUIStitchEditor::ACTION_APPLY); });
    ui.flush();
    EXPECT_TRUE(spy->seen().empty());
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "ornavia.usd"));
}

TEST_F(StitchEditorTest, ALoadedCombinationClearsTheEditor)
{
    draw({{0, 0}, {0, 1000}});
    editor->recordUndoStep();
    editor->executeAction(CUIStitchEditor::ACTION_GRID);
    editor->getWidthLock()->setValue(5);
    editor->onCombinationLoaded();
    EXPECT_EQ(editor->countPoints(), 0);
    EXPECT_EQ(editor->getCurrent(), nullptr);
    EXPECT_EQ(editor->getUndoStepCount(), 0u);
    EXPECT_FALSE(editor->isGridOn());
    EXPECT_EQ(editor->getWidthLock()->getValue(), 0);
}

// The number box: notes "<kind> <text> <value shown>", types the number (when given) and
// answers.
class NumberBox : public UICUtil::IUIWinMsgBox::IFactory {
public:
    std::int32_t execute(std::int32_t kind, const char* text, PARI::CParameter* parameter, UICUtil::IUIWinMsgBox**) override
    {
        const PARI::CVariant* shown = parameter != nullptr ? parameter->getValue(PARI::CParameter::Temp, true) : nullptr;
        boxes.push_back(std::to_string(kind) + " " + text + " " + (shown != nullptr ? std::to_string(shown->getLong()) : "-"));
        if (typed && parameter != nullptr) parameter->setTempLong(*typed);
        return answer;
    }
    std::optional<std::int32_t> typed;
    std::int32_t answer = UICUtil::IUIWinMsgBox::kConfirmed;
    std::vector<std::string> boxes;
};

TEST_F(StitchEditorTest, GoToAsksForTheNumberAndBringsItIntoThePattern)
{
    struct Case {
        std::optional<std::int32_t> typed;
        std::int32_t answer;
        std::int32_t current;
    } cases[] = {
        {4, UICUtil::IUIWinMsgBox::kConfirmed, 4},
        {99, UICUtil::IUIWinMsgBox::kConfirmed, 5},
        {-3, UICUtil::IUIWinMsgBox::kConfirmed, 1},
        {4, UICUtil::IUIWinMsgBox::kNotConfirmed, 2},
        {std::nullopt, UICUtil::IUIWinMsgBox::kConfirmed, 2},
    };
    UICUtil::IUIWinMsgBox::IFactory::deleteInstance();
    auto* numbers = new NumberBox;
    UICUtil::IUIWinMsgBox::IFactory::setInstance(numbers);
    draw({{0, 0}, {0, 1000}, {0, 2000}, {0, 3000}, {0, 4000}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.value_or(0));
        editor->setValue(2);
        numbers->typed = c.typed;
        numbers->answer = c.answer;
        numbers->boxes.clear();
        ui.run([&] { editor->executeAction(CUIStitchEditor::ACTION_GO_TO); });
        EXPECT_EQ(numbers->boxes, (std::vector<std::string>{"6 # 2"}));
        EXPECT_EQ(number(editor->getCurrent()), c.current);
        EXPECT_TRUE(editor->isRecentreRequested());
    }
    // Without a current point there is nothing to ask.
    editor->clear();
    numbers->boxes.clear();
    ui.run([&] { editor->executeAction(CUIStitchEditor::ACTION_GO_TO); });
    EXPECT_TRUE(numbers->boxes.empty());
}

TEST_F(StitchEditorTest, TakingOverTheCurrentPatternCentresItAndLocksANarrowWidth)
{
    struct Case {
        const char* what;
        std::vector<MSBI::CSewStitch> stitches;
        Points points;
        float widthLock;
    } cases[] = {
        {"within the needle swing: x kept, width locked",
         {{0, 1, 0, 0, 0, 2000}, {0, 1, 0, 0, 1000, 1000}, {1, 1, 0, 0, 3000, 0}, {0, 1, 0, 0, -3000, 1000}},
         {{0, 2000}, {1000, 3000}, {1000, 4000}},
         9},
        {"wider: centred between its extents",
         {{0, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 6000, 1000}, {0, 1, 0, 0, -6000, 1000}},
         {{-750, 0}, {5250, 1000}, {-750, 2000}},
         0},
    };
    UICSew::CUICSewStitchSnapshotCombination* snapshot = app->getSewControl()->getCombinationSnapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MMU::CRcPtr<MSBI::CSewSegmentStitches> segment(new MSBI::CSewSegmentStitches(0, 1));
        for (const MSBI::CSewStitch& stitch : c.stitches) segment->addStitch(stitch);
        MMU::CRcPtr<MSBI::CSewPatternStitches> pattern(new MSBI::CSewPatternStitches(0, 1));
        pattern->setParamSet(std::make_shared<PARI::CRwParamSet>());
        pattern->addSegment(MMU::CRcPtrConst<MSBI::CSewSegmentStitches>(segment.get()));
        MMU::CRcPtr<MSBI::CSewCombinationStitches> combination(new MSBI::CSewCombinationStitches(0, 0));
        combination->addPattern(MMU::CRcPtrConst<MSBI::CSewPatternStitches>(pattern.get()));
        draw({{5000, 5000}});
        ui.run([&] {
            snapshot->updateStitchData(MMU::CRcPtrConst<MSBI::CSewCombinationStitches>(combination.get()), true);
            editor->executeAction(CUIStitchEditor::ACTION_IMPORT);
        });
        EXPECT_EQ(points(), c.points);
        EXPECT_EQ(editor->getWidthLock()->getValue(), c.widthLock);
        EXPECT_EQ(editor->getUndoStepCount(), 1u);
        editor->clear();
    }
}

TEST_F(StitchEditorTest, PlayingStepsOnItsTimerThroughTheTripleStitchAndEndsWhereItBegan)
{
    draw({{0, 0}, {0, 1000}, {0, 2000}});
    editor->pointNumber(2)->setFlag(CStitchPoint::kTriple, true);
    editor->setValue(3);
    ui.run([&] { editor->executeAction(CUIStitchEditor::ACTION_PLAY); });
    // Point, phase of the triple stitch, every 250 ms.
    const std::vector<std::pair<int, int>> expected{{1, 0}, {2, 0}, {2, 1}, {2, 2}, {3, 0}};
    for (const auto& [point, phase] : expected) {
        EXPECT_EQ(value([&] { return number(editor->getPlayPoint()); }), point);
        EXPECT_EQ(value([&] { return editor->getPlayPhase(); }), phase);
        for (int i = 0; i < 25; ++i) {
            step();
            ui.flush();
        }
    }
    EXPECT_FALSE(value([&] { return editor->isPlaying(); }));
    EXPECT_EQ(number(editor->getCurrent()), 3);
    // Stopped on the way, the point reached becomes current.
    ui.run([&] { editor->executeAction(CUIStitchEditor::ACTION_PLAY); });
    EXPECT_EQ(value([&] { return number(editor->getPlayPoint()); }), 1);
    for (int i = 0; i < 25; ++i) {
        step();
        ui.flush();
    }
    EXPECT_EQ(value([&] { return number(editor->getPlayPoint()); }), 2);
    ui.run([&] { editor->executeAction(CUIStitchEditor::ACTION_PLAY); });
    EXPECT_EQ(number(editor->getCurrent()), 2);
    for (int i = 0; i < 50; ++i) step();
    ui.flush();
    EXPECT_EQ(number(editor->getCurrent()), 2);
}

class CountingObserver : public UIF::CUIFModelCB {
public:
    void onModelChanged() override { ++changes; }
    int changes = 0;
};

TEST_F(StitchEditorTest, AnActionModelFollowsItsActionAndTheEditor)
{
    MMU::CRcPtr<CUIStitchEditor::CModelAction> grid(editor->createActionModel(CUIStitchEditor::ACTION_GRID));
    MMU::CRcPtr<CUIStitchEditor::CModelAction> undo(editor->createActionModel(CUIStitchEditor::ACTION_UNDO));
    CountingObserver observer;
    grid->attach(&observer);
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_FALSE(grid->isSelected());
    EXPECT_FALSE(undo->isEnabled());
    grid->setValue(1);
    EXPECT_TRUE(editor->isGridOn());
    EXPECT_TRUE(grid->isSelected());
    EXPECT_GE(observer.changes, 1);
    EXPECT_STREQ(editor->getSizeText(), "0.0 x 0.0");
    grid->detach(&observer);
}

// Touches on a view of 20 pixels per millimetre with the stitch origin at pixel (100, 100).
class StitchEditorTouchTest : public StitchEditorTest {
protected:
    void SetUp() override
    {
        StitchEditorTest::SetUp();
        mapping.setScale(20, 1000);
        mapping.setDstCenterX(100);
        mapping.setDstCenterY(100);
    }
    void mode(int m) { editor->getTouchInput()->getTouchMode()->setValue(float(m)); }
    // A press at the first position, moves through the others, a release at the last.
    void touch(const std::vector<std::pair<std::int32_t, std::int32_t>>& path)
    {
        CUIStitchEditor::CTouchInput* input = editor->getTouchInput();
        std::int32_t lastX = path.front().first, lastY = path.front().second;
        for (const auto& [x, y] : path) {
            input->onPosition(mapping, x, y, x - lastX, y - lastY, true);
            lastX = x;
            lastY = y;
        }
        input->onPosition(mapping, lastX, lastY, 0, 0, false);
    }
    UICSew::CStitchMapping mapping;
};

TEST_F(StitchEditorTouchTest, ATapOfFivePixelsOrLessMakesOnePointInThePlacingModes)
{
    using Mode = CUIStitchEditor::CTouchInput;
    for (int m : {Mode::MODE_PLACE, Mode::MODE_FREEHAND}) {
        SCOPED_TRACE(m);
        editor->clear();
        mode(m);
        touch({{140, 160}, {143, 162}, {145, 165}});
        EXPECT_EQ(points(), (Points{{2000, 3000}}));
        EXPECT_EQ(editor->getUndoStepCount(), 1u);
    }
    // Selecting only selects.
    draw({{0, 0}});
    mode(Mode::MODE_SELECT);
    touch({{141, 161}, {144, 164}});
    EXPECT_EQ(points(), (Points{{2000, 3000}, {0, 0}}));
    EXPECT_EQ(number(editor->getCurrent()), 1);
}

TEST_F(StitchEditorTouchTest, ATouchNearTheCurrentPointTakesItsXOrY)
{
    struct Case {
        std::int32_t px, py;
        std::pair<std::int32_t, std::int32_t> placed;
    } cases[] = {
        {107, 200, {0, 5000}},     // 7 px off in x: the current point's x
        {108, 200, {400, 5000}},   // 8 px: the touch's own x
        {200, 93, {5000, 0}},      // 7 px off in y: the current point's y
        {200, 92, {5000, -400}},
    };
    mode(CUIStitchEditor::CTouchInput::MODE_PLACE);
    for (const Case& c : cases) {
        editor->clear();
        draw({{0, 0}});
        touch({{c.px, c.py}});
        EXPECT_EQ(points(), (Points{{0, 0}, c.placed})) << c.px << "," << c.py;
    }
}

TEST_F(StitchEditorTouchTest, PanningWithALockedWidthMovesTheViewOnlyAlongY)
{
    mode(CUIStitchEditor::CTouchInput::MODE_PAN);
    touch({{100, 100}, {110, 110}, {120, 130}});
    EXPECT_EQ(mapping.getDstCenterX(), 110);
    EXPECT_EQ(mapping.getDstCenterY(), 120);
    editor->getWidthLock()->setValue(5);
    touch({{100, 100}, {110, 110}, {120, 130}});
    EXPECT_EQ(mapping.getDstCenterX(), 110);
    EXPECT_EQ(mapping.getDstCenterY(), 140);
    EXPECT_EQ(editor->countPoints(), 0);
}

TEST_F(StitchEditorTouchTest, AFreehandStrokeComesOutSimplifiedAndSelected)
{
    mode(CUIStitchEditor::CTouchInput::MODE_FREEHAND);
    // Down 3 mm with a wobble of 5 pixels (250 µm), then 3 mm to the right.
    touch({{100, 100}, {100, 110}, {105, 120}, {100, 130}, {95, 140}, {100, 160}, {120, 160}, {140, 160}, {160, 160}});
    EXPECT_EQ(points(), (Points{{0, 0}, {0, 3000}, {3000, 3000}}));
    EXPECT_EQ(number(editor->getAnchor()), 1);
    EXPECT_EQ(number(editor->getCurrent()), 3);
    EXPECT_EQ(editor->getUndoStepCount(), 1u);
}

TEST_F(StitchEditorTouchTest, TouchesWhilePlayingChangeNothing)
{
    draw({{0, 0}, {0, 1000}});
    editor->executeAction(CUIStitchEditor::ACTION_PLAY);
    mode(CUIStitchEditor::CTouchInput::MODE_PLACE);
    touch({{200, 200}, {240, 240}});
    EXPECT_EQ(points(), (Points{{0, 0}, {0, 1000}}));
}

}  // namespace
