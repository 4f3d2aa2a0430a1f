// The virtual-function delegator: functions (injected as CMsgVFMVirtualFunction or from key
// states) run the UI action registered last for them, base level and stacks, the
// "MachineLocked" gate, repetition on the 100 ms timer, enabling, and a clean deinitialisation.
#include "ui/UICUtil/KeyFunctionTesting.h"

#include "ui/UICUtil/CUIVFMActionDelegator.h"

using namespace key_function_testing;
using Strings = std::vector<std::string>;
using UICUtil::CUIVFMActionDelegator;

namespace {

// Key 3 gives function 50 when pressed and 51 when released.
const std::vector<MapEntry> kMap = {{39, {13}}, {41, {15}}, {44, {12}}, {50, {3}}, {51, {3}, false}};

class DelegatorTest : public KeyFunctionTest {
protected:
    // The key map has to be in place first; then the delegator is created, connected and started
    // on the UI thread, in that order. Initialising comes last and from the test's thread, because
    // it waits for the step to finish.
    void SetUp() override
    {
        KeyFunctionTest::SetUp();
        startWith(kMap);
        ui.run([&] {
            delegator = new CUIVFMActionDelegator(ui.thread);
            ASSERT_TRUE(delegator->create());
            ASSERT_TRUE(delegator->connect());
            ASSERT_TRUE(delegator->startOnThread(ui.thread));
        });
        initialize();
    }
    void TearDown() override
    {
        // The pointer is still null when the set-up failed before the delegator was made;
        // googletest calls TearDown even then.
        if (delegator != nullptr) {
            deinitialize();
            delegator->terminate();
            // Lets the work that terminating has queued run before the base class takes the UI
            // thread down.
            ui.flush();
        }
        KeyFunctionTest::TearDown();
    }
    // Returns once the step has reported that it is done and the UI queue has been flushed, so a
    // test can inject functions straight away. It can follow deinitialize() on the same delegator.
    void initialize()
    {
        ui_testing::StepDone step;
        delegator->initialize(uici_testing::stepToken(step));
        ASSERT_TRUE(eventually([&] { return step.done.load(); }));
        ui.flush();
    }
    void deinitialize()
    {
        ui_testing::StepDone step;
        delegator->deinitialize(uici_testing::stepToken(step));
        ASSERT_TRUE(eventually([&] { return step.done.load(); }));
        ui.flush();
    }
    void onUI(const std::function<void(CUIVFMActionDelegator&)>& code)
    {
        ui.run([&] { code(*delegator); });
    }
    // Which actions the functions run, in turn.
    Strings fire(std::initializer_list<std::int32_t> functions)
    {
        // Taking the journal also empties it, so a result holds what ran since the last take. A
        // function that runs no action leaves no entry: under the lock, {39, 41, 39} gives just
        // "unlock".
        for (std::int32_t f : functions) function(f);
        return journal.take();
    }

    CUIVFMActionDelegator* delegator = nullptr;
};

}  // namespace

TEST_F(DelegatorTest, InMachineLockedOnlyFunction41RunsAndLeavingTheModeFreesTheOthersAtOnce)
{
    onUI([&](CUIVFMActionDelegator& d) {
        d.addActionDelegator(39, action("help"));
        d.addActionDelegator(41, action("unlock"));
    });
    EXPECT_EQ(fire({39, 41}), (Strings{"help", "unlock"}));
    // From here the gate is closed for function 39, while 41 still passes.
    mode(0, 158);
    EXPECT_EQ(fire({39, 41, 39}), (Strings{"unlock"}));
    // Leaving the mode is enough: "help" runs again without being registered a second time.
    mode(0, 0);
    EXPECT_EQ(fire({39}), (Strings{"help"}));
    // A key of the machine passes the same gate.
    mode(0, 158);
    // The map turns a press of key 13 into function 39, which the gate stops just like an injected
    // one.
    key(13, true);
    key(13, false);
    EXPECT_TRUE(journal.take().empty());
}

TEST_F(DelegatorTest, ThePushedActionShadowsTheBaseUntilPoppedAndEnablingFollowsTheTops)
{
    // "A" is the base action; "B" and "C" lie on the stack above it, so "C" runs until it is
    // popped.
    onUI([&](CUIVFMActionDelegator& d) {
        d.addActionDelegator(44, action("A"));
        d.pushActionDelegator(44, action("B"));
        d.pushActionDelegator(44, action("C"));
    });
    EXPECT_EQ(fire({44}), Strings{"C"});
    onUI([](CUIVFMActionDelegator& d) { d.popActionDelegator(44); });
    EXPECT_EQ(fire({44}), Strings{"B"});

    // Disabled: the base and the top are silent; a push is enabled, its pop enables the new top.
    onUI([&](CUIVFMActionDelegator& d) { d.setEnabled(false); });
    EXPECT_TRUE(fire({44}).empty());
    // Disabling reaches the delegators present at that moment. "D" is pushed afterwards and runs
    // although setEnabled(true) was not called.
    onUI([&](CUIVFMActionDelegator& d) { d.pushActionDelegator(44, action("D")); });
    EXPECT_EQ(fire({44}), Strings{"D"});
    onUI([](CUIVFMActionDelegator& d) { d.popActionDelegator(44); });
    // Popping "D" enabled "B" again, although "B" had been silenced together with the base.
    EXPECT_EQ(fire({44}), Strings{"B"});
    onUI([&](CUIVFMActionDelegator& d) {
        // This takes "B" off and leaves the stack empty. The two further pops must do nothing.
        d.popActionDelegator(44);
        d.popActionDelegator(44);  // an empty stack
        d.popActionDelegator(39);  // no stack at all
    });
    EXPECT_TRUE(fire({44}).empty()) << "the base delegator is still disabled";
    onUI([](CUIVFMActionDelegator& d) { d.setEnabled(true); });
    EXPECT_EQ(fire({44}), Strings{"A"});

    // A base delegator added later shadows a pushed one; removing the id's base delegators (all of
    // them) leaves the pushed one.
    onUI([&](CUIVFMActionDelegator& d) {
        // What counts is the order of registration, not the level: "F" is a base action but came
        // after "E", so it runs first.
        d.pushActionDelegator(44, action("E"));
        d.addActionDelegator(44, action("F"));
    });
    EXPECT_EQ(fire({44}), Strings{"F"});
    // Removes both "A" and "F", the two base actions of function 44, and does not touch the stack.
    onUI([](CUIVFMActionDelegator& d) { d.removeActionDelegator(44); });
    EXPECT_EQ(delegator->getBaseDelegatorCount(), 0u);
    EXPECT_EQ(fire({44}), Strings{"E"});
}

TEST_F(DelegatorTest, ThePushAndPopActionsDriveTheStacks)
{
    // The references keep the actions alive from one UI call to the next and are dropped when the
    // test body ends, before the delegator is terminated.
    MMU::CRcPtr<UICI::IUIAction> push;
    MMU::CRcPtr<UICI::IUIAction> pop;
    MMU::CRcPtr<UICI::IUIAction> pushRepeatable;
    onUI([&](CUIVFMActionDelegator& d) {
        push = d.createActionPushAction(39, action("window help"));
        pop = d.createActionPopAction(39);
        // The first function starts the repetition and the second ends it. No time passes in this
        // test, so "step" runs just once.
        pushRepeatable = d.createActionPushRepeatableAction(50, 51, 300, action("step"));
        push->execute(0.0f);
        pushRepeatable->execute(0.0f);
    });
    EXPECT_EQ(fire({39, 50}), (Strings{"window help", "step"}));
    // Only the stack of function 39 is popped. It has no base action underneath, so nothing is
    // left to run.
    onUI([&](CUIVFMActionDelegator&) { pop->execute(0.0f); });
    EXPECT_TRUE(fire({39}).empty());
}

TEST_F(DelegatorTest, AHeldKeyRepeatsOnTheFourthTickAndThenEveryThirdUntilReleased)
{
    // Both intervals give the same rhythm on a 100 ms timer: 300 ms are three ticks, and 250 ms
    // are rounded up to three.
    for (std::uint32_t interval : {300u, 250u}) {
        onUI([&](CUIVFMActionDelegator& d) { d.addRepeatableActionDelegator(50, 51, interval, action("step")); });
        key(3, true);
        // The 0 stands for the run at the press itself, whose journal entry is dropped before the
        // ticks are counted.
        std::vector<int> runs{0};
        journal.take();
        for (int tick = 1; tick <= 10; ++tick) {
            // One pass is one tick of the timer. The first repetition comes on tick 4, the next
            // ones on 7 and 10.
            advance(10);
            if (!journal.take().empty()) runs.push_back(tick);
        }
        key(3, false);
        // Four ticks are longer than the gap of three between repetitions, so one that outlived
        // the release would show here.
        advance(40);
        EXPECT_TRUE(journal.take().empty()) << interval;
        EXPECT_EQ(runs, (std::vector<int>{0, 4, 7, 10})) << interval;
        onUI([](CUIVFMActionDelegator& d) { d.removeActionDelegator(50); });
    }
}

TEST_F(DelegatorTest, DisablingDuringAHoldStopsTheRepetitionForGoodAndASecondPressStartsNoSecondOne)
{
    onUI([&](CUIVFMActionDelegator& d) { d.addRepeatableActionDelegator(50, 51, 300, action("step")); });
    key(3, true);
    // The press gives the first "step" and the fourth tick the second.
    advance(40);
    EXPECT_EQ(journal.take(), (Strings{"step", "step"}));
    onUI([](CUIVFMActionDelegator& d) { d.setEnabled(false); });
    advance(40);
    // The key is still down, yet enabling does not resume the repetition; a new press is needed.
    onUI([](CUIVFMActionDelegator& d) { d.setEnabled(true); });
    advance(40);
    EXPECT_TRUE(journal.take().empty());
    key(3, false);

    // Two presses without a release between them: one repetition, restarted by the second.
    key(3, true);
    function(50);
    advance(70);
    // Two runs come from the two presses and two from ticks 4 and 7 after the second press. Two
    // repetitions side by side would give six.
    EXPECT_EQ(journal.take().size(), 2u + 2u);
}

TEST_F(DelegatorTest, AfterDeinitialisingNothingIsRegisteredUntilTheOwnerAddsAgain)
{
    onUI([&](CUIVFMActionDelegator& d) {
        d.addActionDelegator(39, action("help"));
        d.addRepeatableActionDelegator(50, 51, 300, action("step"));
        d.pushActionDelegator(44, action("close"));
    });
    // Drops the base actions, the repeatable one and the pushed one alike; initialising again
    // brings none of them back.
    deinitialize();
    EXPECT_EQ(delegator->getBaseDelegatorCount(), 0u);
    initialize();
    key(3, true);
    advance(50);
    // The journal was not taken since the key press, so this also proves that the press and the
    // five ticks after it ran nothing.
    EXPECT_TRUE(fire({39, 44, 50}).empty());
    key(3, false);
    onUI([&](CUIVFMActionDelegator& d) { d.addActionDelegator(39, action("help again")); });
    EXPECT_EQ(fire({39}), Strings{"help again"});
}
