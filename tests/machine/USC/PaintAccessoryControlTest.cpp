// The paint-accessory run control: the module sets and the start set before the needle-down
// move, the progress read from its two windows, soft stop and resume, the stops and what it
// drops or answers at once.
#include "RunControlTesting.h"

#include "machine/USC/CUpperShaftControlPennaro.h"

namespace {

using namespace run_control_testing;
using Pennaro = USC::CUpperShaftControlPennaro;
using Journal = std::vector<std::string>;

// The fields are window, soft stop, direction, rotations and speed. The speed stays 100 whatever
// the pedal asks for: the starts here send a demand of 50.
const std::string kDown = "move Pennaro_NeedleDown 1 1 0 100";
const std::string kSoftUp = "move Pennaro_NeedleUp 1 1 0 100";
const std::string kUp = "move Pennaro_NeedleUp 0 1 0 100";
// Differs from kUp in the direction, 0 instead of 1. It is the second move of a stop command, sent
// when the needle-up window is reached.
const std::string kReturnUp = "move Pennaro_NeedleUp 0 0 0 100";

// Records the started and stopped notifications.
class Callbacks : public USCI::IUpperShaftControlCB {
public:
    void machineStarted() override { seen.push_back("started"); }
    // Keeps the soft flag in the text, so one list shows both the order and the kind of the
    // notifications.
    void machineStopped(bool soft) override { seen.push_back(soft ? "stopped soft" : "stopped"); }
    Journal seen;
};

// Steers the control with sensor states, condition results and, in place of drive results, reports
// that a position window was entered or left. The helpers build on each other: stopped(), then
// start(), running() and softStopped(), each going one stage further.
class PaintAccessoryTest : public RunControlTest {
protected:
    Pennaro& pennaro()
    {
        if (m_control == nullptr) m_control = &createAs<Pennaro>(3);
        return *m_control;
    }
    void with(std::function<void(Pennaro&)> action) { on<Pennaro>(pennaro(), std::move(action)); }
    bool isIn(Pennaro::State state)
    {
        bool in = false;
        with([&](Pennaro& c) { in = c.isIn(state); });
        return in;
    }
    void stopped()
    {
        pennaro();
        readyAndStopped();
    }
    void window(const char* name, bool in)
    {
        // Hands the report straight to the control's receive, so a test decides when the needle
        // arrives. true means the window was entered, false that it was left.
        with([&](Pennaro& c) { c.receive(UMSI::CMsgUMSPositionWindowReached(name, in, 1, 0)); });
    }
    // Through the checks to the needle-down move.
    void start()
    {
        // Ends in kPosNeedleDown, with the down move sent and the control waiting for the window.
        // The results have to follow the order of the checks.
        sensor(MSSI::eStartFC, 50);
        condition("EBY_ModuleAttached", true);
        condition("EBY_ModuleReady", true);
        condition("USC_Default", true);
    }
    // Running with the needle down.
    void running()
    {
        start();
        window(Pennaro::kNeedleDownWindow, true);
        ASSERT_TRUE(isIn(Pennaro::kNeedleDown));
    }
    void softStopped()
    {
        running();
        with([](Pennaro& c) { c.stopNeedleUp(true); });
        window(Pennaro::kNeedleUpWindow, true);
        ASSERT_TRUE(isIn(Pennaro::kNeedleUp));
    }
    std::string answer(std::int32_t state) { return "answer " + std::to_string(lastRequest) + " " + std::to_string(state); }

private:
    Pennaro* m_control = nullptr;
};

TEST_F(PaintAccessoryTest, TheFirstStopLeavesInitTellingTwiceAndAnsweringOnce)
{
    Callbacks callbacks;
    with([&](Pennaro& c) { c.setStoppedCallback(&callbacks); });
    // The journal keeps the order of sending, not that of the filter: the LEDs come before the
    // answer.
    EXPECT_EQ(tap->take({"answer", "led"}), (Journal{"led 3 1", "led 4 0", "led 5 0", "answer 0 7"}));
    sensor(MSSI::eStop);
    // The fields of state are started and soft, so a soft stop reads 0 1 and a run 1 0.
    EXPECT_EQ(tap->take({"answer", "state", "led"}), (Journal{"state 0 0", "state 0 0", answer(0), "led 3 0", "led 4 0", "led 5 1"}));
    EXPECT_EQ(callbacks.seen, (Journal{"stopped", "stopped"}));
    // The control outlives this local object, so the pointer has to be taken back before the test
    // ends.
    with([&](Pennaro& c) { c.clearStoppedCallback(&callbacks); });
}

TEST_F(PaintAccessoryTest, StartChecksInOrderThenMovesDownAndTheWindowTellsStarted)
{
    stopped();
    Callbacks callbacks;
    with([&](Pennaro& c) { c.setStartedCallback(&callbacks); });
    sensor(MSSI::eStartFC, 50);
    const std::string started = answer(1);
    condition("EBY_ModuleAttached", true);
    condition("EBY_ModuleReady", true);
    EXPECT_EQ(pennaro().getStartSet(), "USC_Default");
    condition("USC_Default", true);
    // The answer and the LEDs come before the first check, and the run set is asserted before the
    // needle moves.
    EXPECT_EQ(tap->take({"answer", "led", "check", "assert", "move"}),
              (Journal{started, "led 3 0", "led 4 0", "led 5 0", "check EBY_ModuleAttached", "check EBY_ModuleReady",
                       "check USC_Default", "assert USC_Default", kDown}));
    // The move alone does not count as started; the state message and the callback wait for this
    // window.
    window(Pennaro::kNeedleDownWindow, true);
    EXPECT_EQ(tap->take({"state"}), (Journal{"state 1 0"}));
    EXPECT_EQ(callbacks.seen, (Journal{"started"}));
    // Leaving the needle-down window sends nothing and waits for it again.
    window(Pennaro::kNeedleDownWindow, false);
    EXPECT_EQ(tap->take({"move"}), Journal{});
    EXPECT_TRUE(isIn(Pennaro::kPosNeedleDown));
    // The drive's results change nothing.
    drive(0);
    // Even a failure, -1 with reason 3, leaves the control waiting, since its progress comes from
    // the windows.
    drive(-1, 3);
    EXPECT_TRUE(isIn(Pennaro::kPosNeedleDown));
    with([&](Pennaro& c) { c.clearStartedCallback(&callbacks); });
}

TEST_F(PaintAccessoryTest, SoftStopParksUpAndResumeRunsDownWithoutNewChecks)
{
    stopped();
    running();
    tap->take();
    with([](Pennaro& c) { c.stopNeedleUp(true); });
    EXPECT_EQ(tap->take({"move"}), (Journal{kSoftUp}));
    window(Pennaro::kNeedleUpWindow, true);
    EXPECT_EQ(tap->take({"state"}), (Journal{"state 0 1"}));
    // Leaving the needle-up window while parked sends the soft move again.
    window(Pennaro::kNeedleUpWindow, false);
    EXPECT_EQ(tap->take({"move"}), (Journal{kSoftUp}));
    window(Pennaro::kNeedleUpWindow, true);
    tap->take();
    with([](Pennaro& c) { c.resume(); });
    // The run set is asserted anew, but neither the module sets nor the start set is checked a
    // second time.
    EXPECT_EQ(tap->take({"check", "assert", "move"}), (Journal{"assert USC_Default", kDown}));
    EXPECT_TRUE(isIn(Pennaro::kPosNeedleDown));
}

TEST_F(PaintAccessoryTest, StopsEndInStopWithTheNeedleUp)
{
    struct Case {
        const char* name;
        std::function<void()> from;
        // from brings the control out of stop into the state to test, stop ends it, and moves
        // lists what has to be sent from then on.
        std::function<void()> stop;
        Journal moves;
    } cases[] = {
        {"stop while running", [this] { running(); }, [this] { with([](Pennaro& c) { c.stopNeedleUp(false); }); },
         {kUp, kReturnUp}},
        {"stop while parked", [this] { softStopped(); }, [this] { with([](Pennaro& c) { c.stopNeedleUp(false); }); },
         {kUp, kReturnUp}},
        {"pedal while running", [this] { running(); }, [this] { sensor(MSSI::eStop); }, {kUp}},
        {"pedal while parked", [this] { softStopped(); }, [this] { sensor(MSSI::eStop); }, {kUp}},
        {"State 8 while running", [this] { running(); }, [this] { sensor(MSSI::eStopNozero); }, {kUp}},
    };
    // Once is enough, since each case has to end in kStop, where the next one starts.
    stopped();
    for (const Case& c : cases) {
        c.from();
        tap->take();
        c.stop();
        // A stop command ends once the needle is up; the sensor's stop at once.
        if (!isIn(Pennaro::kStop)) window(Pennaro::kNeedleUpWindow, true);
        Journal seen = tap->take({"move", "answer"});
        // Leaving Moving and entering Stop both answer 0.
        EXPECT_EQ(std::erase(seen, answer(0)), 2u) << c.name;
        EXPECT_EQ(seen, c.moves) << c.name;
        EXPECT_TRUE(isIn(Pennaro::kStop)) << c.name;
    }
}

TEST_F(PaintAccessoryTest, DuringTheChecksStopsAndStartsAreDroppedAndTheNeedleUpWindowEnds)
{
    stopped();
    sensor(MSSI::eStartFC, 50);
    condition("EBY_ModuleAttached", true);
    tap->take();
    sensor(MSSI::eStop);
    with([](Pennaro& c) { c.stopNeedleUp(false); });
    // The second start gets no answer either, so the journal stays empty and the pending check
    // goes on.
    sensor(MSSI::eStartFC, 50);
    EXPECT_EQ(tap->take({"move", "answer"}), Journal{});
    EXPECT_TRUE(isIn(Pennaro::kModuleReady));
    // Entering the needle-up window gets through where the stops did not: it ends the checks with
    // the return move.
    window(Pennaro::kNeedleUpWindow, true);
    EXPECT_EQ(tap->take({"move"}), (Journal{kReturnUp}));
    EXPECT_TRUE(isIn(Pennaro::kStop));
    EXPECT_EQ(pennaro().getStartSet(), "USC_Default");
}

TEST_F(PaintAccessoryTest, ASoftStopDuringTheChecksWaitsForThePendingResult)
{
    stopped();
    for (bool ok : {true, false}) {
        sensor(MSSI::eStartFC, 50);
        condition("EBY_ModuleAttached", true);
        condition("EBY_ModuleReady", true);
        with([](Pennaro& c) { c.stopNeedleUp(true); });
        EXPECT_TRUE(isIn(Pennaro::kWaitCondSoft)) << ok;
        EXPECT_EQ(pennaro().getStartSet(), "USC_Default");
        tap->take();
        condition("USC_Default", ok);
        // A fulfilled set parks the needle softly and then waits for the window. A failed one
        // moves it up without a soft stop and is in kStop at once.
        EXPECT_EQ(tap->take({"move"}), ok ? Journal{kSoftUp} : Journal{kUp}) << ok;
        EXPECT_TRUE(isIn(ok ? Pennaro::kPosNeedleUp : Pennaro::kStop)) << ok;
        // Just the fulfilled pass still has to be stopped; the pedal's stop needs no window for
        // it.
        if (ok) sensor(MSSI::eStop);
        ASSERT_TRUE(isIn(Pennaro::kStop));
    }
}

TEST_F(PaintAccessoryTest, AFailedRunSetStopsWithTheNeedleUp)
{
    stopped();
    running();
    tap->take();
    condition("USC_Default", false);
    // The set is ignored twice before the move, and kStop is reached without waiting for the
    // needle-up window.
    EXPECT_EQ(tap->take({"move", "ignore"}), (Journal{"ignore USC_Default", "ignore USC_Default", kUp}));
    EXPECT_TRUE(isIn(Pennaro::kStop));
}

TEST_F(PaintAccessoryTest, KickbackIsAnsweredStoppedAndTheStartDisabledShowsInStop)
{
    stopped();
    sensor(MSSI::eKickback, 1);
    EXPECT_EQ(tap->take({"answer"}), (Journal{answer(0)}));
    // State 8 in stop is answered as stopped too.
    sensor(MSSI::eStopNozero);
    EXPECT_EQ(tap->take({"answer"}), (Journal{answer(0)}));
    disableStart(true);
    disableStart(false);
    EXPECT_EQ(tap->take({"led"}), (Journal{"led 3 1", "led 4 0", "led 5 0", "led 3 0", "led 4 0", "led 5 1"}));
    running();
    tap->take();
    sensor(MSSI::eKickback, 1);
    // The sensor is told 0 although the control stays in kNeedleDown and sends no move.
    EXPECT_EQ(tap->take({"answer", "move"}), (Journal{answer(0)}));
    EXPECT_TRUE(isIn(Pennaro::kNeedleDown));
}

}  // namespace
