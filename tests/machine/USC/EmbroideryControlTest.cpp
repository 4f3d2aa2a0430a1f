// The embroidery run control: the module sets before the start set, the needle-up window of
// embroidery, the soft stop with its resume and sub-modes, and its speed limit.
#include "RunControlTesting.h"

#include "machine/USC/CUpperShaftControlEMC.h"

namespace {

using namespace run_control_testing;
using EMC = USC::CUpperShaftControlEMC;
using Journal = std::vector<std::string>;

// Sends one embroidery control sensor states, condition results and drive results, then compares
// what it sent with the journal in tap. The control is made on first use and kept for the whole
// test, so a test that loops has to bring it back to stop before the next pass.
class EmbroideryTest : public RunControlTest {
protected:
    EMC& emc()
    {
        if (m_control == nullptr) m_control = &createAs<EMC>(1);
        return *m_control;
    }
    void with(std::function<void(EMC&)> action) { on<EMC>(emc(), std::move(action)); }
    bool isIn(EMC::State state)
    {
        // The result is read right after with() returns, so the action has to be finished by then.
        bool in = false;
        with([&](EMC& c) { in = c.isIn(state); });
        return in;
    }
    void stopped()
    {
        emc();
        readyAndStopped();
    }
    // From stop through the module sets and the start set to the run.
    void startRunning(std::uint32_t demand = 100)
    {
        // The results have to come in the order the control asks for its sets: the two module
        // sets, then USC_Default. The demand scales the run speed: 100 gives 1000 rpm, 50 gives
        // 502.
        sensor(MSSI::eStartFC, demand);
        condition("EBY_ModuleAttached", true);
        condition("EBY_ModuleReady", true);
        condition("USC_Default", true);
    }
    // Running, then soft-stopped in the needle-stop window.
    void softStopped()
    {
        startRunning();
        with([](EMC& c) { c.stopNeedleUp(true); });
        // Result 0 with reason 5 is the drive's report of a soft stop and leads to kSoftstop,
        // where a plain 0 after a pedal stop leads to kStop.
        drive(0, 5);
        ASSERT_TRUE(isIn(EMC::kSoftstop));
    }
    // The fields of a move are window, soft stop, direction, rotations and speed. LED and ignore
    // entries are left out here.
    Journal moves() { return tap->take({"answer", "move", "check", "assert"}); }
    std::string answer(std::int32_t state) { return "answer " + std::to_string(lastRequest) + " " + std::to_string(state); }

private:
    EMC* m_control = nullptr;
};

TEST_F(EmbroideryTest, ReadyThenStoppedWithTheSoftStopLeds)
{
    emc();
    EXPECT_EQ(tap->take({"answer"}), (Journal{"answer 0 7"}));
    sensor(MSSI::eStop);
    EXPECT_EQ(tap->take({"answer", "led"}), (Journal{answer(0), "led 3 0", "led 4 0", "led 5 1"}));
    // In stop the start-disabled state shows on the LEDs.
    disableStart(true);
    disableStart(false);
    EXPECT_EQ(tap->take({"led"}), (Journal{"led 3 1", "led 4 0", "led 5 0", "led 3 0", "led 4 0", "led 5 1"}));
}

TEST_F(EmbroideryTest, TheModuleSetsComeFirstAndTheStartSetKeepsItsName)
{
    stopped();
    startRunning(50);
    // The sensor gets its 1 before the first check, so a set that fails later has to be answered
    // again with 0. The speed is (1000 - 5) x 50 / 100 + 5 = 502 in whole numbers.
    EXPECT_EQ(moves(), (Journal{answer(1), "check EBY_ModuleAttached", "check EBY_ModuleReady", "check USC_Default",
                                "assert USC_Default", "move  0 1 1 502"}));
    EXPECT_EQ(emc().getStartSet(), "USC_Default");
}

TEST_F(EmbroideryTest, AFailedModuleSetRefusesTheStart)
{
    for (const char* failing : {"EBY_ModuleAttached", "EBY_ModuleReady"}) {
        stopped();
        sensor(MSSI::eStartFC, 50);
        // EBY_ModuleAttached is checked first, so the second pass has to fulfil it to reach the
        // set that fails.
        if (std::string(failing) == "EBY_ModuleReady") condition("EBY_ModuleAttached", true);
        tap->take();
        condition(failing, false);
        // The ignore names the start set, though a module set failed and USC_Default was not yet
        // checked.
        EXPECT_EQ(tap->take({"answer", "ignore"}), (Journal{answer(0), "ignore USC_Default"})) << failing;
        EXPECT_TRUE(isIn(EMC::kStop)) << failing;
        EXPECT_EQ(emc().getStartSet(), "USC_Default") << failing;
    }
}

TEST_F(EmbroideryTest, APedalStopPositionsIntoTheNeedleStopWindowOfTheLastStopCommand)
{
    stopped();
    startRunning();
    sensor(MSSI::eStop);
    drive(0);
    EXPECT_EQ(tap->take({"move"}), (Journal{"move  0 1 1 1000", "move USC_NeedleStopTop 0 1 1 25"}));
    // A stop command: the run positions into the embroidery window, then the pedal does too.
    startRunning();
    // The command also changes the window of later pedal stops, from USC_NeedleStopTop to
    // EMC_NeedleStopTop. It positions at the run's 1000 rpm itself, the pedal at 25.
    with([](EMC& c) { c.stopNeedleUp(false); });
    drive(0);
    startRunning();
    sensor(MSSI::eStop);
    const Journal seen = tap->take({"move"});
    // Four moves came since the last take; the first belongs to the start of the run and is left
    // out.
    EXPECT_EQ(Journal(seen.end() - 3, seen.end()),
              (Journal{"move EMC_NeedleStopTop 0 1 1 1000", "move  0 1 1 1000", "move EMC_NeedleStopTop 0 1 1 25"}));
}

TEST_F(EmbroideryTest, SubModesWhileSoftStoppedThenResumeThroughTheScript)
{
    shipScript("_action_resumeusc.xml", false);
    stopped();
    startRunning();
    with([](EMC& c) { c.stopNeedleUp(true); });
    drive(0, 5);
    EXPECT_TRUE(isIn(EMC::kSoftstop));
    // Sub-modes come and go while soft-stopped.
    subMode(6);
    EXPECT_TRUE(isIn(EMC::kSubmode));
    subMode(0);
    EXPECT_TRUE(isIn(EMC::kSoftstop));
    tap->take();
    with([](EMC& c) { c.resume(); });
    EXPECT_TRUE(isIn(EMC::kResumeScript));
    // The start enabled (the ready LEDs), then the running LEDs and the run set asserted.
    EXPECT_EQ(tap->take({"led", "assert"}), (Journal{"led 3 0", "led 5 0", "led 4 1", "led 3 0", "led 4 0", "led 5 0",
                                                   "assert USC_Default"}));
    // The run move waits for the script to end. The demand of the first start is kept, so the
    // speed is 1000 again without a new sensor request.
    step(10);
    EXPECT_TRUE(isIn(EMC::kRun));
    EXPECT_EQ(tap->take({"move"}), (Journal{"move  0 1 1 1000"}));
}

TEST_F(EmbroideryTest, SoftStopMovesAndTheWaysOutOfIt)
{
    stopped();
    softStopped();
    EXPECT_EQ(tap->take({"move", "ignore"}).back(), "ignore USC_Default");
    // Without a resume script a resume only enables the start.
    with([](EMC& c) { c.resume(); });
    EXPECT_TRUE(isIn(EMC::kSoftstop));
    // A stop during a sub-mode waits for the sub-mode to end, then stops in the same window.
    subMode(6);
    sensor(MSSI::eStop);
    EXPECT_TRUE(isIn(EMC::kStoppedInSubmode));
    EXPECT_EQ(tap->take({"move"}), Journal{});
    subMode(0);
    // The move held back during the sub-mode goes out now, with rotations 0 where a pedal stop
    // from the run has 1. The drive's result then leads to kStop.
    EXPECT_EQ(tap->take({"move"}), (Journal{"move EMC_NeedleStopTop 0 1 0 25"}));
    drive(0);
    EXPECT_TRUE(isIn(EMC::kStop));
}

// Leaving a sub-mode is traced whether it returns to the soft stop or a stop request ends it.
TEST_F(EmbroideryTest, ASubModeIsTracedOnTheWayInAndOnEveryWayOut)
{
    std::size_t seen = 0;
    // texts() returns the earlier lines again as well, so seen remembers how many were read: with
    // 5 read and 7 there, fresh holds the last two.
    const auto traced = [&] {
        const Journal all = lines.texts("USC");
        const Journal fresh(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
        seen = all.size();
        return fresh;
    };
    stopped();
    softStopped();
    traced();
    subMode(6);
    subMode(0);
    EXPECT_EQ(traced(), (Journal{"Enter submode", "Leave submode"}));
    subMode(6);
    sensor(MSSI::eStop);
    // The leaving is traced as soon as the stop arrives, while the sub-mode itself goes on; its
    // end then adds just resumeToStop.
    EXPECT_EQ(traced(), (Journal{"Enter submode", "Leave submode"}));
    ASSERT_TRUE(isIn(EMC::kStoppedInSubmode));
    subMode(0);
    EXPECT_EQ(traced(), (Journal{"resumeToStop"}));
}

TEST_F(EmbroideryTest, TheSoftStopMoveStopsSoftlyInTheWindow)
{
    stopped();
    startRunning();
    tap->take();
    with([](EMC& c) { c.stopNeedleUp(true); });
    // The true given to stopNeedleUp becomes the soft-stop field 1. With false a running shaft
    // gets 0, one rotation and the run speed.
    EXPECT_EQ(tap->take({"move"}), (Journal{"move EMC_NeedleStopTop 1 1 0 25"}));
}

TEST_F(EmbroideryTest, AStopWhileTheResumeScriptRunsWaitsForItThenStopsTwice)
{
    shipScript("_action_resumeusc.xml", true);
    stopped();
    softStopped();
    with([](EMC& c) { c.resume(); });
    ASSERT_TRUE(isIn(EMC::kResumeScript));
    tap->take();
    with([](EMC& c) { c.stopNeedleUp(false); });
    EXPECT_TRUE(isIn(EMC::kWaitStopScript));
    EXPECT_EQ(tap->take({"move"}), Journal{});
    // The script ends in this step, and the waiting stop goes out as two equal moves.
    step(10);
    EXPECT_EQ(tap->take({"move"}), (Journal{"move EMC_NeedleStopTop 0 1 0 25", "move EMC_NeedleStopTop 0 1 0 25"}));
    EXPECT_TRUE(isIn(EMC::kScriptStopped));
}

TEST_F(EmbroideryTest, ASoftStopDuringTheStartCheckWaitsForItsResult)
{
    for (bool ok : {true, false}) {
        stopped();
        sensor(MSSI::eStartFC, 50);
        condition("EBY_ModuleAttached", true);
        condition("EBY_ModuleReady", true);
        with([](EMC& c) { c.stopNeedleUp(true); });
        EXPECT_TRUE(isIn(EMC::kWaitCondSoft));
        tap->take();
        condition("USC_Default", ok);
        // A fulfilled set gives the soft move with no run move before it; a failed one gives the 0
        // for the start and no move.
        EXPECT_EQ(tap->take({"move", "answer"}), ok ? Journal{"move EMC_NeedleStopTop 1 1 0 25"} : Journal{answer(0)}) << ok;
        EXPECT_TRUE(isIn(ok ? EMC::kPosSoft : EMC::kStop)) << ok;
        // The first pass ends while positioning softly, the second in stop; the stop and the
        // drive's result bring both to kStop for the next round.
        sensor(MSSI::eStop);
        drive(0);
        ASSERT_TRUE(isIn(EMC::kStop));
    }
}

TEST_F(EmbroideryTest, ASoftStopWhileTheStartScriptRunsAbortsItAndStops)
{
    shipScript("_action_startusc.xml", false);
    stopped();
    sensor(MSSI::eStartFC, 50);
    condition("EBY_ModuleAttached", true);
    condition("EBY_ModuleReady", true);
    // The start script runs between the module sets and the start set, so after the abort
    // USC_Default stays unchecked and the journal below holds no check.
    ASSERT_TRUE(isIn(EMC::kRunScript));
    tap->take();
    with([](EMC& c) { c.stopNeedleUp(true); });
    // The aborted script fails before its 50 ms are over.
    EXPECT_TRUE(isIn(EMC::kStop));
    EXPECT_EQ(tap->take({"answer", "move", "check"}), (Journal{answer(0)}));
}

TEST_F(EmbroideryTest, KickbackAndStopWithoutZeroAreAnsweredWithStopped)
{
    stopped();
    for (std::int32_t state : {MSSI::eKickback, MSSI::eStopNozero}) {
        sensor(state, 1);
        EXPECT_EQ(tap->take({"answer", "move"}), (Journal{answer(0)})) << state;
        EXPECT_TRUE(isIn(EMC::kStop));
    }
    // While running, State 8 stops like the pedal.
    startRunning();
    tap->take();
    sensor(MSSI::eStopNozero);
    EXPECT_EQ(tap->take({"move"}), (Journal{"move USC_NeedleStopTop 0 1 1 25"}));
    // A kickback while running changes nothing but the answer.
    sensor(MSSI::eKickback, 1);
    EXPECT_TRUE(isIn(EMC::kPosMSS));
}

TEST_F(EmbroideryTest, SpeedLimitIsTheSmallestOfItsParametersOrTheDefault)
{
    struct Case {
        std::vector<std::pair<std::int32_t, std::int32_t>> parameters;
        std::uint32_t limit;
    } cases[] = {
        {{}, USC::CUpperShaftControl::kDefaultSpeedLimit},
        {{{308, 700}}, 700},
        {{{308, 700}, {49, 600}}, 600},
        {{{308, 700}, {49, 600}, {352, 650}}, 600},
        {{{352, 400}, {307, 100}}, 400},  // SEW_SPEED_LIMIT does not bound embroidery
    };
    emc();
    for (const Case& c : cases) {
        // Forgets the values of the case before, so that each limit comes from its own list.
        PARI::CMsgPARParameterChanged::resetLastParameters();
        for (const auto& [id, value] : c.parameters) publish(id, value);
        std::uint32_t limit = 0;
        with([&](EMC& s) { limit = s.getSpeedLimit(); });
        // With 308, 49 and 352 at 700, 600 and 650 the limit is 600; in the last case 307 at 100
        // is passed over and 352 gives 400.
        EXPECT_EQ(limit, c.limit) << c.parameters.size();
    }
}

}  // namespace
