// The sewing control in combination mode: its entry and exit with the mode parameter, where
// inserts go, the 70-pattern limit, choices made while the machine changes the combination,
// removing all patterns, and stored combinations that are read only; and the stitch-settings
// actions on the bus.
#include "ui/UICSew/SewControlTesting.h"

#include "ui/UICSew/CUIActionSewClearStitchSettings.h"
#include "ui/UICSew/CUIActionSewStitchSettings.h"
#include "ui/UICSew/TraceChannel.h"

namespace {

using namespace sew_control_testing;

// Follows a touched stitch in combination mode: the control posts an insert with its position,
// waits in kWaitCombinationChanged, and returns to kSelectOrRemovePattern when the machine reports
// its combination or after 800 ms. A choice made during the wait is held back and sent afterwards.
// Overwriting and deleting stored combinations have states of their own and ask through the
// message box, whose answers the tests set beforehand. The last two tests run the stitch-settings
// actions directly, with and without the bus.
class SewControlCombinationTest : public SewControlTest {
protected:
    // Combination mode with the two stitches "a" and "b" in Practical and the combination.
    void startCombining(int patterns, std::int32_t current)
    {
        addEntry(device("Practical").tree(), "a", {property(43, 1), boolProperty(116, true)});
        addEntry(device("Practical").tree(), "b", {property(43, 2), boolProperty(116, true)});
        // The mode is announced before the control starts, so the control has to take it up on its
        // own and come up in kSelectOrRemovePattern.
        announce(81, new PARI::CVariant(true));
        ASSERT_NO_FATAL_FAILURE(startControl());
        ASSERT_TRUE(inState(CUICSewControl::kSelectOrRemovePattern));
        ui.run([&] { control->getModelStitchCategory()->setValue(1.0f); });
        // The current pattern is an index from 0: a combination of 70 with the last one current is
        // (70, 69).
        combinationOf(patterns, current);
    }
    // The machine reports a changed combination.
    void machineAnswers()
    {
        ui.run([&] {
            // The tests need only the arrival of this message, which ends the wait; the
            // combination inside is left empty.
            MMU::CRcPtrConst<MSBI::CSewCombinationStitches> none(new MSBI::CSewCombinationStitches(0, 0));
            bus->send(new MSBI::CMsgSewStitchSnapShot(false, none));
        });
    }
};

// Each mode is entered when the mode parameter turns to it, and left when it turns away.
TEST_F(SewControlCombinationTest, TheModesFollowTheModeParameter)
{
    ASSERT_NO_FATAL_FAILURE(startControl());
    ASSERT_TRUE(inState(CUICSewControl::kSelectPattern));
    // Each mode is entered twice, so that a mode which was left once is also shown to be entered
    // again.
    for (const bool combining : {true, false, true, false}) {
        announce(81, new PARI::CVariant(combining));
        EXPECT_TRUE(inState(combining ? CUICSewControl::kSelectOrRemovePattern : CUICSewControl::kSelectPattern)) << combining;
    }
}

TEST_F(SewControlCombinationTest, AnInsertGoesAfterTheCurrentPatternOrInFrontOfTheFirst)
{
    ASSERT_NO_FATAL_FAILURE(startCombining(2, 1));
    touch(control->getCatalog(), "a");
    // The number after 25 is the index of the pattern to insert after, here the second of two.
    ASSERT_TRUE(busSaw({"25 1 stitches of a"}));
    EXPECT_TRUE(inState(CUICSewControl::kWaitCombinationChanged));
    EXPECT_TRUE(value([&] { return control->isCombiModified(); }));
    machineAnswers();
    ASSERT_TRUE(inState(CUICSewControl::kSelectOrRemovePattern));

    // Before the first pattern: in front of it.
    ui.run([&] {
        // With index 0 alone the insert would go after the first pattern, as "25 0". The flag
        // turns that into -1, in front of it.
        control->getCombinationSnapshot()->setValue(0);
        control->getCombinationSnapshot()->setPositionBeforeFirst(true);
    });
    spy->clear();
    touch(control->getCatalog(), "b");
    EXPECT_TRUE(busSaw({"25 -1 stitches of b"}));
}

TEST_F(SewControlCombinationTest, ASecondChoiceWhileTheMachineChangesTheCombinationIsAppliedAfterwards)
{
    ASSERT_NO_FATAL_FAILURE(startCombining(1, 0));
    touch(control->getCatalog(), "a");
    ASSERT_TRUE(busSaw({"25 0 stitches of a"}));
    touch(control->getCatalog(), "b");
    // A message that must not come cannot be waited for, so the worker is served several times to
    // give a wrong one the chance to show.
    for (int i = 0; i < 10; ++i) ui.flush();
    EXPECT_EQ(spy->seen(), std::vector<std::string>{"25 0 stitches of a"});
    // No answer of the machine: the wait ends after 800 ms and the second choice follows.
    tick(85);
    // The second insert has position 0 too, since no snapshot came that could have moved the
    // current pattern on.
    EXPECT_TRUE(busSaw({"25 0 stitches of a", "25 0 stitches of b"}));
}

TEST_F(SewControlCombinationTest, SeventyPatternsTakeNoMoreAndTheWaitEndsBy800ms)
{
    ASSERT_NO_FATAL_FAILURE(startCombining(70, 69));
    EXPECT_FALSE(value([&] { return control->canAddPatternToCombination(); }));
    touch(control->getCatalog(), "a");
    // The full combination takes no insert, but the control enters the wait all the same and
    // leaves it only by the time limit.
    ASSERT_TRUE(inState(CUICSewControl::kWaitCombinationChanged));
    for (int i = 0; i < 10; ++i) ui.flush();
    EXPECT_EQ(spy->seen(), std::vector<std::string>{});
    // 750 ms are still inside the 800 ms wait; the ten ticks below bring it to 850 ms.
    tick(75);
    ui.flush();
    EXPECT_EQ(state(), CUICSewControl::kWaitCombinationChanged);
    tick(10);
    EXPECT_TRUE(inState(CUICSewControl::kSelectOrRemovePattern));
    EXPECT_EQ(spy->seen(), std::vector<std::string>{});
}

TEST_F(SewControlCombinationTest, RemovingAllPatternsAsksFirstAndADeclineChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(startCombining(2, 1));
    // Set by hand, so that the declined question can be seen to keep the mark and the accepted one
    // to clear it.
    ui.run([&] { control->setCombiModified(true); });
    // Answer 1 declines. The list holds just this one, and with it used up the second question
    // below is accepted.
    box->answers = {1};
    ui.run([&] { control->removeAllPatterns(); });
    ASSERT_TRUE(eventually([&] { return box->taken().size() == 1; }));
    EXPECT_EQ(box->taken()[0], "7  +picture");
    for (int i = 0; i < 10; ++i) ui.flush();
    EXPECT_EQ(spy->seen(), std::vector<std::string>{});
    EXPECT_TRUE(value([&] { return control->isCombiModified(); }));

    ui.run([&] { control->removeAllPatterns(); });
    EXPECT_TRUE(busSaw({"28 -1"}));
    EXPECT_FALSE(value([&] { return control->isCombiModified(); }));
}

TEST_F(SewControlCombinationTest, AReadOnlyStoredCombinationIsNotOverwritten)
{
    // Property 78 marks a stored combination as read only; the two entries differ in it to take
    // both paths.
    addEntry(device("MyCombination").tree(), "fixed", {property(195, 1), boolProperty(78, true)});
    addEntry(device("MyCombination").tree(), "open", {property(195, 2), boolProperty(78, false)});
    ASSERT_NO_FATAL_FAILURE(startCombining(1, 0));
    ui.run([&] { control->modeOverwriteCombination(); });
    ASSERT_TRUE(inState(CUICSewControl::kOverwriteCombination));
    touch(control->getCatalogMyCombination(), "fixed");
    EXPECT_TRUE(lines.waitFor("UICSew", "Combination cant be overwritten - it is read only!"));
    EXPECT_TRUE(inState(CUICSewControl::kSelectOrRemovePattern));
    // For the read-only entry there is a notice and no question, so the box has exactly one text.
    EXPECT_EQ(box->taken(), std::vector<std::string>{"0 Cant Overwrite Combination - it is read only!"});

    // One that is not read only is asked for, also without a thumbnail, and overwritten.
    ui.run([&] { control->modeOverwriteCombination(); });
    ASSERT_TRUE(inState(CUICSewControl::kOverwriteCombination));
    touch(control->getCatalogMyCombination(), "open");
    EXPECT_TRUE(busSaw({"29"}));
    // The box still holds the notice from the first attempt, so only its last text belongs to this
    // one.
    EXPECT_EQ(box->taken().back(), "7 open");
    EXPECT_TRUE(inState(CUICSewControl::kSelectOrRemovePattern));
    EXPECT_FALSE(value([&] { return control->isCombiModified(); }));
}

TEST_F(SewControlCombinationTest, EveryDeleteIsAskedAndAFailedOneIsReportedAndKeepsTheEntry)
{
    addEntry(device("MyCombination").tree(), "old", {property(195, 1)});
    ASSERT_NO_FATAL_FAILURE(startCombining(1, 0));
    // One answer for each of the two deletes; 0 agrees.
    box->answers = {0, 0};
    ui.run([&] { control->executeFileAction(5); });
    ASSERT_TRUE(inState(CUICSewControl::kDeleteCombi));

    // The device refuses the first delete: the catalogue reports it and the entry stays.
    device("MyCombination").failNext("delete");
    touch(control->getCatalogMyCombination(), "old");
    ASSERT_TRUE(eventually([&] { return box->taken().size() == 1; }));
    EXPECT_EQ(box->taken()[0], "7 old");
    auto reported = [&] {
        // Only the start of the text is compared, as the rest of the error is not part of what
        // this test fixes.
        for (const std::string& text : lines.texts("UICUtil")) {
            if (text.rfind("CUIStorageDeviceCatalog error: ", 0) == 0) return true;
        }
        return false;
    };
    EXPECT_TRUE(eventually(reported));
    EXPECT_EQ(device("MyCombination").tree().getChildCount(), 1u);
    // The failed delete does not leave the delete mode, so the second touch needs no new file
    // action.
    EXPECT_TRUE(inState(CUICSewControl::kDeleteCombi));
    // Waits until the catalogue lists the entry again at index 0; a touch before that would have
    // nothing to hit.
    EXPECT_TRUE(eventually([&] { return value([&] { return control->getCatalogMyCombination()->indexOfName("old"); }) == 0; }));

    // Asked again, it goes.
    touch(control->getCatalogMyCombination(), "old");
    ASSERT_TRUE(eventually([&] { return box->taken().size() == 2; }));
    EXPECT_TRUE(eventually([&] { return device("MyCombination").tree().getChildCount() == 0u; }));
}

TEST_F(SewControlCombinationTest, TheStitchSettingsActionsPostTheirBusMessages)
{
    ASSERT_NO_FATAL_FAILURE(startCombining(2, 0));
    ui.run([&] {
        // The order of this list is the order of the messages checked at the end. Only the clear
        // action is given the control, because what it clears depends on the selected patterns.
        UICSew::CUIActionSewBusAction* actions[] = {new UICSew::CUIActionSewRewindToStart, new UICSew::CUIActionSewSaveStitchSettings,
                                                    new UICSew::CUIActionSewResetStitchSettings,
                                                    new UICSew::CUIActionSewClearStitchSettings(control)};
        for (UICSew::CUIActionSewBusAction* action : actions) {
            EXPECT_TRUE(action->create());
            EXPECT_TRUE(action->connect());
            action->execute(0.0f);
        }
        // Every pattern selected: the clear action clears the whole combination.
        control->getCombinationSnapshot()->getAllPatternsSelectedModel()->setValue(1.0f);
        // The same action posts "32 2 1" above and "32 2 0" here; only the selection has changed
        // between the two.
        actions[3]->execute(0.0f);
        for (UICSew::CUIActionSewBusAction* action : actions) action->terminate();
    });
    EXPECT_TRUE(busSaw({"30", "31", "32 1 1", "32 2 1", "32 2 0"}));
}

TEST(SewStitchSettingsActionTest, WithoutTheBusConnectFailsWithTheClassName)
{
    ScopedOSService service;
    testing_support::TraceLineCollector lines;
    TCSI::setTraceController(&lines);
    auto* action = new UICSew::CUIActionSewRewindToStart;
    EXPECT_TRUE(action->create());
    EXPECT_EQ(action->getRefCount(), 1);
    EXPECT_FALSE(action->connect());
    EXPECT_EQ(lines.texts("UICSew"), std::vector<std::string>{"CUIActionSewRewindToStart: no MSBI::IMsgBusMGR available!"});
    // Level 0 silences the channel: connect still fails, but the count of lines stays at one.
    UICSew::traceChannel().setLevel(0);
    EXPECT_FALSE(action->connect());
    EXPECT_EQ(lines.texts("UICSew").size(), 1u);
    // The channel is shared beyond this test, so a level left at 0 would hide the lines that later
    // tests wait for.
    UICSew::traceChannel().resetLevel();
    action->execute(0.0f);  // no bus: nothing is sent
    action->terminate();
    // The collector is a local of this test, so it is unhooked before it goes out of scope.
    TCSI::setTraceController(nullptr);
}

}  // namespace
