// The combination snapshot: its patterns from the stitch messages, selection and removal with
// what they send and post, the position models, the stitch width from the machine and foot
// ranges, touch hits, the counter texts, the pictures of the sewing view, the repeat preview and
// the selection bar, widgets that outlive it, and an end that waits for the deinitialisation.
#include "SewTesting.h"

#include <gtest/gtest.h>

#include "support/ThreadTesting.h"
#include "support/TraceLineCollector.h"
#include "ui/UICSew/CUICSewStitchSnapshotCombination.h"
#include "ui/UICSew/CUICSewWin.h"
#include "ui/UICI/CUIParameters.h"
#include "ui/UICSew/CUICSewModelStitchLength.h"
#include "ui/UICSew/CUICSewModelStitchWidth.h"
#include "ui/UICSew/CUIWinSewTest.h"

namespace {

using namespace sew_testing;
using UICSew::CUICSewStitchSnapshotCombination;

// Records what it posts instead of posting it.
class RecordingCombination : public CUICSewStitchSnapshotCombination {
public:
    // The flag belongs to the test and has to outlive the object; it stays null in tests that do
    // not watch the end.
    ~RecordingCombination() override
    {
        if (ended != nullptr) *ended = true;
    }

    std::vector<std::int32_t> removals;
    bool* ended = nullptr;

protected:
    // Takes over the message and deletes it whatever its type, so nothing reaches the bus. Just
    // the pattern index of removal messages is kept.
    void postBusMessage(MSBI::IMsg* message) override
    {
        if (auto* remove = dynamic_cast<MSBI::CMsgSewRemovePatternFromCombination*>(message)) {
            removals.push_back(remove->getPatternIndex());
        }
        delete message;
    }
};

// Tests attach it from their own stack, so it must be detached before the test returns; the
// snapshot lives on until TearDown.
class ValueChangeCounter : public UIF::CUIFModelCB {
public:
    void onModelChanged() override { ++count; }
    int count = 0;
};

// A segment from its moves (x, y in micrometres).
MMU::CRcPtrConst<CSewSegmentStitches> segmentOfMoves(std::vector<std::pair<std::int32_t, std::int32_t>> steps, std::uint16_t id = 0)
{
    // Moves are relative and add up: {0, 1000}, {100, 1000}, {-100, 1000} pass through (0, 1000),
    // (100, 2000) and (0, 3000). The returned pointer is made from the raw one, so the object has
    // to carry its own reference count.
    MMU::CRcPtr<CSewSegmentStitches> segment(new CSewSegmentStitches(id, 1));
    for (const auto& [dx, dy] : steps) segment->addStitch(CSewStitch{0, 1, 0, 0, dx, dy});
    return MMU::CRcPtrConst<CSewSegmentStitches>(segment.get());
}

// The order of the list is the order in the combination, and each pattern continues where the one
// before stopped.
MMU::CRcPtrConst<MSBI::CSewCombinationStitches> stitchesOf(std::vector<MMU::CRcPtrConst<CSewPatternStitches>> patterns,
                                                           std::int32_t x = 0, std::int32_t y = 0)
{
    MMU::CRcPtr<MSBI::CSewCombinationStitches> stitches(new MSBI::CSewCombinationStitches(x, y));
    for (const auto& p : patterns) stitches->addPattern(p);
    return MMU::CRcPtrConst<MSBI::CSewCombinationStitches>(stitches.get());
}

// Patterns 0 to n - 1, each a zigzag and a straight segment, of the types given (4 otherwise).
MMU::CRcPtrConst<MSBI::CSewCombinationStitches> combinationOf(int n, std::vector<int> types = {})
{
    // A type list shorter than n is allowed: positions past its end get type 4, so an empty list
    // gives n patterns of type 4.
    std::vector<MMU::CRcPtrConst<CSewPatternStitches>> patterns;
    for (int i = 0; i < n; ++i) {
        patterns.push_back(pattern(std::uint16_t(i), 1, {zigzag(), straight()}, -1, -1, i < int(types.size()) ? types[i] : 4));
    }
    return stitchesOf(patterns);
}

// The snapshot lives on the UI worker and the probe for its parameter requests on a second worker,
// PAR. Tests therefore touch the snapshot through ui.run or onUi and read requests through
// sentIndices, which waits for PAR first. SetUp leaves an initialised but empty snapshot; TearDown
// accepts one that a test has already ended.
class CombinationSnapshotTest : public SewUITest {
protected:
    void SetUp() override
    {
        SewUITest::SetUp();
        par = worker("PAR");
        // The probe is made on PAR, where its subscriptions are to be served, and exists before
        // start() so that requests made during initialisation are recorded too.
        par.run([&] { probe = std::make_unique<uici_testing::ChangeProbe>(std::initializer_list<std::int32_t>{69, 382, 383}); });
        start();
    }
    void TearDown() override
    {
        // Order matters here: the widgets go before the snapshot they show, and the probe goes
        // last, on the worker that made it. The selection anchor is static, so without the reset
        // it would carry over into the next test.
        ui.run([&] {
            for (PegThing* widget : widgets) delete widget;
            widgets.clear();
        });
        end();
        par.run([&] { probe.reset(); });
        CUICSewStitchSnapshotCombination::resetSelectionAnchor();
        SewUITest::TearDown();
    }
    // Creating and starting happen on the UI worker, but initialize is called from the test thread
    // and finishes there later. The step counts as done once its token has been let go.
    void start()
    {
        ui.run([&] {
            snapshot = new RecordingCombination;
            EXPECT_TRUE(snapshot->create());
            EXPECT_TRUE(snapshot->startOnThread(ui.thread));
        });
        ui_testing::StepDone step;
        snapshot->initialize(uici_testing::stepToken(step));
        // One flush is not enough when the work it waits for queues more work; the second covers
        // that follow-up.
        ui.flush();
        ui.flush();
        ASSERT_TRUE(step.done);
    }
    // Deinitialise, wait for the token, then terminate: the snapshot deletes itself after that, so
    // the pointer is cleared and not deleted. A null pointer means a test has already ended it,
    // and the call does nothing.
    void end()
    {
        if (snapshot == nullptr) return;
        ui_testing::StepDone down;
        snapshot->deinitialize(uici_testing::stepToken(down));
        ui.flush();
        ui.flush();
        EXPECT_TRUE(down.done);
        ui.run([&] { snapshot->terminate(); });
        ui.flush();
        ui.flush();
        snapshot = nullptr;
    }
    // With isNew the stitches replace the whole combination; without it they update the patterns
    // they contain and leave the others.
    void load(const MMU::CRcPtrConst<MSBI::CSewCombinationStitches>& stitches, bool isNew = true)
    {
        ui.run([&] { snapshot->updateStitchData(stitches, isNew); });
    }
    void select(float index)
    {
        ui.run([&] { snapshot->setValue(index); });
    }
    template <class F>
    auto onUi(F f)
    {
        // The result is default-constructed first and assigned on the worker, so f must return a
        // default-constructible value and cannot return void.
        decltype(f()) result{};
        ui.run([&] { result = f(); });
        return result;
    }
    // The values of 69 requested so far, and forgotten.
    std::vector<std::int32_t> sentIndices()
    {
        // Requests travel to PAR as messages; without this flush one just sent could be missed and
        // turn up in the next call instead.
        par.flush();
        std::vector<std::int32_t> values;
        for (const auto& request : probe->requests()) {
            if (request->getId() == 69) values.push_back(std::int32_t(request->getValue(PARI::CParameter::Temp, true)->getLong()));
        }
        // The probe keeps its whole history, so the number already returned is remembered. If the
        // values are {2, 2} and one was seen, the result is {2}.
        const std::size_t before = m_seen;
        m_seen = values.size();
        return std::vector<std::int32_t>(values.begin() + std::ptrdiff_t(before), values.end());
    }

    messaging_testing::Worker par{};
    std::unique_ptr<uici_testing::ChangeProbe> probe;
    // Not owned by the fixture: it ends by itself after terminate(), and null stands for already
    // ended.
    RecordingCombination* snapshot = nullptr;

private:
    std::size_t m_seen = 0;
};

TEST_F(CombinationSnapshotTest, RemovingPatternsKeepsTheCurrentOneInTheListAndTellsTheMachine)
{
    struct Case {
        int count;
        std::int32_t current;
        std::int32_t removed;
        std::int32_t currentAfter;
        int countAfter;
        std::vector<std::int32_t> posted;
    };
    // Removing the last pattern while it is current (3, 2, 2) moves the selection back to 1.
    // Removing one in front of it (3, 1, 0) lowers the index to 0, so the same pattern stays
    // current. Index 3 of three patterns is out of range: nothing changes and nothing is posted.
    // Index -1 empties the combination and is posted as a single -1.
    for (const Case& c : {Case{3, 2, 2, 1, 2, {2}}, Case{3, 1, 0, 0, 2, {0}}, Case{3, 0, 0, 0, 2, {0}}, Case{3, 1, 3, 1, 3, {}},
                          Case{3, 1, -1, 0, 0, {-1}}, Case{1, 0, 0, 0, 0, {0}}}) {
        load(combinationOf(c.count));
        select(float(c.current));
        // One snapshot serves all cases, so the record of the previous case has to go.
        snapshot->removals.clear();
        ui.run([&] { snapshot->removePatternAt(c.removed); });
        EXPECT_EQ(onUi([&] { return snapshot->getCurrentIndex(); }), c.currentAfter) << c.removed << " of " << c.count;
        EXPECT_EQ(onUi([&] { return snapshot->getPatternCount(); }), c.countAfter) << c.removed << " of " << c.count;
        EXPECT_EQ(snapshot->removals, c.posted) << c.removed << " of " << c.count;
    }
    // Removing position 0 while 0 is current keeps 0, now the former second pattern.
    load(combinationOf(3));
    select(0.0f);
    ui.run([&] { snapshot->removePatternAt(0); });
    // The position is 0 but the pattern index is still 1: patterns keep the index they arrived
    // with when others are removed.
    EXPECT_EQ(onUi([&] { return int(snapshot->patternAtPosition(0)->getPatternIndex()); }), 1);
}

// The last reference goes while the snapshot is initialised: it ends once it is uninitialised,
// not before.
TEST_F(CombinationSnapshotTest, ItsEndWaitsForItsDeinitialisation)
{
    // Written by the destructor through the pointer set below, and read on the UI worker.
    bool ended = false;
    ui.run([&] {
        snapshot->ended = &ended;
        snapshot->terminate();
    });
    ui.flush();
    ui.flush();
    // After terminate() and two flushes the object must still exist, because its deinitialisation
    // has not been asked for.
    EXPECT_FALSE(onUi([&] { return ended; }));
    ui_testing::StepDone down;
    snapshot->deinitialize(uici_testing::stepToken(down));
    // The token may be released before the object is gone, so both conditions are polled together.
    EXPECT_TRUE(testing_support::eventually([&] { return onUi([&] { return down.done && ended; }); }));
    // Keeps TearDown from calling end() on the deleted object.
    snapshot = nullptr;
}

TEST_F(CombinationSnapshotTest, SelectionClampsToTheLastPatternAndNeverSendsAnIndexBelowMinusOne)
{
    load(combinationOf(3));
    // Drops whatever loading requested, so the next check sees the selection alone.
    sentIndices();
    select(2.0f);
    EXPECT_EQ(sentIndices(), std::vector<std::int32_t>{2});
    ui.run([&] { snapshot->setPositionBeforeFirst(true); });
    ValueChangeCounter counter;
    ui.run([&] { snapshot->UIF::CUIFValueModel::attach(&counter); });
    // 7 clamps to 2, which is already current. It still notifies and sends 2 again, because the
    // position stood before the first pattern and that state is cleared.
    select(7.0f);
    EXPECT_FALSE(onUi([&] { return snapshot->isPositionBeforeFirst(); }));
    EXPECT_GT(counter.count, 0);
    EXPECT_EQ(sentIndices(), std::vector<std::int32_t>{2});
    counter.count = 0;
    // The same index with no such state to clear is silent: no notification and no request.
    select(2.0f);
    EXPECT_EQ(counter.count, 0);
    EXPECT_TRUE(sentIndices().empty());
    // -1e30 does not fit an int32, and converting it would be undefined in C++, so the limit must
    // apply to the float before the conversion.
    for (const float below : {-5.0f, -1e30f}) {
        select(below);
        EXPECT_EQ(onUi([&] { return snapshot->getCurrentIndex(); }), -1);
        EXPECT_EQ(sentIndices(), std::vector<std::int32_t>{-1}) << below;
        // Moves off -1 so that the next value below it is a change again; from -1 itself nothing
        // would be sent, as the check after the loop shows.
        select(1.0f);
        sentIndices();
    }
    select(-1.0f);
    sentIndices();
    select(-7.0f);
    EXPECT_TRUE(sentIndices().empty()) << "already none";
    ui.run([&] { snapshot->UIF::CUIFValueModel::detach(&counter); });
}

TEST_F(CombinationSnapshotTest, ThePositionModelStandsBeforeTheFirstPatternAtMinusOne)
{
    load(combinationOf(4));
    select(3.0f);
    sentIndices();
    auto* position = onUi([&] { return snapshot->getPatternPositionModel(); });
    // -1 is a place of this model alone: the combination selects and requests index 0, and a
    // separate flag makes the model read back -1. Setting 2 clears the flag.
    ui.run([&] { position->setValue(-1.0f); });
    EXPECT_EQ(onUi([&] { return snapshot->getCurrentIndex(); }), 0);
    EXPECT_EQ(sentIndices(), std::vector<std::int32_t>{0});
    EXPECT_EQ(onUi([&] { return position->getValue(); }), -1.0f);
    EXPECT_EQ(onUi([&] { return position->getMin(); }), -1.0f);
    EXPECT_TRUE(onUi([&] { return snapshot->isPositionBeforeFirst(); }));
    ui.run([&] { position->setValue(2.0f); });
    EXPECT_EQ(onUi([&] { return position->getValue(); }), 2.0f);
    EXPECT_FALSE(onUi([&] { return snapshot->isPositionBeforeFirst(); }));
}

TEST_F(CombinationSnapshotTest, TheRealPositionCountsOnlyRealPatterns)
{
    // Types 31 and 44 do not count, so the real patterns are at 0, 2 and 4 and the highest real
    // position is 2.
    load(combinationOf(5, {4, 31, 4, 44, 4}));
    auto* real = onUi([&] { return snapshot->getRealPatternPositionModel(); });
    EXPECT_EQ(onUi([&] { return real->getMax(); }), 2.0f);
    // Index 3 is not a real pattern; the model reports the real one before it, at index 2, which
    // is real position 1.
    select(3.0f);
    EXPECT_EQ(onUi([&] { return real->getValue(); }), 1.0f);
    // 5 lies past the end and clamps to real position 2, index 4. Selecting 0 first makes each
    // value cause a move.
    for (const float value : {2.0f, 5.0f}) {
        select(0.0f);
        ui.run([&] { real->setValue(value); });
        EXPECT_EQ(onUi([&] { return snapshot->getCurrentIndex(); }), 4) << value;
    }
    ui.run([&] { real->setValue(-3.0f); });
    EXPECT_EQ(onUi([&] { return snapshot->getCurrentIndex(); }), 0);
}

TEST_F(CombinationSnapshotTest, TheStitchWidthFollowsTheNarrowerOfTheMachineAndFootRanges)
{
    const auto machine = [&](float min, float max) {
        announce(196, new PARI::CVariant(0.0f), new PARI::CVariant(min), new PARI::CVariant(max));
    };
    machine(-5.5f, 5.5f);
    // A machine range of 11 mm alone does not count: until the foot range is known the width is
    // 5500.
    EXPECT_EQ(CUICSewStitchSnapshot::getStitchWidth(), 5500) << "no foot range yet";
    struct Case {
        float machineMin, machineMax;
        std::vector<double> foot;
        std::int32_t width;
    };
    // The results are steps and not the exact range: 9.1 mm gives 11000, not 9100, and 1 mm gives
    // 5500. In each case the width is the smallest of 5500, 9000 and 11000 that holds the narrower
    // range.
    for (const Case& c : {Case{-4.5f, 4.5f, {-4.5, 4.5}, 9000}, Case{-4.5f, 4.5f, {-2.75, 2.75}, 5500},
                          Case{-5.5f, 5.5f, {-5.5, 5.5}, 11000}, Case{-4.5f, 4.5f, {-5.5, 5.5}, 9000},
                          Case{-4.55f, 4.55f, {-5.5, 5.5}, 11000}, Case{0.0f, 1.0f, {-5.5, 5.5}, 5500}}) {
        machine(c.machineMin, c.machineMax);
        announceReals(359, c.foot);
        EXPECT_EQ(CUICSewStitchSnapshot::getStitchWidth(), c.width) << c.machineMin << " to " << c.machineMax;
    }
}

TEST_F(CombinationSnapshotTest, TouchesHitAPatternUpTo200MicrometresBesideItAndIconsOnlyBehindTheBar)
{
    // A pattern 100 micrometres wide from y 1 to 3 mm, then one of type 35 from 4 to 6 mm.
    load(stitchesOf({pattern(0, 1, {segmentOfMoves({{0, 1000}, {100, 1000}, {-100, 1000}})}, -1, -1, 4),
                     pattern(1, 1, {segmentOfMoves({{0, 1000}, {0, 1000}, {0, 1000}})}, -1, -1, 35)}));
    // Both widgets below name this view, so the mapping set here decides which stitch position a
    // touched pixel means.
    UICSew::CUICSewStitchView* view = onUi([] { return UICSew::CUICSewStitchView::getOrCreate("HitView"); });
    ui.run([&] {
        // One pixel per 100 micrometres, (0, 0) at pixel (100, 50).
        view->getMapping().setScale(1, 100);
        view->getMapping().setDstCenterX(100);
        view->getMapping().setDstCenterY(50);
    });
    UIF::CUIFPanel* plain = show(snapshot, PegRect(0, 0, 199, 199), 0, PegRGB(230, 230, 230), "HitView");
    UIF::CUIFPanel* bar = show(snapshot, PegRect(200, 0, 399, 199), CUICSewStitchSnapshot::STYLE_SELECTION_BAR,
                               PegRGB(230, 230, 230), "HitView");
    struct Case {
        UIF::CUIFPanel* widget;
        std::int32_t x, y;
        std::int32_t hit;
    };
    // Pattern 0 covers x 0 to 100 micrometres, pixels 100 and 101. Pixel 98 is 200 to the left and
    // hits, 97 is 300 away and misses; on the right 103 hits and 104 misses. Pixel y 100 is 5 mm,
    // inside the type 35 pattern, which answers only in the bar; y 120 is 7 mm, past both.
    for (const Case& c : {Case{plain, 98, 70, 0}, Case{plain, 97, 70, -1}, Case{plain, 103, 70, 0}, Case{plain, 104, 70, -1},
                          Case{plain, 100, 100, -1}, Case{bar, 100, 100, 1}, Case{plain, 100, 120, -1}}) {
        EXPECT_EQ(onUi([&] { return snapshot->findPatternAt(c.widget, c.x, c.y); }), c.hit) << c.x << ", " << c.y;
    }
    // Starts from the other pattern, so that the hit visibly moves the selection to 0.
    select(1.0f);
    ui.run([&] { snapshot->selectPatternAt(plain, 98, 70); });
    EXPECT_TRUE(onUi([&] { return snapshot->hasHitPattern(); }));
    EXPECT_EQ(onUi([&] { return snapshot->getCurrentIndex(); }), 0);
    // The preview's delete gesture: sideways out of the widget after a press on a pattern.
    class RemoveCounter : public UIF::IUIFActionCB {
    public:
        void execute(PegThing*) override { ++runs; }
        int runs = 0;
    };
    MMU::CRcPtr<RemoveCounter> remove(new RemoveCounter);
    MMU::CRcPtr<UICSew::CUICSewWin::CActionGestureDeleteCombinationPreview> gesture(
        new UICSew::CUICSewWin::CActionGestureDeleteCombinationPreview(remove.get(), snapshot));
    ui.run([&] {
        // x 199 is the last column inside the widget and does nothing; 200 is the first one
        // outside and runs the action.
        gesture->onPosition(plain, 199, 70);
        gesture->onPosition(plain, 200, 70);
    });
    EXPECT_EQ(remove->runs, 1);
    // A press on empty ground clears the hit but leaves the selection alone, so the gesture must
    // go by the hit and not by the current index.
    ui.run([&] { snapshot->selectPatternAt(plain, 150, 150); });
    EXPECT_FALSE(onUi([&] { return snapshot->hasHitPattern(); }));
    EXPECT_EQ(onUi([&] { return snapshot->getCurrentIndex(); }), 0);
    ui.run([&] { gesture->onPosition(plain, 200, 70); });
    EXPECT_EQ(remove->runs, 1) << "the press missed every pattern";
    // The gesture was given the snapshot, so it is let go on the UI worker before TearDown ends
    // that snapshot.
    ui.run([&] { gesture = nullptr; });
}

TEST_F(CombinationSnapshotTest, TheCounterTextsShowCurrentOverTotal)
{
    load(combinationOf(3));
    select(1.0f);
    // The text is copied into a string on the UI worker, so no pointer into the provider's text is
    // read from the test thread.
    const auto text = [&](UIF::CUIFModel* model) { return onUi([&] { return std::string(model->getValueTextProvider()->getText()); }); };
    EXPECT_EQ(text(onUi([&] { return snapshot->getSimpleTextModel(); })), "2/3");
    auto* selectedText = onUi([&] { return snapshot->getSelectedPatternModel()->getTextModel(); });
    // An announced index is taken as it is, unlike one set through setValue, which would clamp to
    // 2. With no pattern at 7 the text falls back to "0/0" and the model to -1.
    announce(69, new PARI::CVariant(std::int32_t(7)));
    EXPECT_EQ(onUi([&] { return snapshot->getCurrentIndex(); }), 7);
    EXPECT_EQ(text(selectedText), "0/0");
    EXPECT_EQ(onUi([&] { return snapshot->getSelectedPatternModel()->getValue(); }), -1.0f);
}

TEST_F(CombinationSnapshotTest, AllPatternsSelectedEndsWithASelectionOrCombinationModeOff)
{
    load(combinationOf(3));
    auto* all = onUi([&] { return snapshot->getAllPatternsSelectedModel(); });
    ValueChangeCounter counter;
    ui.run([&] {
        snapshot->UIF::CUIFValueModel::attach(&counter);
        all->setValue(1.0f);
    });
    EXPECT_TRUE(onUi([&] { return snapshot->areAllPatternsSelected(); }));
    EXPECT_EQ(counter.count, 1) << "the snapshot follows the model";
    // Only the change to off ends the state; announcing on leaves it set.
    announce(81, new PARI::CVariant(true));
    EXPECT_TRUE(onUi([&] { return snapshot->areAllPatternsSelected(); }));
    announce(81, new PARI::CVariant(false));
    EXPECT_FALSE(onUi([&] { return snapshot->areAllPatternsSelected(); }));
    const int before = counter.count;
    // The value is an integer 0 this time, not a boolean, and counts as off all the same.
    announce(81, new PARI::CVariant(std::int32_t(0)));
    EXPECT_GT(counter.count, before) << "notified also when it was clear";
    ui.run([&] { all->setValue(1.0f); });
    // Choosing a single pattern is the other way out of the state.
    select(2.0f);
    EXPECT_FALSE(onUi([&] { return snapshot->areAllPatternsSelected(); }));
    ui.run([&] { snapshot->UIF::CUIFValueModel::detach(&counter); });
}

TEST_F(CombinationSnapshotTest, ANewCombinationReplacesThePatternsAndAnUpdateKeepsTheOthers)
{
    load(combinationOf(3));
    load(combinationOf(2));
    EXPECT_EQ(onUi([&] { return snapshot->getPatternCount(); }), 2);
    load(combinationOf(3));
    auto* third = onUi([&] { return snapshot->patternSnapshotAt(2); });
    // The update holds two patterns while three are loaded. The third must survive as the same
    // object, which the address comparison below proves.
    load(combinationOf(2), false);
    EXPECT_EQ(onUi([&] { return snapshot->getPatternCount(); }), 3);
    EXPECT_EQ(onUi([&] { return snapshot->patternSnapshotAt(2); }), third);
    // Each pattern starts where the one before ends.
    std::int32_t x = 0, y = 0, ex = 0, ey = 0;
    ui.run([&] {
        snapshot->patternAtPosition(0)->getEndPoint(ex, ey);
        snapshot->patternAtPosition(1)->getStartPoint(x, y);
    });
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(ex, ey));
}

TEST_F(CombinationSnapshotTest, AStitchMessageWithoutStitchesIsTracedAndChangesNothing)
{
    testing_support::TraceLineCollector lines;
    // The collector is on the stack, so the controller is set back to null before its lines are
    // read and before it goes out of scope.
    TCSI::setTraceController(&lines);
    load(combinationOf(2));
    ui.run([&] {
        // The message carries a null pointer and is handed straight to the handler, so the result
        // can be checked without waiting for the bus.
        const MSBI::CMsgSewStitchSnapShot message(true, MMU::CRcPtrConst<MSBI::CSewCombinationStitches>());
        snapshot->onMsgSewStitchSnapShot(message);
    });
    TCSI::setTraceController(nullptr);
    EXPECT_EQ(onUi([&] { return snapshot->getPatternCount(); }), 2);
    EXPECT_EQ(lines.texts("UICSew"),
              std::vector<std::string>{"CUICSewStitchSnapshotCombination: stitch message without stitches ignored"});
}

TEST_F(CombinationSnapshotTest, PatternsAndProvidersThatOutliveTheirCombinationDrawNothing)
{
    // Repeated so that references left over from one combination meet the end and restart of the
    // next.
    for (int cycle = 0; cycle < 20; ++cycle) {
        load(combinationOf(2));
        MMU::CRcPtr<CUICSewStitchSnapshotPattern> kept;
        MMU::CRcPtr<UIF::IUIFBitmapProvider> drawer;
        MMU::CRcPtr<UIF::IUIFTextProvider> extent;
        ui.run([&] {
            // These references keep the second pattern and the two providers alive past the
            // combination that made them.
            kept = snapshot->patternSnapshotAt(1);
            drawer = snapshot->getDrawer();
            extent = snapshot->getExtentText();
        });
        UIF::CUIFPanel* panel = show(kept.get(), PegRect(0, 0, 99, 99), 0, PegRGB(10, 10, 10));
        // Loading a single pattern drops the kept one from the combination, then end() takes the
        // combination itself away while the panel still shows the pattern.
        load(combinationOf(1));
        end();
        redraw();
        // The panel's own background must show through, with no stitches drawn over it.
        EXPECT_EQ(pixel(50, 50), PegRGB(10, 10, 10));
        ui.run([&] {
            drawer->drawEmpty(panel);
            EXPECT_STREQ(extent->getText(), "");
            EXPECT_FALSE(kept->isSelected());
            // The panel leaves the list before it is deleted, otherwise TearDown would delete it a
            // second time.
            widgets.erase(std::find(widgets.begin(), widgets.end(), panel));
            delete panel;
            kept = nullptr;
            drawer = nullptr;
            extent = nullptr;
        });
        // The next cycle needs a running snapshot, and so do the loads at its start.
        start();
    }
}

// The pictures: two short patterns in the sewing view, the repeat preview, the selection bar.
TEST_F(CombinationSnapshotTest, CombinationViews)
{
    // The first segment swings x to 1500, -1500 and back to 0 over 1.5 mm of y, and the second
    // adds 1 mm straight. Each pattern is thus 3 mm wide and 2.5 mm long.
    const auto shortPattern = [](std::uint16_t index) {
        return pattern(index, 1,
                       {segmentOfMoves({{0, 0}, {1500, 500}, {-3000, 500}, {1500, 500}}), segmentOfMoves({{0, 500}, {0, 500}}, 1)});
    };
    load(stitchesOf({shortPattern(0), shortPattern(1)}));
    select(1.0f);
    UIF::CUIFPanel* sewing = show(snapshot, PegRect(0, 0, 99, 135), CUICSewStitchSnapshot::STYLE_SEWING_VIEW);
    show(snapshot, PegRect(120, 0, 179, 271), CUICSewStitchSnapshot::STYLE_REPEAT_PREVIEW);
    UIF::CUIFPanel* portrait = show(snapshot, PegRect(240, 0, 339, 271),
                                    CUICSewStitchSnapshot::STYLE_SEWING_VIEW | CUICSewStitchSnapshot::STYLE_SELECTION_BAR);
    ui.run([&] {
        // Both steps are set before the one redraw, so the pictures compared below already contain
        // them.
        sewing->setStep(10.0f);
        portrait->setStep(-1.0f);
    });
    redraw();
    EXPECT_TRUE(matchesGolden("combination-sewing-view", PegRect(0, 0, 99, 135)));
    EXPECT_TRUE(matchesGolden("combination-repeat-preview", PegRect(120, 0, 179, 271)));
    EXPECT_TRUE(matchesGolden("combination-selection-bar", PegRect(240, 0, 339, 271)));
}

}  // namespace

namespace {

// The test screen made and closed again and again: its combination ends each time after the
// page's widgets let it go.
TEST_F(CombinationSnapshotTest, TheTestScreenOpensAndClosesAgainAndAgain)
{
    // The models below receive a raw pointer to these parameters, so the parameters have to
    // outlive both.
    std::unique_ptr<UICI::CUIParameters> parameters;
    UICSew::CUICSewModelStitchLength* length = nullptr;
    UICSew::CUICSewModelStitchWidth* width = nullptr;
    ui.run([&] {
        parameters = std::make_unique<UICI::CUIParameters>();
        length = new UICSew::CUICSewModelStitchLength(parameters.get());
        width = new UICSew::CUICSewModelStitchWidth(parameters.get());
        length->create();
        width->create();
    });
    for (int cycle = 0; cycle < 10; ++cycle) {
        UICSew::CUIWinSewTest* window = nullptr;
        ui.run([&] {
            window = new UICSew::CUIWinSewTest;
            window->build(presentation.get());
            EXPECT_TRUE(window->isShown());
            // The window brings its own combination, separate from the fixture's snapshot, which
            // stays alive throughout.
            EXPECT_EQ(window->getCombination()->getPatternCount(), 2);
        });
        ui.flush();
        redraw();
        ui.run([&] { delete window; });
        // Deleting the window does not end its combination at once; the flushes let the queued
        // steps run, and the redraw then shows whether anything still refers to the closed page.
        ui.flush();
        ui.flush();
        redraw();
    }
    // Models first, parameters last, because the models hold a pointer to them.
    ui.run([&] {
        length->terminate();
        width->terminate();
        parameters.reset();
    });
}

}  // namespace
