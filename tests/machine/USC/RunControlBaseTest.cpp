// What every run control shares, shown on the sewing control: the speed model, the answers to
// the speed sensor, the key LEDs, which drive results count, the kickback, a lost control,
// the action scripts and condition results of a start set and a run set of one name.
#include "RunControlTesting.h"

#include "machine/USC/CUpperShaftControlSWC.h"

namespace {

using namespace run_control_testing;
using USC::CUpperShaftControlSWC;
using SWC = CUpperShaftControlSWC;

class SewingControlTest : public RunControlTest {
protected:
    SWC& sewing()
    {
        if (m_control == nullptr) m_control = &createAs<SWC>(0);
        return *m_control;
    }
    void with(std::function<void(SWC&)> action) { on<SWC>(sewing(), std::move(action)); }
    bool isIn(SWC::State state)
    {
        bool in = false;
        with([&](SWC& c) { in = c.isIn(state); });
        return in;
    }
    // Made, ready and stopped.
    void stopped()
    {
        sewing();
        readyAndStopped();
    }
    // From stop through the start set into speed at the demand.
    void startRunning(std::uint32_t demand = 50)
    {
        sensor(MSSI::eStartFC, demand);
        condition("USC_Default", true);
    }

private:
    SWC* m_control = nullptr;
};

TEST_F(SewingControlTest, SpeedFollowsTheDemandWithinTheLimitsAndTheMaximum)
{
    struct Case {
        std::vector<std::pair<std::int32_t, std::int32_t>> parameters;
        std::uint32_t demand;
        std::uint32_t maximum;  // given to setMaxSpeed, 0 for none
        std::uint32_t speed;
    } cases[] = {
        {{{307, 1000}}, 0, 0, 5},
        {{{307, 1000}}, 50, 0, 502},
        {{{307, 1000}}, 100, 0, 1000},
        {{{307, 1000}, {49, 800}}, 100, 0, 800},        // the smaller limit
        {{{49, 1000}, {1, 600}}, 100, 0, 600},          // SEW_MAX_SPEED caps
        {{{49, 1000}, {352, 300}}, 100, 0, 300},        // the presser foot's maximum caps
        {{{307, 1000}}, 100, 5000, 1000},               // a maximum above the limit: the limit
        {{{307, 1000}}, 100, 400, 400},
        {{{307, 3}}, 100, 0, 3},                        // a limit below MinMSSSpeed does not wrap
        {{}, 100, 0, SWC::kDefaultSpeedLimit},          // no limit parameter
    };
    stopped();
    for (const Case& c : cases) {
        PARI::CMsgPARParameterChanged::resetLastParameters();
        for (const auto& [id, value] : c.parameters) publish(id, value);
        if (c.maximum != 0) with([&](SWC& s) { s.setMaxSpeed(c.maximum); });
        startRunning(c.demand);
        EXPECT_EQ(tap->take({"move"}), (std::vector<std::string>{"move  0 1 1 " + std::to_string(c.speed)}))
            << c.demand << " " << c.maximum;
        sensor(MSSI::eStop);
        drive(0);
        with([](SWC& s) { s.setMaxSpeed(USC::CUpperShaftControl::kNoLimit); });
        tap->take();
    }
}

TEST_F(SewingControlTest, FadingBoundsTheRunningSpeedAndEndsWithStopFading)
{
    stopped();
    publish(307, 1000);
    startRunning(100);
    with([](SWC& s) { s.fadeMaxSpeed(); });
    EXPECT_EQ(tap->take({"move"}), (std::vector<std::string>{"move  0 1 1 1000", "move  0 1 0 60"}));
    with([](SWC& s) { s.stopFading(); });
    EXPECT_EQ(tap->take({"move"}), (std::vector<std::string>{"move  0 1 0 1000"}));
}

TEST_F(SewingControlTest, AnswersReadyStoppedStartedStoppedWithoutZeroAndRefused)
{
    sewing();
    // Before any request the answers carry Id 0.
    EXPECT_EQ(tap->take({"answer"}), (std::vector<std::string>{"answer 0 7"}));
    sensor(MSSI::eStop);
    const auto ids = [this] {
        std::vector<std::string> states;
        for (const std::string& a : tap->take({"answer"})) states.push_back(a.substr(a.rfind(' ') + 1));
        return states;
    };
    EXPECT_EQ(ids(), (std::vector<std::string>{"0"}));
    startRunning();
    EXPECT_EQ(ids(), (std::vector<std::string>{"1"}));
    sensor(MSSI::eStop);
    drive(0);
    EXPECT_EQ(ids(), (std::vector<std::string>{"8"}));
    // A start whose start set fails is refused.
    sensor(MSSI::eStartFC, 50);
    condition("USC_Default", false);
    EXPECT_EQ(ids(), (std::vector<std::string>{"1", "0"}));
    EXPECT_TRUE(isIn(SWC::kStop));
}

TEST_F(SewingControlTest, AnswersCarryTheNumberOfTheLastRequest)
{
    stopped();
    sensor(MSSI::eStartFC, 50);
    ASSERT_NE(lastRequest, 0);
    EXPECT_EQ(tap->take({"answer"}), (std::vector<std::string>{"answer " + std::to_string(lastRequest) + " 1"}));
}

TEST_F(SewingControlTest, KeyLedsShowBlockedReadyRunningInTheirOrder)
{
    sewing();
    // The construction and Init show the blocked pattern.
    EXPECT_EQ(tap->take({"led"}), (std::vector<std::string>{"led 3 1", "led 4 0", "led 5 0", "led 3 1", "led 4 0", "led 5 0"}));
    sensor(MSSI::eStop);
    EXPECT_EQ(tap->take({"led"}), (std::vector<std::string>{"led 3 0", "led 5 0", "led 4 1"}));
    sensor(MSSI::eStartFC, 50);
    EXPECT_EQ(tap->take({"led"}), (std::vector<std::string>{"led 3 0", "led 4 0", "led 5 0"}));
}

TEST_F(SewingControlTest, OnlyResultsOfTheLastMoveOrOfALaterStopCount)
{
    stopped();
    startRunning();
    const std::int32_t run = tap->lastMove;
    tap->take();
    struct Case {
        std::int32_t id;
        std::int32_t state;
        std::int32_t reason;
        bool stops;
    } cases[] = {
        {run - 1, 0, 0, false},  // older
        {run + 1, 0, 5, false},  // later, a soft stop
        {run + 1, 1, 0, false},  // later, a start
        {run, 1, 0, false},      // own start: the machine runs
        {run + 1, 0, 0, true},   // later stop
    };
    for (const Case& c : cases) {
        drive(c.state, c.reason, c.id);
        EXPECT_EQ(isIn(SWC::kStop), c.stops) << c.id - run << " " << c.state << " " << c.reason;
    }
    EXPECT_EQ(tap->take({"state"}), (std::vector<std::string>{"state 1 0", "state 0 0"}));
}

TEST_F(SewingControlTest, ALostControlWaitsForTheStopResult)
{
    stopped();
    startRunning();
    drive(-1, 3);
    EXPECT_TRUE(isIn(SWC::kControlLost));
    drive(0);
    EXPECT_TRUE(isIn(SWC::kStop));
}

TEST_F(SewingControlTest, KickbackMovesUpInTheWindowAndDownOnlyWhenItsSetHolds)
{
    stopped();
    struct Case {
        bool inWindow;
        std::vector<std::string> messages;
    } cases[] = {
        {true, {"move USC_NeedleStopTop 0 1 0 25"}},
        {false, {"check USC_Kickback", "assert USC_Kickback", "move USC_NeedleStopBottom 0 1 0 25"}},
    };
    for (const Case& c : cases) {
        sensor(MSSI::eKickback, 1);
        ASSERT_TRUE(isIn(SWC::kWaitPos));
        with([&](SWC& s) { s.getKickbackCheck()->receive(UMSI::CMsgUMSPositionWindowReached("USC_Kickback", c.inWindow, 1, 0)); });
        if (!c.inWindow) condition("USC_Kickback", true);
        EXPECT_EQ(tap->take({"move", "check", "assert"}), c.messages) << c.inWindow;
        sensor(MSSI::eKickback, 0);
        drive(0);
        EXPECT_TRUE(isIn(SWC::kStop)) << c.inWindow;
        tap->take();
    }
}

// A drive stop during the kickback ends it only once the sensor's last request is no longer
// kickback on (State 6, Value 1); while it is, the kickback waits out its 500 ms.
TEST_F(SewingControlTest, ADriveStopEndsTheKickbackEarlyOnlyWhenTheSensorNoLongerHoldsIt)
{
    struct Case {
        const char* name;
        std::function<void()> start;
        bool inWindow;
        bool endsEarly;
    } cases[] = {
        {"held, waiting for the window", [&] { sensor(MSSI::eKickback, 1); }, false, false},
        {"held, moving", [&] { sensor(MSSI::eKickback, 1); }, true, false},
        {"released", [&] {
             sensor(MSSI::eKickback, 1);
             sensor(MSSI::eKickback, 0);
         }, true, true},
        {"asked through the interface", [&] { with([](SWC& s) { s.startKickback(); }); }, true, true},
        {"held with another value", [&] { sensor(MSSI::eKickback, 2); }, true, true},
    };
    stopped();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        ASSERT_TRUE(isIn(SWC::kWaitPos));
        if (c.inWindow) {
            with([](SWC& s) { s.getKickbackCheck()->receive(UMSI::CMsgUMSPositionWindowReached("USC_Kickback", true, 1, 0)); });
            ASSERT_TRUE(isIn(SWC::kWaitEnd));
        }
        tap->take();
        drive(0);
        EXPECT_EQ(isIn(SWC::kStop), c.endsEarly);
        EXPECT_EQ(isIn(SWC::kKickback), !c.endsEarly);
        if (!c.endsEarly) {
            EXPECT_EQ(tap->take({"answer"}), std::vector<std::string>{});
            // Out of the window the kickback waits on; in it, the wait ends it.
            step(51);
            EXPECT_EQ(isIn(SWC::kStop), c.inWindow);
            if (!c.inWindow) {
                sensor(MSSI::eKickback, 0);
                drive(0);
            }
        }
        ASSERT_TRUE(isIn(SWC::kStop));
        tap->take();
    }
}

TEST_F(SewingControlTest, StartAndRunSetsOfOneNameAreToldApart)
{
    enum When { checking, running };
    struct Case {
        const char* startSet;
        const char* runSet;
        When when;
        const char* result;
        bool ok;
        SWC::State then;
    } cases[] = {
        {"USC_Default", "USC_Default", checking, "USC_Default", true, SWC::kSpeed},
        {"USC_Default", "USC_Default", running, "USC_Default", true, SWC::kSpeed},
        {"USC_Default", "USC_Default", running, "USC_Default", false, SWC::kPosCondFailed},
        {"A", "B", checking, "B", true, SWC::kCheckStartConditions},
        {"A", "B", checking, "A", true, SWC::kSpeed},
        {"A", "B", running, "B", false, SWC::kPosCondFailed},
        {"A", "B", running, "C", false, SWC::kSpeed},
    };
    stopped();
    for (const Case& c : cases) {
        with([&](SWC& s) {
            s.setStartConditionSet(c.startSet);
            s.setRunConditionSet(c.runSet);
        });
        sensor(MSSI::eStartFC, 50);
        if (c.when == running) condition(c.startSet, true);
        condition(c.result, c.ok);
        EXPECT_TRUE(isIn(c.then)) << c.startSet << " " << c.runSet << " " << c.when << " " << c.result << " " << c.ok;
        // Back to stop.
        sensor(MSSI::eStop);
        drive(0);
        drive(0);
        ASSERT_TRUE(isIn(SWC::kStop));
    }
}

class SewingScriptTest : public SewingControlTest {
protected:
    // A start script that fails or succeeds, then the start set is checked either way.
    void expectStartChecksAfterScript(bool fails)
    {
        shipScript("_action_startusc.xml", fails);
        stopped();
        sensor(MSSI::eStartFC, 50);
        EXPECT_TRUE(isIn(SWC::kRunScript));
        EXPECT_EQ(tap->take({"check"}), std::vector<std::string>{});
        step(10);
        EXPECT_TRUE(isIn(SWC::kCheckStartConditions));
        EXPECT_EQ(tap->take({"check"}), (std::vector<std::string>{"check USC_Default"}));
    }
};

TEST_F(SewingScriptTest, AFailedStartScriptLeadsOn) { expectStartChecksAfterScript(true); }

TEST_F(SewingScriptTest, ASuccessfulStartScriptLeadsOn) { expectStartChecksAfterScript(false); }

}  // namespace
