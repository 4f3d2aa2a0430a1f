// The stitch-regulator run control against a stand-in stitch regulator: the sewing commands
// by start kind, the regulator's end reports, the kickback, fading and the stop-position toggle.
#include "RunControlTesting.h"

#include "machine/USC/CUpperShaftControlKMT.h"

namespace {

using namespace run_control_testing;
using KMT = USC::CUpperShaftControlKMT;
using Journal = std::vector<std::string>;

// Every helper reaches the run control through kmt(), so a test need not create it. A test drives
// it with sensor(), condition(), regulator() and drive(), then compares the messages that tap
// recorded.
class StitchRegulatorTest : public RunControlTest {
protected:
    KMT& kmt()
    {
        if (m_control == nullptr) {
            // The pointer must be set before with() below, because with() calls kmt() again; while
            // it is still null, that call would create another control.
            m_control = &createAs<KMT>(2);
            // As the stitch-regulation manager sets them.
            with([](KMT& c) {
                // Start and run set share one name, so condition("SWC_KMTMode", true) lets a
                // waiting start go on and a later false fails the run.
                c.setStartConditionSet("SWC_KMTMode");
                c.setRunConditionSet("SWC_KMTMode");
            });
        }
        return *m_control;
    }
    void with(std::function<void(KMT&)> action) { on<KMT>(kmt(), std::move(action)); }
    bool isIn(KMT::State state)
    {
        bool in = false;
        // The lambda writes to a local by reference, so the result is valid only if the action has
        // finished when with() returns.
        with([&](KMT& c) { in = c.isIn(state); });
        return in;
    }
    void stopped()
    {
        kmt();
        readyAndStopped();
    }
    void startSewing(std::int32_t kind = MSSI::eStartFC)
    {
        sensor(kind, 50);
        condition("SWC_KMTMode", true);
    }
    // Reads lastRequest at the time of the call: with request 4 and state 1 it gives "answer 4 1".
    std::string answer(std::int32_t state) { return "answer " + std::to_string(lastRequest) + " " + std::to_string(state); }
    // In the kickback, the window reported.
    void kickbackWindow(bool inWindow)
    {
        with([&](KMT& c) { c.getKickbackCheck()->receive(UMSI::CMsgUMSPositionWindowReached("USC_Kickback", inWindow, 1, 0)); });
    }

private:
    KMT* m_control = nullptr;
};

TEST_F(StitchRegulatorTest, ReadyThenStoppedWithTheReadyLeds)
{
    kmt();
    // This answer comes before any sensor request, hence the literal request number 0.
    EXPECT_EQ(tap->take({"answer"}), (Journal{"answer 0 7"}));
    sensor(MSSI::eStop);
    EXPECT_EQ(tap->take({"answer", "led"}), (Journal{answer(0), "led 3 0", "led 5 0", "led 4 1"}));
}

TEST_F(StitchRegulatorTest, TheKindOfStartChoosesTheSewingCommand)
{
    stopped();
    for (std::int32_t kind : {MSSI::eStartSU, MSSI::eStartFC}) {
        sensor(kind, 50);
        const std::string started = answer(1);
        condition("SWC_KMTMode", true);
        // "move" is in the filter but not in the expected list, so a direct move of the drive
        // would fail the test.
        EXPECT_EQ(tap->take({"answer", "check", "assert", "sew", "move"}),
                  (Journal{started, "check SWC_KMTMode", "assert SWC_KMTMode", "sew " + std::to_string(kind)}))
            << kind;
        EXPECT_TRUE(isIn(KMT::kSpeed));
        // A speed change and State 8 change nothing while the regulator sews.
        sensor(MSSI::eChange, 90);
        sensor(MSSI::eStopNozero);
        EXPECT_TRUE(isIn(KMT::kSpeed));
        EXPECT_EQ(tap->take(), Journal{});
        // Brings the control back to stop, so that the next kind of start begins from the same
        // state.
        sensor(MSSI::eStop);
        regulator(1);
        ASSERT_TRUE(isIn(KMT::kStop));
        tap->take();
    }
}

TEST_F(StitchRegulatorTest, APedalReleaseAnswersAtOnceAndOnlyTheLastCommandsEndStops)
{
    stopped();
    startSewing();
    // The release sends a newer sewing command, so the number of the first one is kept to report
    // its end afterwards.
    const std::int32_t start = tap->lastSew;
    tap->take();
    sensor(MSSI::eStop);
    EXPECT_EQ(tap->take({"answer", "sew"}), (Journal{"sew 0", answer(0)}));
    EXPECT_TRUE(isIn(KMT::kPosMSS));
    // The end of the start command is no longer the last one.
    regulator(1, start);
    EXPECT_TRUE(isIn(KMT::kPosMSS));
    // Pressed again before the regulator has stopped: sews on without a new check.
    sensor(MSSI::eStartFC, 50);
    EXPECT_EQ(tap->take({"answer", "sew", "check"}), (Journal{answer(1), "sew 1"}));
    EXPECT_TRUE(isIn(KMT::kSpeed));
    sensor(MSSI::eStop);
    // A report of 0 for the last command does not end the stop; only the 1 below does.
    regulator(0);
    EXPECT_TRUE(isIn(KMT::kPosMSS));
    tap->take();
    regulator(1);
    EXPECT_EQ(tap->take({"answer", "ignore"}), (Journal{answer(0), "ignore SWC_KMTMode"}));
    EXPECT_TRUE(isIn(KMT::kStop));
}

TEST_F(StitchRegulatorTest, AFailedRunSetAndAStopCommandAskTheRegulatorToStop)
{
    stopped();
    struct Case {
        std::function<void()> stop;
        std::int32_t command;
    } cases[] = {
        {[this] { condition("SWC_KMTMode", false); }, 3},
        {[this] { with([](KMT& c) { c.stopNeedleUp(true); }); }, 0},
    };
    // Unlike a pedal release, these stops give no answer until the regulator reports its end, and
    // they wait in kPosSWC instead of kPosMSS.
    for (const Case& c : cases) {
        startSewing();
        tap->take();
        c.stop();
        EXPECT_EQ(tap->take({"sew", "answer"}), (Journal{"sew " + std::to_string(c.command)})) << c.command;
        EXPECT_TRUE(isIn(KMT::kPosSWC));
        regulator(1);
        EXPECT_EQ(tap->take({"answer"}), (Journal{answer(0)}));
        EXPECT_TRUE(isIn(KMT::kStop));
    }
}

TEST_F(StitchRegulatorTest, KickbackMovesUpInTheWindowAndDownOnlyWhenItsSetHolds)
{
    stopped();
    struct Case {
        bool inWindow;
        Journal messages;
    } cases[] = {
        {true, {"move USC_NeedleStopTop 0 1 0 25"}},
        {false, {"check USC_Kickback", "assert USC_Kickback", "move USC_NeedleStopBottom 0 1 0 25"}},
    };
    for (const Case& c : cases) {
        sensor(MSSI::eKickback, 1);
        ASSERT_TRUE(isIn(KMT::kWaitPos));
        kickbackWindow(c.inWindow);
        // Only outside the window is the set checked before the move, so only that case needs a
        // result.
        if (!c.inWindow) condition("USC_Kickback", true);
        EXPECT_EQ(tap->take({"move", "check", "assert"}), c.messages) << c.inWindow;
        EXPECT_TRUE(isIn(KMT::kRunKickback));
        // The end of the move ends the kickback.
        drive(0);
        EXPECT_TRUE(isIn(KMT::kStop)) << c.inWindow;
        // The set is ignored at the end in both cases, even where the window made its check
        // unnecessary.
        EXPECT_EQ(tap->take({"answer", "ignore"}), (Journal{"ignore USC_Kickback", answer(0)}));
    }
    // A failed kickback set returns to stop without a move.
    sensor(MSSI::eKickback, 1);
    kickbackWindow(false);
    condition("USC_Kickback", false);
    EXPECT_TRUE(isIn(KMT::kStop));
    EXPECT_EQ(tap->take({"move"}), Journal{});
}

TEST_F(StitchRegulatorTest, TheKickbackReleaseEndsTheKickbackHalfASecondLater)
{
    stopped();
    // In stop a release does nothing.
    sensor(MSSI::eKickback, 0);
    EXPECT_EQ(tap->take(), Journal{});
    with([](KMT& c) { c.startKickback(); });
    kickbackWindow(true);
    sensor(MSSI::eKickback, 0);
    EXPECT_TRUE(isIn(KMT::kWaitEnd));
    // 49 steps of 10 ms make 490 ms, just short of the half second; the two further steps reach
    // 510 ms.
    step(49);
    EXPECT_TRUE(isIn(KMT::kWaitEnd));
    step(2);
    EXPECT_TRUE(isIn(KMT::kStop));
    EXPECT_EQ(tap->take({"answer"}), (Journal{answer(0)}));
}

TEST_F(StitchRegulatorTest, FadingRunsSlowlyAndStopsInTheBigWindow)
{
    stopped();
    with([](KMT& c) { c.startFading(); });
    EXPECT_TRUE(isIn(KMT::kWaitConditonCheckStartConditions));
    condition("SWC_KMTMode", true);
    with([](KMT& c) { c.stopNeedleUp(false); });
    // The first move follows the passed start check, the second comes from stopNeedleUp(false). No
    // answer is expected before drive(0) ends that move.
    EXPECT_EQ(tap->take({"move", "check", "assert", "answer"}),
              (Journal{"check SWC_KMTMode", "assert SWC_KMTMode", "move  0 1 1 60", "move USCT_BigWindow 0 1 0 60"}));
    drive(0);
    EXPECT_TRUE(isIn(KMT::kStop));
    EXPECT_EQ(tap->take({"answer", "ignore"}), (Journal{"ignore SWC_KMTMode", answer(0)}));
}

TEST_F(StitchRegulatorTest, TheToggleInvertsTheStitchRegulatorsNeedleStopInEveryState)
{
    stopped();
    publishBool(KMT::kNeedleStopIsUpKMT, true);
    toggle();
    startSewing();
    publishBool(KMT::kNeedleStopIsUpKMT, false);
    toggle();
    // Each toggle inverts the value published last: true gives 0 in stop, false gives 1 while
    // sewing.
    EXPECT_EQ(tap->take({"change"}), (Journal{"change 260 0", "change 260 1"}));
}

}  // namespace
