// The embroidery control's statechart against the module fake and the in-memory engine: the
// start, the stitch-out walk, the stop reasons, skipping, history, the resume point, coalesced
// design changes and termination. Time is the stepped 10 ms tick.
#include "ControlTesting.h"

#include <algorithm>

#include "ui/UICEby/UICEbyEvents.h"

using namespace control_testing;

namespace {

// Compares whole entries, not parts of them: "RunningIsAllowed 1" must match including its number.
bool contains(const std::vector<std::string>& journal, const std::string& entry)
{
    return std::find(journal.begin(), journal.end(), entry) != journal.end();
}

class CUICEbyControlTest : public ControlTest {
protected:
    // A design of 300 stitches, the walk taken to stitchStopped, the journal emptied.
    void stopped300()
    {
        designOfStitches(300);
        startControl();
        walkToStitchStopped();
        ASSERT_EQ(leaf(), "stitchStopped");
        // Reading the journal also empties it. The call discards the orders of the walk, so a test
        // sees only what its own steps cause; the same holds wherever the result is not used.
        moduleJournal();
    }
    // The order that moves the hoop to the stitch.
    std::string moveTo(std::int32_t stitch)
    {
        std::int32_t x = 0, y = 0;
        // Asks the design for the position, so the expected order follows the stitch's real
        // coordinates. The text must keep the form of the module fake's journal: x, y and stitch
        // index, with commas and no spaces.
        on([&] { combined->getStitchPosition(stitch, x, y); });
        return "MoveHoopToPositionAndSetStitchIndex " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(stitch);
    }
    void running300()
    {
        // The module's start report is taken directly in stitchStopped here; it does not need a
        // confirm through readyToStart first.
        stopped300();
        started();
        ASSERT_EQ(leaf(), "running");
    }
};

// An index of -1 in the slot stands for no resume point.
TEST_F(CUICEbyControlTest, AnEmptyDesignWithoutResumePointOpensTheDesignSelection)
{
    eeprom->preset(Control::kResumeSlot, -1);
    startControl();
    EXPECT_EQ(leaf(), "newDesign_select");
    EXPECT_EQ(mode(), 0);
}

// The design is added before the control starts, because the start looks at whether there is one
// and chooses editing or the selection accordingly.
TEST_F(CUICEbyControlTest, ALoadedDesignStartsInEditing)
{
    designOfStitches(10);
    startControl();
    EXPECT_EQ(leaf(), "editDesign");
    EXPECT_EQ(mode(), 6);
}

// The design is written to the snapshot and then cleared, so a design found after the start can
// only have come from the snapshot. Index 250 lies within its 300 stitches.
TEST_F(CUICEbyControlTest, AResumePointWithAReadableSnapshotStartsTheStitchOutOfTheRestoredDesign)
{
    designOfStitches(300);
    on([&] {
        // A snapshot tells its hoop; one without a hoop reads as none.
        hoop->receiveHoopStatus(hoop_testing::status(13, 1));
        combined->writeResumeSnapshot();
        combined->writeResumeSnapshotXml();
        combined->clear();
    });
    eeprom->preset(Control::kResumeSlot, 250);
    // Arranged before the start, since the control goes through hoop detection by itself when it
    // resumes and no step of the test comes in between.
    module->answerDetectionWith(testing_support::FakeEmbroideryModule::Status{13, 1, 0, 0, true, true});
    startControl();
    EXPECT_EQ(leaf(), "stitchStopped");
    on([&] {
        EXPECT_FALSE(combined->isEmpty());
        // Stitching starts at the resume point, counted as skipped.
        EXPECT_EQ(control->getSkipStitches(), 250);
        EXPECT_EQ(control->getResumeStitch(), 250);
    });
}

// The slot holds 250 but there is no design to go with it: the control forgets the index, reads -1
// and starts as if none had been stored.
TEST_F(CUICEbyControlTest, AResumePointWithoutSnapshotIsDropped)
{
    eeprom->preset(Control::kResumeSlot, 250);
    startControl();
    EXPECT_EQ(leaf(), "newDesign_select");
    on([&] { EXPECT_EQ(control->getResumeStitch(), -1); });
}

TEST_F(CUICEbyControlTest, StitchOutWithoutADesignIsNotTaken)
{
    startControl();
    // Escape leaves the selection for editing although the design is still empty, which is the
    // situation this test needs.
    call([](Control& c) { c.escape(); });
    ASSERT_EQ(leaf(), "editDesign");
    moduleJournal();
    call([](Control& c) { c.stitchOut(); });
    EXPECT_EQ(leaf(), "editDesign");
    EXPECT_EQ(mode(), 6);
    // The request is refused before the module hears of it: no detection is ordered, and state and
    // mode stay as they were.
    EXPECT_FALSE(contains(moduleJournal(), "DetectHoop"));
}

TEST_F(CUICEbyControlTest, TheStitchOutWalkDetectsTheHoopSendsTheStitchesAndAllowsRunning)
{
    designOfStitches(300);
    startControl();
    moduleJournal();
    // Unanswered, the detection waits.
    call([](Control& c) { c.stitchOut(); });
    EXPECT_EQ(leaf(), "detectingHoop");
    EXPECT_EQ(mode(), 10);
    EXPECT_TRUE(contains(moduleJournal(), "DetectHoop"));
    // The report stands in for the module's answer: hoop 13 lets the walk go on from detection to
    // stitchStopped without a further call.
    module->report({13, 1, 0, 0, true, true});
    EXPECT_EQ(leaf(), "stitchStopped");
    EXPECT_EQ(mode(), 7);
    const std::vector<std::string> journal = moduleJournal();
    EXPECT_TRUE(contains(journal, "StitchData 300"));
    ASSERT_TRUE(contains(journal, "RunningIsAllowed 1"));
    // Compares the positions of the two entries: the module must have received the stitches before
    // it is allowed to run.
    EXPECT_GT(std::find(journal.begin(), journal.end(), "RunningIsAllowed 1") - journal.begin(),
              std::find(journal.begin(), journal.end(), "StitchData 300") - journal.begin());
}

// Four seconds are 400 ticks of 10 ms. After 398 ticks (3.98 s) the state still holds; after 402
// (4.02 s) it has fallen back.
TEST_F(CUICEbyControlTest, ReadyToStartFallsBackToStoppedAfterFourSecondsWithoutStitchingStarted)
{
    stopped300();
    call([](Control& c) { c.confirm(); });
    EXPECT_EQ(leaf(), "readyToStart");
    EXPECT_EQ(mode(), 11);
    step(398);
    EXPECT_EQ(leaf(), "readyToStart");
    step(4);
    EXPECT_EQ(leaf(), "stitchStopped");
}

TEST_F(CUICEbyControlTest, StitchingStartedRunsAndACancelledTimeoutChangesNothing)
{
    stopped300();
    call([](Control& c) { c.confirm(); });
    started();
    EXPECT_EQ(leaf(), "running");
    EXPECT_EQ(mode(), 8);
    // 450 ticks are 4.5 s, past the four seconds of readyToStart. A time-out left over from that
    // state would show here as a return to stitchStopped.
    step(450);
    EXPECT_EQ(leaf(), "running");
}

struct StopCase {
    std::int32_t reason;
    const char* leaf;
};

// Each round begins in running. Reasons 7 and -1 leave the control there, and the others lead out
// of it.
TEST_F(CUICEbyControlTest, EachStopReasonLeadsToItsState)
{
    // One layer: the selector is at its maximum, so 0 and 1 finish the design; 5 after the last
    // stitch has no stitch to go on with.
    const StopCase cases[] = {{0, "designFinished"}, {1, "designFinished"}, {2, "beginSecured"}, {3, "stitchStopped"},
                              {4, "skippingStitches"}, {7, "running"},     {-1, "running"}};
    running300();
    for (const StopCase& c : cases) {
        stopped(c.reason);
        EXPECT_EQ(leaf(), c.leaf) << c.reason;
        // From whichever state the reason led to, editDesign and a new walk bring the control back
        // to running. The loop thereby also shows that editDesign is taken in all of these states.
        call([](Control& control) { control.editDesign(); });
        ASSERT_EQ(leaf(), "editDesign");
        walkToStitchStopped();
        started();
        ASSERT_EQ(leaf(), "running");
    }
}

// The last reported stitch is 100 and a later one lies inside the hoop, so the control offers to
// go on. Confirming moves the hoop to stitch 101 and allows running again.
TEST_F(CUICEbyControlTest, StopReasonFiveGoesOnOutsideTheHoopWhileALaterStitchIsInside)
{
    running300();
    status(100);
    stopped(5);
    EXPECT_EQ(leaf(), "nextStitchOutOfHoop");
    EXPECT_EQ(mode(), 16);
    // Running stays forbidden while the user decides; the permission comes back only with the
    // confirm below.
    EXPECT_TRUE(contains(moduleJournal(), "RunningIsAllowed 0"));
    call([](Control& c) { c.confirm(); });
    EXPECT_EQ(leaf(), "stitchStopped");
    const std::vector<std::string> journal = moduleJournal();
    EXPECT_TRUE(contains(journal, moveTo(101)));
    EXPECT_TRUE(contains(journal, "RunningIsAllowed 1"));
}

// Answer 0 stops the stitching and sends the hoop to defined position 4; answer 1 opens the
// skipping screen without that move.
TEST_F(CUICEbyControlTest, StopReasonSixAsksTheUser)
{
    combined_testing::ScriptedBoxes& box = boxes();
    running300();
    box.answer = 0;
    stopped(6);
    EXPECT_EQ(leaf(), "stitchStopped");
    EXPECT_TRUE(contains(moduleJournal(), "MoveToDefinedPosition 4"));
    EXPECT_EQ(box.kinds, (std::vector<std::int32_t>{2}));

    call([](Control& c) { c.confirm(); });
    started();
    box.answer = 1;
    stopped(6);
    EXPECT_EQ(leaf(), "skippingStitches");
    // The check after the first answer emptied the journal, so an order from that round cannot be
    // mistaken for one from this.
    EXPECT_FALSE(contains(moduleJournal(), "MoveToDefinedPosition 4"));
}

// A box that lets the module report a stitch while it is open, and notes the control's state
// then.
class ReportingBox : public UICUtil::IUIWinMsgBox::IFactory {
public:
    // Takes the address of the fixture's pointer, because the box is made before the control
    // exists. The pointer is read only in execute, when the control has been started.
    explicit ReportingBox(UICEby::CUICEbyControl** control) : m_control(control) {}
    std::int32_t execute(std::int32_t, const char*, PARI::CParameter*, UICUtil::IUIWinMsgBox**) override
    {
        // The report is sent from inside the open box, and the state is noted before the box
        // returns. Had the chart taken the event at once, leafWhileOpen or the stitch order would
        // show it.
        EBYI::CMsgEBYStitchingStatus::CMsgEBYStitchingStatusSender().send(std::uint32_t{42}, std::uint32_t{0}, 1, 2);
        leafWhileOpen = (*m_control)->getActiveLeafName();
        return 0;
    }
    std::string leafWhileOpen;

private:
    UICEby::CUICEbyControl** m_control;
};

// The stop waits for the user's answer while stitch 42 is reported. The state must not change
// under the open box, and the report must not be lost either: once answer 0 has led to
// stitchStopped, the current stitch is 42.
TEST_F(CUICEbyControlTest, AReportArrivingWhileTheBoxIsOpenWaitsForTheAnswer)
{
    auto* box = new ReportingBox(&control);
    UICUtil::IUIWinMsgBox::IFactory::setInstance(box);
    running300();
    stopped(6);
    // Nothing reached the chart while the box was open; afterwards both were taken.
    EXPECT_EQ(box->leafWhileOpen, "running");
    EXPECT_EQ(leaf(), "stitchStopped");
    on([&] { EXPECT_EQ(control->getCurrentStitch(), 42); });
}

TEST_F(CUICEbyControlTest, EditDesignAnywhereInTheStitchOutEndsItWithRunningForbidden)
{
    const char* const where[] = {"stitchStopped", "running", "readyToStart"};
    for (const char* state : where) {
        stopped300();
        // stitchStopped needs no further step, readyToStart needs the confirm, and running needs
        // the confirm and then the module's start report.
        if (std::string(state) != "stitchStopped") call([](Control& c) { c.confirm(); });
        if (std::string(state) == "running") started();
        ASSERT_EQ(leaf(), state);
        moduleJournal();
        call([](Control& c) { c.editDesign(); });
        EXPECT_EQ(leaf(), "editDesign") << state;
        EXPECT_EQ(mode(), 6);
        const std::vector<std::string> journal = moduleJournal();
        EXPECT_TRUE(contains(journal, "RunningIsAllowed 0")) << state;
        EXPECT_TRUE(contains(journal, "StitchData -")) << state;
        // stopped300 adds a design and starts a control, so each round must first end the old
        // control and then empty the combination; otherwise the next round would begin with two
        // designs.
        end();
        on([&] { combined->clear(); });
    }
}

TEST_F(CUICEbyControlTest, AnUnansweredDetectionWithoutHoopReturnsToEditing)
{
    designOfStitches(10);
    startControl();
    call([](Control& c) { c.stitchOut(); });
    ASSERT_EQ(leaf(), "detectingHoop");
    // Hoop number 99 leads back to editing, whereas the walk above goes on with number 13.
    module->report({99, 1, 0, 0, true, true});
    EXPECT_EQ(leaf(), "editDesign");
    EXPECT_EQ(mode(), 6);
}

// A skip is counted from what the module reports after the move, not from what was asked for. Ten
// stitches from 100 order stitch 110; the module then reports 112, so the count becomes 112 - 100
// = 12.
TEST_F(CUICEbyControlTest, ASkipCountsTheStitchesTheModulePassedAfterTheMove)
{
    running300();
    status(100);
    stopped(3);
    call([](Control& c) { c.setSkipStitches(10); });
    // The first skip only opens the skipping screen.
    EXPECT_EQ(leaf(), "skippingStitches");
    EXPECT_FALSE(contains(moduleJournal(), moveTo(110)));
    call([](Control& c) { c.setSkipStitches(10); });
    EXPECT_TRUE(contains(moduleJournal(), moveTo(110)));
    // The move stays pending until the next status arrives; meanwhile further skips are dropped,
    // so two moves never overlap.
    on([&] { EXPECT_TRUE(control->isHoopMovePending()); });
    // A second skip while the move is pending sends nothing.
    call([](Control& c) { c.setSkipStitches(5); });
    EXPECT_TRUE(moduleJournal().empty());
    status(112);
    on([&] {
        EXPECT_EQ(control->getSkipStitches(), 12);
        EXPECT_FALSE(control->isHoopMovePending());
        EXPECT_EQ(control->getCurrentStitch(), 112);
    });
    // Undo goes back by the counted 12 and not by the 10 asked for: 112 - 12 = 100, the stitch
    // where skipping began.
    call([](Control& c) { c.undoSkipStitches(); });
    EXPECT_TRUE(contains(moduleJournal(), moveTo(100)));
    on([&] { EXPECT_EQ(control->getSkipStitches(), 0); });
    // Undo with a count of 0 sends nothing.
    call([](Control& c) { c.undoSkipStitches(); });
    EXPECT_TRUE(moduleJournal().empty());
}

// Stitch 5 minus 20 would be -15; the target is held at 0 instead of being refused.
TEST_F(CUICEbyControlTest, ASkipBeforeTheFirstStitchSearchesFromStitchZero)
{
    running300();
    status(5);
    stopped(4);
    ASSERT_EQ(leaf(), "skippingStitches");
    call([](Control& c) { c.setSkipStitches(-20); });
    EXPECT_TRUE(contains(moduleJournal(), moveTo(0)));
}

// Thread tension can be entered from several idle states. Escape must restore both the state and
// its mode, here skippingStitches with 23, and not the default stitchStopped.
TEST_F(CUICEbyControlTest, ThreadTensionReturnsToTheStitchIdleStateThatWasActive)
{
    running300();
    stopped(4);
    ASSERT_EQ(leaf(), "skippingStitches");
    call([](Control& c) { c.adjustThreadTension(); });
    EXPECT_EQ(leaf(), "readyToStitch_threadTension");
    EXPECT_EQ(mode(), 18);
    call([](Control& c) { c.escape(); });
    EXPECT_EQ(leaf(), "skippingStitches");
    EXPECT_EQ(mode(), 23);
}

// The selection remembers which of its substates was active. Deleting was entered from the search
// by number, so escape returns there with mode 1 and not to the plain selection with mode 0.
TEST_F(CUICEbyControlTest, EscapeFromDeletingReturnsToTheLastSelectionSubstate)
{
    startControl();
    ASSERT_EQ(leaf(), "newDesign_select");
    call([](Control& c) { c.findDesignByNumber(); });
    EXPECT_EQ(leaf(), "newDesign_findByNumber");
    call([](Control& c) { c.deleteDesign(); });
    EXPECT_EQ(leaf(), "createDesign_deleteDesign");
    EXPECT_EQ(mode(), 4);
    call([](Control& c) { c.escape(); });
    EXPECT_EQ(leaf(), "newDesign_findByNumber");
    EXPECT_EQ(mode(), 1);
}

// Leaving the stitch-out at stitch 120 keeps that index for resuming, but the eeprom fake records
// no write.
TEST_F(CUICEbyControlTest, FinishingKeepsTheResumeIndexInMemoryOnly)
{
    running300();
    status(120);
    call([](Control& c) { c.editDesign(); });
    on([&] { EXPECT_EQ(control->getResumeStitch(), 120); });
    EXPECT_TRUE(eeprom->writes.empty());
}

// A write is recorded as slot=value, so "14=-1" is the index being cleared. Only a stored index
// that is not already -1 causes it: 77 is overwritten, -1 is left alone, and so is a slot the test
// never set.
TEST_F(CUICEbyControlTest, ForgettingTheResumePointClearsOnlyAStoredIndex)
{
    struct Case {
        bool stored;
        std::int32_t slot;
        std::vector<std::string> writes;
    };
    const Case cases[] = {{true, 77, {"14=-1"}}, {true, -1, {}}, {false, 0, {}}};
    for (const Case& c : cases) {
        eeprom->writes.clear();
        stopped300();
        call([](Control& control) { control.editDesign(); });
        // Set only after the control has started and returned to editing. Set earlier, the index
        // would make the start look for a snapshot to resume from.
        if (c.stored) eeprom->preset(Control::kResumeSlot, c.slot);
        on([&] { control->forgetResumePoint(); });
        EXPECT_EQ(eeprom->writes, c.writes) << c.slot;
        on([&] {
            EXPECT_EQ(control->getResumeStitch(), -1);
            // Nothing in memory: nothing more is written.
            control->forgetResumePoint();
        });
        EXPECT_EQ(eeprom->writes, c.writes);
        end();
        on([&] { combined->clear(); });
        // Puts the slot back to -1 before the list of writes is emptied, so the next round starts
        // without a resume point and with no writes of this one.
        eeprom->preset(Control::kResumeSlot, -1);
        eeprom->writes.clear();
    }
}

// Both changes are reported inside one on() call, so the control cannot run between them. The
// second finds the event of the first still pending and adds none, which shows as a single hoop
// move.
TEST_F(CUICEbyControlTest, TwoDesignChangesBeforeTheControlRunsGiveOneEvent)
{
    // In stitchStopped each design change moves the hoop once.
    stopped300();
    on([&] {
        UICEby::IUIEbyDesignCB& callback = *control;
        callback.designChanged(false, 0);
        callback.designChanged(false, 0);
        EXPECT_TRUE(UICEby::evUICEbyDesignChanged::isPending());
    });
    const std::vector<std::string> journal = moduleJournal();
    // rfind with position 0 tests for a prefix, so a move to any stitch is counted, whatever its
    // coordinates.
    EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
                            [](const std::string& e) { return e.rfind("MoveHoopToPositionAndSetStitchIndex", 0) == 0; }),
              1);
    // The pending mark is cleared when the event is taken; if it stayed set, later design changes
    // would raise no event.
    on([&] { EXPECT_FALSE(UICEby::evUICEbyDesignChanged::isPending()); });
}

// The mode is a number shown beside the chart's state: setting it to 30 leaves the control in
// running. As a value it is a float, but only whole modes are kept, so 3.7 becomes 3.
TEST_F(CUICEbyControlTest, ModeSetsOnlyTheModeInAnyActiveState)
{
    running300();
    call([](Control& c) { c.setMode(30); });
    EXPECT_EQ(leaf(), "running");
    EXPECT_EQ(mode(), 30);
    // The value model reports the whole range, and setValue truncates.
    on([&] {
        EXPECT_EQ(control->getMax(), 32.0F);
        EXPECT_EQ(control->getMin(), 0.0F);
        control->setValue(3.7F);
        EXPECT_EQ(control->getValue(), 3.0F);
    });
}

TEST_F(CUICEbyControlTest, TerminateEndsTheChartFromAnyStateAndDeletesTheControl)
{
    // The count is compared with its value before the test, so controls made elsewhere do not
    // matter.
    const int before = Control::getInstanceCount();
    running300();
    EXPECT_EQ(Control::getInstanceCount(), before + 1);
    end();
    EXPECT_EQ(Control::getInstanceCount(), before);
    // Stitching was finished on the way out.
    EXPECT_TRUE(contains(moduleJournal(), "StitchData -"));

    // end() removed the control but not the design, so the second start finds its stitches and
    // goes straight to editing.
    startControl();
    ASSERT_EQ(leaf(), "editDesign");
    end();
    EXPECT_EQ(Control::getInstanceCount(), before);
}

}  // namespace

namespace {

// Two layers of ten stitches, with the first selected. A stop with reason 1 there finishes only
// that layer and moves the selector from 0 to 1; on the last layer, reason 0 finishes the design.
TEST_F(CUICEbyControlTest, AStopBelowTheLastLayerFinishesTheLayerAndGoesOnWithTheNext)
{
    on([&] {
        testing_support::MemoryDesign& design = engine->designs.add();
        for (int l = 0; l < 2; ++l) {
            testing_support::MemoryStopLayer& layer = design.addLayer();
            for (int i = 0; i < 10; ++i) layer.add(static_cast<float>(i), static_cast<float>(10 * l));
        }
    });
    startControl();
    walkToStitchStopped();
    started();
    stopped(1);
    EXPECT_EQ(leaf(), "layerFinished");
    EXPECT_EQ(mode(), 13);
    on([&] { EXPECT_EQ(combined->getCurrentStopLayerIndex(), 1); });
    call([](Control& c) { c.confirm(); });
    EXPECT_EQ(leaf(), "readyToStart");
    started();
    // On the last layer the same report finishes the design.
    stopped(0);
    EXPECT_EQ(leaf(), "designFinished");
    EXPECT_EQ(mode(), 15);
    EXPECT_TRUE(contains(moduleJournal(), "MoveToDefinedPosition 4"));
}

// The threading position keeps the hoop's y and sets x to half its width. Escape sends the hoop
// back to the old x and y, restores state and mode, and allows running again.
TEST_F(CUICEbyControlTest, TheThreadingPositionIsMidHoopAtTheSameHeightAndEscapeReturnsWhereStitchingWas)
{
    // A diagonal design: its first stitch lies off the hoop's middle height.
    on([&] {
        testing_support::MemoryStopLayer& layer = engine->designs.add().addLayer();
        for (std::int32_t i = 0; i < 300; ++i) layer.add(static_cast<float>(i), static_cast<float>(i));
    });
    startControl();
    walkToStitchStopped();
    ASSERT_EQ(leaf(), "stitchStopped");
    struct Case {
        const char* from;
        std::function<void(Control&)> reach;
    };
    // The rows run one after the other on the same control: the first ends in stitchStopped again,
    // and from there the second opens the skipping screen. A first skip sends no hoop move, so the
    // position read below still holds.
    const Case cases[] = {{"stitchStopped", [](Control&) {}}, {"skippingStitches", [](Control& c) { c.setSkipStitches(10); }}};
    for (const Case& c : cases) {
        call(c.reach);
        ASSERT_EQ(leaf(), c.from);
        const std::int32_t before = mode();
        std::int32_t w = 0, h = 0, x = 0, y = 0;
        on([&] {
            hoop->getHoopSize(w, h);
            hoop->getPosition(x, y);
        });
        // If y were already half the height, the expected order would be the same whether the
        // control kept the height or centred it, and the test would prove nothing.
        ASSERT_NE(y, h / 2) << "the height tells";
        moduleJournal();
        call([](Control& control) { control.moveHoopToThreadingPosition(); });
        EXPECT_EQ(leaf(), "threadingPosition") << c.from;
        EXPECT_EQ(mode(), 19) << c.from;
        const std::vector<std::string> journal = moduleJournal();
        EXPECT_TRUE(contains(journal, "RunningIsAllowed 0")) << c.from;
        EXPECT_TRUE(contains(journal, "MoveHoopToPosition " + std::to_string(w / 2) + "," + std::to_string(y))) << c.from;
        call([](Control& control) { control.escape(); });
        EXPECT_EQ(leaf(), c.from);
        EXPECT_EQ(mode(), before) << c.from;
        // The threading orders were taken out of the journal above, so these entries belong to the
        // escape alone.
        const std::vector<std::string> back = moduleJournal();
        EXPECT_TRUE(contains(back, "MoveHoopToPosition " + std::to_string(x) + "," + std::to_string(y))) << c.from;
        EXPECT_TRUE(contains(back, "RunningIsAllowed 1")) << c.from;
    }
}

TEST_F(CUICEbyControlTest, EscapeAfterTheDesignFinishedGoesBackToTheFirstStartableStitchReadyToRun)
{
    on([&] {
        // The design begins with a move that is no stitch: stitching starts at stitch 1.
        testing_support::MemoryStopLayer& layer = engine->designs.add().addLayer();
        // The false marks this entry as a move and not a stitch; the loop goes on from 1, which
        // keeps the total at 300.
        layer.add(0.0F, 0.0F, 0, false);
        for (int i = 1; i < 300; ++i) layer.add(static_cast<float>(i), 0.0F);
    });
    startControl();
    walkToStitchStopped();
    started();
    // 299 is the last index of the 300 entries, so the design is complete when the stop arrives.
    status(299);
    stopped(0);
    ASSERT_EQ(leaf(), "designFinished");
    moduleJournal();
    call([](Control& c) { c.escape(); });
    EXPECT_EQ(leaf(), "stitchStopped");
    const std::vector<std::string> journal = moduleJournal();
    EXPECT_TRUE(contains(journal, moveTo(1)));
    EXPECT_TRUE(contains(journal, "RunningIsAllowed 1"));
    // The control and the combined design each hold a current stitch. Both must be back at 1, or
    // the next start would show one stitch and sew from another.
    on([&] {
        EXPECT_EQ(control->getCurrentStitch(), 1);
        EXPECT_EQ(combined->getCurrentStitch(), 1);
        EXPECT_TRUE(combined->isStopLayerMode());
    });
}

TEST_F(CUICEbyControlTest, ADesignOutsideTheHoopStopsTheFitCheckWithMode20)
{
    // 1200 units wide: more than the 720 of hoop 13; and a small second design to select.
    on([&] {
        testing_support::MemoryStopLayer& layer = engine->designs.add().addLayer();
        // The last stitch lies at 299 * 4 = 1196, well beyond the 720 the hoop offers.
        for (std::int32_t i = 0; i < 300; ++i) layer.add(static_cast<float>(i * 4), 0.0F);
    });
    designOfStitches(10);
    startControl();
    // Answers every detection in advance, so the walk passes it and ends at the fit check, which
    // is the step under test.
    module->answerDetectionWith(testing_support::FakeEmbroideryModule::Status{13, 1, 0, 0, true, true});
    struct Case {
        const char* way;
        std::function<void(Control&)> start;
        const char* leaf;
    };
    const Case cases[] = {{"stitch-out", [](Control& c) { c.stitchOut(); }, "stitchOut_checkDesignFitsIntoHoop"},
                          {"outline check", [](Control& c) { c.checkDesignOutline(); }, "checkDesignFitsIntoHoop"}};
    // With design 0 selected, and with the stop-layer mode on or off before.
    for (const auto& run : {std::pair{&cases[0], false}, std::pair{&cases[0], true}, std::pair{&cases[1], false},
                            std::pair{&cases[1], true}}) {
        const Case& c = *run.first;
        const bool layerMode = run.second;
        // Set anew in each run, because the check before left the selection at -1 and the
        // stop-layer mode off.
        on([&] {
            combined->setStopLayerMode(layerMode);
            combined->selectDesign(0);
        });
        moduleJournal();
        call(c.start);
        // Polled, since the fit check may take longer than the call that starts it.
        EXPECT_TRUE(testing_support::eventually([&] { return leaf() == c.leaf; })) << c.way << ": " << leaf();
        EXPECT_EQ(mode(), 20) << c.way;
        EXPECT_FALSE(contains(moduleJournal(), "RunningIsAllowed 1")) << c.way;
        on([&] {
            // The failed check leaves no single design selected and the stop-layer mode off,
            // whatever was set before; running has not been allowed on the way.
            EXPECT_EQ(combined->getSelectedDesignIndex(), -1) << c.way;
            EXPECT_FALSE(combined->isStopLayerMode()) << c.way;
        });
        call([](Control& control) { control.editDesign(); });
        ASSERT_EQ(leaf(), "editDesign") << c.way;
    }
}

// The file is removed and a parameter changed while the control is stopped. Its return after the
// confirm proves that it was written anew, and the final 2 that it holds the changed value and not
// an older one.
TEST_F(CUICEbyControlTest, LeavingTheStoppedStateWritesTheSnapshotsXmlFileAgain)
{
    stopped300();
    std::filesystem::remove(file("ebysnapshot.xml"));
    announce(UICEby::CUICEbyCombinedDesign::kBastingParameter, 2);
    call([](Control& c) { c.confirm(); });
    ASSERT_EQ(leaf(), "readyToStart");
    const std::string xml = bytesOf("ebysnapshot.xml");
    // The first 17 characters are the 6 of the root tag, 2 for the line end and 9 for the first
    // element. The XML uses \r\n, so the comparison is made on the raw bytes.
    EXPECT_EQ(xml.substr(0, 17), "<root>\r\n<e>3 </e>");
    EXPECT_NE(xml.find("<e>2 </e>\r\n</root>"), std::string::npos) << xml;
}

}  // namespace

namespace {

// The same announcement is made twice: in the selection it sends no order, and in editing it sends
// exactly one. This shows that the state decides and not the parameter alone.
TEST_F(CUICEbyControlTest, MoveHoopWhileEditingActsOnlyInEditing)
{
    startControl();
    ASSERT_EQ(leaf(), "newDesign_select");
    moduleJournal();
    announce(Control::kMoveHoopWhileEditingParameter, 0);
    EXPECT_TRUE(moduleJournal().empty());
    call([](Control& c) { c.escape(); });
    ASSERT_EQ(leaf(), "editDesign");
    moduleJournal();
    // Switched off while editing: the hoop goes to its park position.
    announce(Control::kMoveHoopWhileEditingParameter, 0);
    settle();
    EXPECT_EQ(moduleJournal(), (std::vector<std::string>{"MoveToDefinedPosition 4"}));
}

TEST_F(CUICEbyControlTest, TerminateIsTakenInEveryKindOfState)
{
    const int before = Control::getInstanceCount();
    // Each entry leads from the start to another state; the first does nothing and so tests the
    // state in which an empty design starts.
    const std::vector<std::function<void(Control&)>> ways = {
        [](Control&) {},                                       // newDesign_select
        [](Control& c) { c.deleteDesign(); },                  // createDesign_deleteDesign
        [](Control& c) { c.findDesignByNumber(); },            // newDesign_findByNumber
    };
    for (const auto& way : ways) {
        startControl();
        call(way);
        end();
        EXPECT_EQ(Control::getInstanceCount(), before);
    }
    // Before the start, too.
    on([&] {
        // Built by hand instead of through startControl, so that end() meets a control that has
        // been put on its thread but not started. It must still delete itself.
        endless = new UICEby::CUICEbyEndlessEby(combined, hoop);
        control = new Control(combined, hoop, endless, ui.thread);
        control->create();
        control->startOnThread(nullptr);
    });
    settle();
    end();
    EXPECT_EQ(Control::getInstanceCount(), before);
}

}  // namespace

namespace {

// After the detection the control visits points of the selected design's extent: first left and
// maxY, then right and minY, then the middle. The bottom edge is therefore minY.
TEST_F(CUICEbyControlTest, CheckingTheOutlineDetectsTheHoopAndVisitsTheCornersOfTheDesign)
{
    designOfStitches(300);
    startControl();
    module->answerDetectionWith(testing_support::FakeEmbroideryModule::Status{13, 1, 0, 0, true, true});
    moduleJournal();
    call([](Control& c) { c.checkDesignOutline(); });
    EXPECT_EQ(leaf(), "checkDesignPositions");
    EXPECT_EQ(mode(), 12);
    UICEby::CUICEbyExtent e;
    // The extent is read from the design and not written out as numbers, so the expected points
    // follow the test design if it changes.
    on([&] { e = combined->getDesignExtent(combined->getSelectedDesign()); });
    const auto at = [](std::int32_t x, std::int32_t y) { return "MoveHoopToPosition " + std::to_string(x) + "," + std::to_string(y); };
    std::vector<std::string> journal = moduleJournal();
    EXPECT_TRUE(contains(journal, "DetectHoop"));
    // Only looked for among the entries, since the detection's orders share this journal. From
    // here on it has been emptied, so the later checks can demand exactly one order each.
    EXPECT_TRUE(contains(journal, at(e.left, e.maxY)));
    call([](Control& c) { c.checkDesignBottomRight(); });
    EXPECT_EQ(moduleJournal(), (std::vector<std::string>{at(e.right, e.minY)}));
    call([](Control& c) { c.checkDesignCenter(); });
    // The middle is the integer mean of the two edges, so an odd sum drops its half: edges 0 and
    // 299 would give 149.
    EXPECT_EQ(moduleJournal(), (std::vector<std::string>{at((e.left + e.right) / 2, (e.maxY + e.minY) / 2)}));
    call([](Control& c) { c.editDesign(); });
    EXPECT_EQ(leaf(), "editDesign");
}

}  // namespace
