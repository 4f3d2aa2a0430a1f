// The window commands against a stand-in drive: waiting for an edge, writing a window's state
// into a variable (once, permanently, or only in the listed system modes), and waiting on the
// windows of the session's window context.
#include "DriveCommandTesting.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "interfaces/MACI/CMsgMACSystemModeChanged.h"

using namespace drive_testing;

namespace {

// Adds a sender of system mode changes to the drive fixture. The sender is made and deleted on the
// drive's thread, so both steps have to lie between the base class's SetUp and TearDown.
class WindowCommandsTest : public DriveCommandTest {
protected:
    void SetUp() override
    {
        DriveCommandTest::SetUp();
        onDrive([&] { modes = new MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender; });
    }
    void TearDown() override
    {
        onDrive([&] { delete modes; });
        DriveCommandTest::TearDown();
    }
    void edge(const std::string& window, bool in, std::int32_t direction = 1)
    {
        fromDrive([&](DriveDouble& d) { d.edge(window, in, direction); });
    }
    void enterMode(std::int32_t runMode, std::int32_t subMode)
    {
        onDrive([&] { modes->send(runMode, subMode); });
        // Lets the commands react to the new mode before the test goes on, since their
        // registrations are checked straight afterwards.
        settleAll();
    }

    MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender* modes = nullptr;
};

std::string reached(const std::string& window, bool in, std::int32_t direction, std::int32_t timeoutMs)
{
    return element("CCmdUMSPositionWindowReached", attribute("WindowName", text(window)) + attribute("InWindow", in ? "1" : "0") +
                                                       attribute("Direction", std::to_string(direction)) +
                                                       attribute("TimeoutMs", std::to_string(timeoutMs)));
}

std::string contextRegister(const std::string& window, bool add)
{
    return element("CCmdUMSContextWindowRegister", attribute("WindowName", text(window)) + attribute("Register", add ? "1" : "0"));
}

std::string contextReached(bool in, std::int32_t timeoutMs)
{
    return element("CCmdUMSContextWindowReached", attribute("InWindow", in ? "1" : "0") + attribute("TimeoutMs", std::to_string(timeoutMs)));
}

}  // namespace

TEST_F(WindowCommandsTest, AnEdgeEndsTheWaitWhenFlagAndDirectionMatch)
{
    const struct {
        const char* what;
        std::int32_t direction;
        std::int32_t timeoutMs;
        std::vector<std::int32_t> edges;  // directions of entries
        // What the client hears: S for success, F for failure. An empty text means that the edges
        // decide nothing and the time limit has to.
        const char* outcome;
    } cases[] = {
        {"Direction 0 takes a forward entry", 0, 500, {1}, "S"},
        {"Direction 0 takes a backward entry", 0, 500, {-1}, "S"},
        {"Direction 1 waits past a backward entry", 1, 500, {-1, 1}, "S"},
        {"Direction 1 with TimeoutMs 0: the first edge decides", 1, 0, {-1, 1}, "F"},
        {"no matching edge within the limit", 1, 50, {-1}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingClient client;
        begin(script({reached("PW_W", true, c.direction, c.timeoutMs)}), client);
        // Starting the command registers the window exactly once. Taking the journal also empties
        // it, so the check at the end of the round sees later entries only.
        EXPECT_EQ(heard.take(), std::vector<std::string>{"+PW_W"});
        for (std::int32_t direction : c.edges) {
            // Each entry is preceded by a leaving edge, and sending stops as soon as the client
            // has an outcome. With Direction 1 and TimeoutMs 0 the first edge is a backward leave,
            // which already fails the command, so the forward entry later in the list cannot turn
            // it into a success.
            if (!client.heard().empty()) break;
            edge("PW_W", false, direction);
            if (!client.heard().empty()) break;
            edge("PW_W", true, direction);
        }
        // The backward entry does not match Direction 1, so nothing is heard until the 50 ms limit
        // has run out, and then F.
        if (*c.outcome == 0) {
            EXPECT_EQ(client.heard(), "");
            finish(client);
            EXPECT_EQ(client.heard(), "F");
        } else {
            EXPECT_EQ(client.heard(), c.outcome);
        }
        settleAll();
        // Left at its end; the receiver's destruction with the script announces the idle window again.
        const std::vector<std::string> left = window_testing::about(heard.take(), "PW_W");
        // The leave may be announced more than once, so the check asks for at least one entry and
        // no new registration instead of an exact list.
        EXPECT_FALSE(left.empty());
        EXPECT_EQ(std::count(left.begin(), left.end(), "+PW_W"), 0);
    }
}

TEST_F(WindowCommandsTest, WithTimeoutZeroTheReplayOfAKnownWindowDecides)
{
    RecordingClient watcher;
    // This script is kept running so that RP_W has a receiver throughout. A window's last state is
    // replayed to a newcomer only while somebody else is registered; a window that was idle gives
    // no replay.
    CMDI::CCmdExecuter* other = runKept(script({contextRegister("RP_W", true), contextReached(true, -1)}), watcher);
        settleAll();
    edge("RP_W", true);
    EXPECT_EQ(watcher.heard(), "S");
    // No edge is sent in this loop. The replay says "in", and with TimeoutMs 0 that one report
    // decides: S for the command waiting for "in", F for the one waiting for "out".
    for (const bool in : {true, false}) {
        SCOPED_TRACE(in);
        RecordingClient client;
        begin(script({reached("RP_W", in, 0, 0)}), client);
        EXPECT_EQ(client.heard(), in ? "S" : "F") << "the window's last state is in";
    }
    onScriptThread([&] { other->terminate(); });
    settleAll();
}

TEST_F(WindowCommandsTest, TheStateToVariableOnceOrPermanently)
{
    for (const bool permanently : {false, true}) {
        SCOPED_TRACE(permanently);
        RecordingClient client;
        // The long wait after the command keeps the script alive, so that its variable can still
        // be read and a permanent update has time to happen.
        CMDI::CCmdExecuter* executer = runKept(
            script({element("CCmdUMSWindowStateToVariable", attribute("WindowName", text("SV_W")) + attribute("Variable", text("v")) +
                                                                 attribute("UpdatePermanently", permanently ? "1" : "0")),
                    element("CCmdWait", attribute("TimeoutMs", "1000000"))}),
            client, 0);
        settleAll();
        // The variable reads as NaN until it is written. This holds in the second round too,
        // because the first script's registration is gone by then and no old state is replayed.
        EXPECT_TRUE(std::isnan(variable(executer, "v"))) << "waits for the window's first report";
        edge("SV_W", true);
        EXPECT_EQ(variable(executer, "v"), 1.0);
        edge("SV_W", false);
        // The first report writes 1 in both rounds. The leaving edge then writes 0 only with
        // UpdatePermanently; otherwise the 1 stays.
        EXPECT_EQ(variable(executer, "v"), permanently ? 0.0 : 1.0);
        onScriptThread([&] { executer->terminate(); });
        settleAll();
        heard.take();
    }
}

TEST_F(WindowCommandsTest, TheStateInModeToVariableFollowsTheWindowOnlyInTheListedModes)
{
    const auto inMode = [](const std::string& runMode, const std::string& subMode) {
        return script({element("CCmdUMSWindowStateInModeToVariable", attribute("WindowName", text("MV_W")) +
                                                                         attribute("Variable", text("v")) +
                                                                         attribute("RunMode", text(runMode)) +
                                                                         attribute("SubMode", text(subMode))),
                       element("CCmdWait", attribute("TimeoutMs", "1000000"))});
    };
    {
        SCOPED_TRACE("every mode: follows like a permanent to-variable");
        // Run mode 1 is Embroidery and 0 is Sewing in this test, as the checks in the second block
        // show.
        enterMode(1, 0);
        RecordingClient client;
        CMDI::CCmdExecuter* executer = runKept(inMode("*", "*"), client, 0);
        settleAll();
        edge("MV_W", true);
        edge("MV_W", false);
        EXPECT_EQ(variable(executer, "v"), 0.0);
        // With "*" for both modes the change of mode must not interrupt the updates: the next
        // entry still turns 0 into 1.
        enterMode(0, 0);
        edge("MV_W", true);
        EXPECT_EQ(variable(executer, "v"), 1.0);
        onScriptThread([&] { executer->terminate(); });
        settleAll();
        heard.take();
    }
    {
        SCOPED_TRACE("Sewing only, first report in Embroidery");
        enterMode(1, 0);
        RecordingClient client;
        CMDI::CCmdExecuter* executer = runKept(inMode("Sewing", "*"), client, 0);
        settleAll();
        EXPECT_EQ(window_testing::about(heard.take(), "MV_W"), std::vector<std::string>{"+MV_W"}) << "watched whatever the mode";
        edge("MV_W", true);
        // The first report is written even though Embroidery is not listed, so the variable does
        // not stay unset. After that the command gives up the window until a listed mode comes.
        EXPECT_EQ(variable(executer, "v"), 1.0) << "written once";
        EXPECT_EQ(window_testing::about(heard.take(), "MV_W"), std::vector<std::string>{"-MV_W"}) << "then not followed";
        edge("MV_W", false);
        // The window is out by now, but the command is not registered and keeps the old value.
        EXPECT_EQ(variable(executer, "v"), 1.0);
        // Entering Sewing registers the window again. It was idle, so no state is replayed, and
        // the variable changes only with the next edge.
        enterMode(0, 0);
        EXPECT_EQ(window_testing::about(heard.take(), "MV_W"), std::vector<std::string>{"+MV_W"});
        edge("MV_W", false);
        EXPECT_EQ(variable(executer, "v"), 0.0) << "followed in Sewing";
        enterMode(1, 0);
        EXPECT_EQ(window_testing::about(heard.take(), "MV_W"), std::vector<std::string>{"-MV_W"});
        edge("MV_W", true);
        EXPECT_EQ(variable(executer, "v"), 0.0) << "not in Embroidery";
        onScriptThread([&] { executer->terminate(); });
        settleAll();
        // The window was already given up on leaving Sewing, so terminate adds one more leave at
        // most.
        EXPECT_TRUE(window_testing::about(heard.take(), "MV_W").size() <= 1u);
        enterMode(0, 0);
        EXPECT_TRUE(window_testing::about(heard.take(), "MV_W").empty()) << "no longer follows modes after terminate";
    }
}

TEST_F(WindowCommandsTest, TheWindowContextWaitsForAnyOfItsWindows)
{
    RecordingClient client;
    // TimeoutMs 0 means no limit here, unlike in the command for a single window, where 0 lets the
    // first report decide.
    begin(script({contextRegister("CX_A", true), contextRegister("CX_B", true), contextReached(true, 0)}), client);
    EXPECT_EQ(window_testing::about(heard.take(), "CX_"), (std::vector<std::string>{"+CX_A", "+CX_B"}));
    for (int i = 0; i < 30; ++i) step();
    EXPECT_EQ(client.heard(), "") << "TimeoutMs 0 waits without limit";
    // A leaving edge does not satisfy a wait for "in". The entry of CX_B then ends it, although
    // CX_A is still out.
    edge("CX_A", false);
    EXPECT_EQ(client.heard(), "");
    edge("CX_B", true);
    EXPECT_EQ(client.heard(), "S");

    RecordingClient timed;
    // No edge is sent during this script, so the 50 ms limit ends the wait with F.
    begin(script({contextRegister("CX_A", false), contextReached(true, 50)}), timed);
    finish(timed);
    EXPECT_EQ(timed.heard(), "F");
}
