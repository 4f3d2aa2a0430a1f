// The drive's script commands against a stand-in drive: moves and their results, the speed
// slider, drive states, window speed limits, and the start-control commands with their
// clean-up on failure and time-out.
#include "DriveCommandTesting.h"
#include "interfaces/UMSI/DriveCommands.h"
#include "interfaces/UMSI/TraceChannel.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace drive_testing;

namespace {

// The tests of moves set the drive's answers before they start a script, because the drive replies
// from inside its receive while begin() is still settling. finish() then ticks where a wait or a
// time limit has to run. The journal is compared as a whole, so an extra or a missing move fails
// the test as well.
class DriveCommandsTest : public DriveCommandTest {};

std::string move(const std::string& type, const std::string& window, std::uint32_t speed, std::int32_t timeoutMs)
{
    return element(type, attribute("WindowName", text(window)) + attribute("SoftStop", "0") + attribute("Direction", "1") +
                             attribute("Rotations", "0") + attribute("Speed", std::to_string(speed)) +
                             attribute("TimeoutMs", std::to_string(timeoutMs)));
}

// The result is the State the last move has to reach, and the limit is the check's own, apart from
// the limit of the move before it.
std::string checkResult(std::int32_t result, std::int32_t timeoutMs)
{
    return element("CCmdUMSCheckResult", attribute("Result", std::to_string(result)) + attribute("TimeoutMs", std::to_string(timeoutMs)));
}

}  // namespace

TEST_F(DriveCommandsTest, AMoveEndsOnItsOwnFinalResult)
{
    // The drive sends all answers in one go: 1 for started, 0 for reached, -1 for given up. A list
    // without 0 or -1 therefore leaves nothing but the limit to end the command.
    const struct {
        const char* what;
        std::vector<std::int32_t> answers;
        bool foreignFirst;
        std::int32_t timeoutMs;
        const char* outcome;
    } cases[] = {
        {"started, then reached", {1, 0}, false, 200, "S"},
        {"another move's result is not its own", {1, 0}, true, 200, "S"},
        {"started, then given up", {1, -1}, false, 200, "F"},
        {"no final result within the limit", {1}, false, 50, "F"},
        {"no final result, TimeoutMs 0: 10 ms", {1}, false, 0, "F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With foreignFirst the drive sends a 0 under the move's Id plus 1000 before the real
        // answers; the command has to pass over it and take the results under its own Id.
        onDrive([&] { drive->answerMovesWith(c.answers, c.foreignFirst); });
        RecordingClient client;
        begin(script({move("CCmdUMSMoveToWindow", "USC_NeedleStopTop", 500, c.timeoutMs)}), client);
        const int ticks = finish(client);
        EXPECT_EQ(client.heard(), c.outcome);
        EXPECT_EQ(heard.take(), std::vector<std::string>{"move USC_NeedleStopTop 500"});
        if (c.timeoutMs == 0) {
            // A limit of 0 neither waits forever nor ends unseen: it is over within two ticks.
            EXPECT_LE(ticks, 2);
            EXPECT_TRUE(traced("failed:     CCmdUMSMoveToWindow  WindowName=\"USC_NeedleStopTop\"") &&
                        traced("Speed=500   TimeoutMs=10 "))
                << "the attribute keeps 10";
        }
    }
}

TEST_F(DriveCommandsTest, TheStartOfAMoveEndsOnceTheDriveHasStartedIt)
{
    const struct {
        std::vector<std::int32_t> answers;
        const char* outcome;
    } cases[] = {
        {{1}, "S"},   // started: the move goes on without the command
        {{0}, "S"},   // over already
        {{-1}, "F"},  // given up
        {{2}, "F"},   // no state of a start: the limit runs out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers.front());
        onDrive([&] { drive->answerMovesWith(c.answers); });
        RecordingClient client;
        begin(script({move("CCmdUMSStartMoveToWindow", "W", 300, 50)}), client);
        // State 2 neither ends nor fails the start, so the ticks have to use up the 50 ms before
        // the client hears the F.
        finish(client);
        EXPECT_EQ(client.heard(), c.outcome);
        EXPECT_EQ(heard.take(), std::vector<std::string>{"move W 300"});
    }
}

TEST_F(DriveCommandsTest, TheSliderGivesTheSpeedAndTheCheckWaitsForTheMovesEnd)
{
    // Parameter 156 is the slider in percent. It is announced before the scripts because the
    // command works from the last value. At 50, a speed of 900 becomes 100 + 800 * 50 / 100 = 500,
    // and 60 becomes 100 - 40 * 50 / 100 = 80.
    announce(156, 50);
    const struct {
        std::uint32_t speed;
        std::int32_t finalState;
        // The two blanks enclose an empty window name: the slider move reaches the drive without
        // QEL_SSU_SLIDER_POS.
        const char* sent;
        const char* outcome;
    } cases[] = {
        {900, 0, "move  500", "S"},
        {60, 0, "move  80", "S"},
        {900, -1, "move  500", "F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        // The lone 1 ends the start command and leaves the final result to be sent by hand below,
        // so the check can be seen waiting.
        onDrive([&] { drive->answerMovesWith({1}); });
        RecordingClient client;
        begin(script({move("CCmdUMSStartMoveToWindow", "QEL_SSU_SLIDER_POS", c.speed, 100), checkResult(0, 500)}), client);
        EXPECT_EQ(heard.take(), std::vector<std::string>{c.sent});
        EXPECT_EQ(client.heard(), "") << "started; the check waits for the end";
        // The result must carry the Id of the move just sent; lastMove() has it from the drive's
        // receive.
        fromDrive([&](DriveDouble& d) { d.result(d.lastMove(), 1); });
        EXPECT_EQ(client.heard(), "") << "a second State 1 is no end";
        fromDrive([&](DriveDouble& d) { d.result(d.lastMove(), c.finalState); });
        EXPECT_EQ(client.heard(), c.outcome);
    }
    {
        SCOPED_TRACE("the check of a state already there");
        onDrive([&] { drive->answerMovesWith({1, 0}); });
        RecordingClient client;
        // The drive's two answers come one after the other from its thread: the check looks
        // once both are there.
        begin(script({move("CCmdUMSStartMoveToWindow", "W", 300, 100), element("CCmdWait", "<TimeoutMs>10</TimeoutMs>"),
                      checkResult(0, 0)}),
              client);
        // The wait inside the script needs ticks, unlike the cases above, which go on with the
        // drive's results alone.
        finish(client);
        EXPECT_EQ(client.heard(), "S");
        EXPECT_EQ(heard.take(), std::vector<std::string>{"move W 300"});
    }
    {
        SCOPED_TRACE("without a slider value the slider move fails");
        // This drops the value announced at the top of the test, so slider moves that need it have
        // to come before this block.
        PARI::CMsgPARParameterChanged::resetLastParameters();
        RecordingClient client;
        begin(script({move("CCmdUMSStartMoveToWindow", "QEL_SSU_SLIDER_POS", 900, 100)}), client);
        EXPECT_EQ(client.heard(), "F");
        EXPECT_TRUE(heard.take().empty());
    }
}

TEST_F(DriveCommandsTest, TheSliderFormula)
{
    using UMSI::CCmdUMSStartMoveToWindow;
    // The expected values fit 100 + (speed - 100) * slider / 100: slider 0 gives 100 whatever the
    // speed, and slider 100 gives the speed itself.
    EXPECT_EQ(CCmdUMSStartMoveToWindow::sliderSpeed(900, 0), 100u);
    EXPECT_EQ(CCmdUMSStartMoveToWindow::sliderSpeed(900, 100), 900u);
    EXPECT_EQ(CCmdUMSStartMoveToWindow::sliderSpeed(900, 50), 500u);
    // Below 100 the difference is negative, and an unsigned subtraction would wrap instead of
    // giving -40.
    EXPECT_EQ(CCmdUMSStartMoveToWindow::sliderSpeed(60, 50), 80u);
    // 1 * 33 / 100 is 0 in whole numbers, which leaves the 100.
    EXPECT_EQ(CCmdUMSStartMoveToWindow::sliderSpeed(101, 33), 100u) << "truncating";
}

TEST_F(DriveCommandsTest, TheDriveStateCheck)
{
    const std::string standing = element("CCmdUMSCheckDriveState", attribute("TimeoutMs", "0") + attribute("State", "0"));
    RecordingClient atOnce;
    // run() returns the ticks it took; 0 means the check was answered without any waiting. SetUp
    // has reset the last drive state, so the result does not hang on an earlier test.
    EXPECT_EQ(run(script({standing}), atOnce), 0);
    EXPECT_EQ(atOnce.heard(), "S") << "0 before any state";

    RecordingClient waiting;
    begin(script({element("CCmdUMSCheckDriveState", attribute("TimeoutMs", "500") + attribute("State", "1"))}), waiting);
    // State 0 arrives but is not the one asked for, so the check goes on. Neither begin() nor
    // fromDrive() calls tick(), so the 500 ms are not stepped through here.
    fromDrive([](DriveDouble& d) { d.driveState(0); });
    EXPECT_EQ(waiting.heard(), "");
    fromDrive([](DriveDouble& d) { d.driveState(1); });
    EXPECT_EQ(waiting.heard(), "S");
}

TEST_F(DriveCommandsTest, TheSpeedLimitOfAWindow)
{
    // MaxSpeed is handed over as text because it may be a number or the name of a script variable;
    // the blocks below use both.
    const auto limit = [](const std::string& maxSpeed, bool permanent) {
        return element("CCmdUMSPositionSetMaxSpeed", attribute("WindowName", text("ASL_NeedlePositionUp")) +
                                                         attribute("MaxSpeed", text(maxSpeed)) + attribute("UseBrake", "1") +
                                                         attribute("Permanent", permanent ? "1" : "0"));
    };
    {
        RecordingClient client;
        // The fraction is cut off, 350.7 to 350. The journal already holds the closing "-" line
        // before terminate() is called below, so the end of the script is enough to stop the
        // watching.
        CMDI::CCmdExecuter* executer = runKept(script({limit("350.7", false)}), client);
        settleAll();
        EXPECT_EQ(client.heard(), "S");
        // Watched from the run until the script's end terminates the command.
        EXPECT_EQ(window_testing::about(heard.take(), "ASL_"),
                  (std::vector<std::string>{"+ASL_NeedlePositionUp", "max ASL_NeedlePositionUp 350 1", "-ASL_NeedlePositionUp"}));
        onScriptThread([&] { executer->terminate(); });
        settleAll();
    }
    {
        RecordingClient client;
        // Here MaxSpeed names the variable "limit", which the script sets to 120 first. Permanent
        // merely adds a trace: the command still succeeds and the limit still goes out.
        run(script({set("limit", 120), limit("limit", true)}), client);
        settleAll();
        EXPECT_EQ(client.heard(), "S");
        EXPECT_TRUE(traced("CCmdUMSPositionSetMaxSpeed: Permanent not Supported in this Version"));
        const std::vector<std::string> sent = heard.take();
        EXPECT_NE(std::find(sent.begin(), sent.end(), "max ASL_NeedlePositionUp 120 1"), sent.end());
    }
    // An undefined name and a negative number both have to fail before a limit is sent; the count
    // looks for journal lines that begin with "max".
    for (const char* bad : {"abc", "-5"}) {
        SCOPED_TRACE(bad);
        RecordingClient client;
        run(script({limit(bad, false)}), client);
        settleAll();
        EXPECT_EQ(client.heard(), "F");
        const std::vector<std::string> sent = heard.take();
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& s) { return s.rfind("max", 0) == 0; }), 0);
    }
    EXPECT_TRUE(traced("CCmdUMSPositionSetMaxSpeed: MaxSpeed-Variable: abc not defined!"));
}

namespace {

// Journals the parameter changes it gets: "<id>=<value>".
class ParameterOwner : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver {
public:
    explicit ParameterOwner(Journal* journal) : m_journal(journal)
    {
        // Changes to other Ids are not journaled: 265 is the offset, 266 the factor and 290 the
        // 55rpm value.
        for (std::int32_t id : {265, 266, 290}) subscribe(id, true);
    }
    void receive(const PARI::CMsgPARChangeParameter& m) override
    {
        m_journal->add(std::to_string(m.getParameterId()) + "=" +
                       std::to_string(m.getParameter()->getValue(PARI::CParameter::Temp, true)->getLong()));
    }

private:
    Journal* m_journal;
};

class CalibrationCommandsTest : public DriveCommandTest {
protected:
    void SetUp() override
    {
        // The base goes first because onDrive() needs the driveRunner it makes; TearDown runs the
        // other way round and deletes the owner while that thread can still be used.
        DriveCommandTest::SetUp();
        onDrive([&] { owner = new ParameterOwner(&changes); });
    }
    void TearDown() override
    {
        onDrive([&] { delete owner; });
        DriveCommandTest::TearDown();
    }
    std::string calculate(const std::string& first, const std::string& second)
    {
        // The two names are prefixes: the command reads <name>_realspeed and <name>_dac, which the
        // script must have set.
        return element("CCmdUMSCalibrationCalculate", attribute("Name1", text(first)) + attribute("Name2", text(second)));
    }

    ParameterOwner* owner = nullptr;
    Journal changes;
};

}  // namespace

TEST_F(CalibrationCommandsTest, TwoPointsGiveFactorAndOffset)
{
    // Parameter 267 is the divisor. The factor is (7000 - 2000) * 1000 / (800 - 300) = 10000. With
    // the line anchored at speed 100, the offset is 2000 * 1000 - (300 - 100) * 10000 = 0.
    announce(267, 1000);
    // The trace lines are read by index below, so those of the set-up must be gone first.
    lines.clear();
    UMSI::traceChannel().setLevel(TCSI::Level::Info);
    // Swapping the points turns the sign of both differences, so the factor and the offset stay
    // the same.
    for (const auto& [first, second] : {std::pair{"p1", "p2"}, std::pair{"p2", "p1"}}) {
        SCOPED_TRACE(first);
        RecordingClient client;
        run(script({set("p1_realspeed", 300), set("p1_dac", 2000), set("p2_realspeed", 800), set("p2_dac", 7000),
                     calculate(first, second)}),
            client);
        settleAll();
        EXPECT_EQ(client.heard(), "S");
        EXPECT_EQ(changes.take(), (std::vector<std::string>{"266=10000", "265=0"}));
    }
    EXPECT_EQ(lines.texts("UMSI")[0], "Calibrationdata: realSpeed1: 300 realSpeed2: 800");
    EXPECT_EQ(lines.texts("UMSI")[1], "                 factor: 10000 offset: 0");
    UMSI::traceChannel().resetLevel();
    // Equal speeds would make the divisor of the slope 0, equal motor values would make the factor
    // 0, and p3 has no variables at all. None of them may reach the parameters.
    const struct {
        const char* what;
        std::string script;
    } failing[] = {
        {"equal measured speeds",
         script({set("p1_realspeed", 300), set("p1_dac", 2000), set("p2_realspeed", 300), set("p2_dac", 7000), calculate("p1", "p2")})},
        {"equal motor values",
         script({set("p1_realspeed", 300), set("p1_dac", 2000), set("p2_realspeed", 800), set("p2_dac", 2000), calculate("p1", "p2")})},
        {"a point not recorded", script({set("p1_realspeed", 300), set("p1_dac", 2000), calculate("p1", "p3")})},
    };
    for (const auto& f : failing) {
        SCOPED_TRACE(f.what);
        RecordingClient client;
        run(f.script, client);
        settleAll();
        EXPECT_EQ(client.heard(), "F");
        EXPECT_TRUE(changes.take().empty()) << "nothing changed";
    }
}

TEST_F(CalibrationCommandsTest, APointRecordsTheLinesMotorValueAndTheMeasuredSpeed)
{
    // Parameter 158 is the measured speed, stored as it is; 265, 266 and 267 are offset, factor
    // and divisor of the line that gives the motor value.
    announce(158, 123);
    announce(265, 5000);
    announce(266, 7);
    announce(267, 1000);
    const auto getSpeed = [](std::int32_t ref) {
        return element("CCmdUMSCalibrationGetSpeed", attribute("Name", text("pt")) + attribute("RefSpeed", std::to_string(ref)));
    };
    RecordingClient client;
    CMDI::CCmdExecuter* executer = runKept(script({getSpeed(100)}), client);
    EXPECT_EQ(client.heard(), "S");
    EXPECT_EQ(variable(executer, "pt_refspeed"), 100.0);
    EXPECT_EQ(variable(executer, "pt_realspeed"), 123.0);
    EXPECT_EQ(variable(executer, "pt_dac"), 5.0) << "offset / divisor at the anchor";
    onScriptThread([&] { executer->terminate(); });
    settleAll();

    RecordingClient below;
    // The distance from the anchor is -800 - 100 = -900, so the value is -1300 / 1000; rounding
    // down would give -2 instead of -1.
    executer = runKept(script({getSpeed(-800)}), below);
    EXPECT_EQ(variable(executer, "pt_dac"), -1.0) << "(-900 * 7 + 5000) / 1000 truncates toward zero";
    onScriptThread([&] { executer->terminate(); });
    settleAll();

    announce(267, 0);
    RecordingClient zero;
    run(script({getSpeed(300)}), zero);
    EXPECT_EQ(zero.heard(), "F") << "a divisor of 0 from the data";
}

TEST_F(CalibrationCommandsTest, The55rpmValueIsStepped)
{
    // The command steps from the last announced value: 40 - 3 = 37.
    announce(290, 40);
    RecordingClient client;
    run(script({element("CCmdUMSCalibration55rpm", attribute("Increment", "-3"))}), client);
    settleAll();
    EXPECT_EQ(client.heard(), "S");
    EXPECT_EQ(changes.take(), std::vector<std::string>{"290=37"});
}
