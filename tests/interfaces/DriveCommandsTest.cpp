// The drive's script commands against a stand-in drive: moves and their results, the speed
// slider, drive states, window speed limits, and the start-control commands with their
// clean-up on failure and time-out.
#include "DriveCommandTesting.h"
#include "interfaces/UMSI/DriveCommands.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace drive_testing;

namespace {

class DriveCommandsTest : public DriveCommandTest {};

std::string move(const std::string& type, const std::string& window, std::uint32_t speed, std::int32_t timeoutMs)
{
    return element(type, attribute("WindowName", text(window)) + attribute("SoftStop", "0") + attribute("Direction", "1") +
                             attribute("Rotations", "0") + attribute("Speed", std::to_string(speed)) +
                             attribute("TimeoutMs", std::to_string(timeoutMs)));
}

std::string checkResult(std::int32_t result, std::int32_t timeoutMs)
{
    return element("CCmdUMSCheckResult", attribute("Result", std::to_string(result)) + attribute("TimeoutMs", std::to_string(timeoutMs)));
}

}  // namespace

TEST_F(DriveCommandsTest, AMoveEndsOnItsOwnFinalResult)
{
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
        onDrive([&] { drive->answerMovesWith(c.answers, c.foreignFirst); });
        RecordingClient client;
        begin(script({move("CCmdUMSMoveToWindow", "USC_NeedleStopTop", 500, c.timeoutMs)}), client);
        const int ticks = finish(client);
        EXPECT_EQ(client.heard(), c.outcome);
        EXPECT_EQ(heard.take(), std::vector<std::string>{"move USC_NeedleStopTop 500"});
        if (c.timeoutMs == 0) {
            EXPECT_LE(ticks, 2);
            EXPECT_TRUE(traced("failed:     CCmdUMSMoveToWindow  WindowName=\"USC_NeedleStopTop\"") &&
                        traced("Speed=500   TimeoutMs=10 "))
                << "the attribute keeps 10";
        }
    }
}

TEST_F(DriveCommandsTest, TheSliderGivesTheSpeedAndTheCheckWaitsForTheMovesEnd)
{
    announce(156, 50);
    const struct {
        std::uint32_t speed;
        std::int32_t finalState;
        const char* sent;
        const char* outcome;
    } cases[] = {
        {900, 0, "move  500", "S"},
        {60, 0, "move  80", "S"},
        {900, -1, "move  500", "F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        onDrive([&] { drive->answerMovesWith({1}); });
        RecordingClient client;
        begin(script({move("CCmdUMSStartMoveToWindow", "QEL_SSU_SLIDER_POS", c.speed, 100), checkResult(0, 500)}), client);
        EXPECT_EQ(heard.take(), std::vector<std::string>{c.sent});
        EXPECT_EQ(client.heard(), "") << "started; the check waits for the end";
        fromDrive([&](DriveDouble& d) { d.result(d.lastMove(), 1); });
        EXPECT_EQ(client.heard(), "") << "a second State 1 is no end";
        fromDrive([&](DriveDouble& d) { d.result(d.lastMove(), c.finalState); });
        EXPECT_EQ(client.heard(), c.outcome);
    }
    {
        SCOPED_TRACE("the check of a state already there");
        onDrive([&] { drive->answerMovesWith({1, 0}); });
        RecordingClient client;
        begin(script({move("CCmdUMSStartMoveToWindow", "W", 300, 100), checkResult(0, 0)}), client);
        EXPECT_EQ(client.heard(), "S");
        EXPECT_EQ(heard.take(), std::vector<std::string>{"move W 300"});
    }
    {
        SCOPED_TRACE("without a slider value the slider move fails");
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
    EXPECT_EQ(CCmdUMSStartMoveToWindow::sliderSpeed(900, 0), 100u);
    EXPECT_EQ(CCmdUMSStartMoveToWindow::sliderSpeed(900, 100), 900u);
    EXPECT_EQ(CCmdUMSStartMoveToWindow::sliderSpeed(900, 50), 500u);
    EXPECT_EQ(CCmdUMSStartMoveToWindow::sliderSpeed(60, 50), 80u);
    EXPECT_EQ(CCmdUMSStartMoveToWindow::sliderSpeed(101, 33), 100u) << "truncating";
}

TEST_F(DriveCommandsTest, TheDriveStateCheck)
{
    const std::string standing = element("CCmdUMSCheckDriveState", attribute("TimeoutMs", "0") + attribute("State", "0"));
    RecordingClient atOnce;
    EXPECT_EQ(run(script({standing}), atOnce), 0);
    EXPECT_EQ(atOnce.heard(), "S") << "0 before any state";

    RecordingClient waiting;
    begin(script({element("CCmdUMSCheckDriveState", attribute("TimeoutMs", "500") + attribute("State", "1"))}), waiting);
    fromDrive([](DriveDouble& d) { d.driveState(0); });
    EXPECT_EQ(waiting.heard(), "");
    fromDrive([](DriveDouble& d) { d.driveState(1); });
    EXPECT_EQ(waiting.heard(), "S");
}

TEST_F(DriveCommandsTest, TheSpeedLimitOfAWindow)
{
    const auto limit = [](const std::string& maxSpeed, bool permanent) {
        return element("CCmdUMSPositionSetMaxSpeed", attribute("WindowName", text("ASL_NeedlePositionUp")) +
                                                         attribute("MaxSpeed", text(maxSpeed)) + attribute("UseBrake", "1") +
                                                         attribute("Permanent", permanent ? "1" : "0"));
    };
    {
        RecordingClient client;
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
        run(script({set("limit", 120), limit("limit", true)}), client);
        settleAll();
        EXPECT_EQ(client.heard(), "S");
        EXPECT_TRUE(traced("CCmdUMSPositionSetMaxSpeed: Permanent not Supported in this Version"));
        const std::vector<std::string> sent = heard.take();
        EXPECT_NE(std::find(sent.begin(), sent.end(), "max ASL_NeedlePositionUp 120 1"), sent.end());
    }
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
