// The mode request and check commands against a machine controller double: a change that
// retries while mode changes are locked, names resolved against the current mode, the returns
// to the previous mode, the waiting checks and the to-variable command.
#include "commands/CommandTesting.h"

#include <memory>

#include "MachineControllerDouble.h"
#include "interfaces/MACI/ModeCommands.h"

using namespace command_testing;
using interface_testing::MachineControllerDouble;
using MACI::CMsgMACSystemModeChanged;

namespace {

// Runs the mode commands as scripts while a controller double on the script thread answers them. A
// test sets the double's locks or refusal, runs a script, then compares what the client heard, how
// many requests arrived and how many ticks went by; a tick stands for 10 ms. The current mode is
// kept statically by the mode-changed message, so the fixture resets it before and after each test
// and lets the double announce mode 0, 0 in between. Where a script has to be watched midway, the
// test starts it by hand and steps the time itself.
class ModeCommandsTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The reset has to come before the double is built, because the double's constructor
        // announces its mode and a later reset would wipe that out.
        CMsgMACSystemModeChanged::resetCurrentSystemMode();
        onScriptThread([&] { mac = std::make_unique<MachineControllerDouble>(MachineControllerDouble::Mode{0, 0}); });
        settle();
    }
    void TearDown() override
    {
        // The double goes first, on the thread it was built on, so no late answer can set the mode
        // again after the reset.
        onScriptThread([&] { mac.reset(); });
        CMsgMACSystemModeChanged::resetCurrentSystemMode();
        CommandTest::TearDown();
    }
    // Enters the mode through the double.
    void enter(std::int32_t runMode, std::int32_t subMode)
    {
        // This is an ordinary request: it raises the double's requests count, and it is refused
        // while locks is above 0 or refuseAs is set.
        onScriptThread([&] {
            MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeSender sender;
            sender.send(runMode, subMode);
        });
        settle();
    }
    // Whether any trace line so far has this text.
    bool traced(const std::string& text)
    {
        for (const auto& line : lines.lines()) {
            // The whole text has to match, not just a part of it.
            if (line.text == text) return true;
        }
        return false;
    }
    std::unique_ptr<MachineControllerDouble> mac;
};

std::string change(const std::string& runMode, const std::string& subMode)
{
    return element("CCmdMACChangeSystemMode", attribute("RunMode", text(runMode)) + attribute("SubMode", text(subMode)));
}

// The time-out is in milliseconds; 0 decides at once and -1 waits without a limit.
std::string check(const char* type, std::int32_t timeoutMs, const std::string& runMode, const std::string& subMode)
{
    return element(type, attribute("TimeoutMs", std::to_string(timeoutMs)) + attribute("RunMode", text(runMode)) +
                             attribute("SubMode", text(subMode)));
}

}  // namespace

TEST_F(ModeCommandsTest, AChangeRequestsTheResolvedModeAndEndsWithItsAnswer)
{
    // The rows build on each other and depend on their order: Service/InfoVersions leads to 2, 14,
    // then "*" keeps run mode 2 while Default gives 2, 0, and Setup with "*" keeps sub mode 0 and
    // gives 3, 0.
    const struct {
        std::string runMode, subMode;
        MachineControllerDouble::Mode expected;
        int requests;
    } cases[] = {
        {"", "", {0, 0}, 0},                         // the current mode: at once, nothing sent
        {"Service", "InfoVersions", {2, 14}, 1},
        {"*", "Default", {2, 0}, 1},                 // "*" keeps the current run mode
        {"Setup", "*", {3, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runMode + "/" + c.subMode);
        // The double counts over the whole test, so each row compares the difference.
        const int before = mac->requests;
        RecordingClient client;
        EXPECT_EQ(run(script({change(c.runMode, c.subMode)}), client), 0);
        EXPECT_EQ(client.heard(), "S");
        EXPECT_EQ(mac->requests - before, c.requests);
        std::int32_t runMode = 0, subMode = 0;
        CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
        EXPECT_EQ(std::make_pair(runMode, subMode), c.expected);
    }
}

TEST_F(ModeCommandsTest, UnknownNamesAreBothTracedAndFail)
{
    RecordingClient client;
    // Both names are wrong on purpose: the first error must not hide the second, and no request
    // may leave the command.
    EXPECT_EQ(run(script({change("Sewingx", "Nothing")}), client), 0);
    EXPECT_EQ(client.heard(), "F");
    EXPECT_EQ(mac->requests, 0);
    EXPECT_TRUE(traced("CCmdMACChangeSystemMode: RunMode: Sewingx is not valid RunMode!"));
    EXPECT_TRUE(traced("CCmdMACChangeSystemMode: SubMode: Nothing is not valid SubMode!"));
    RecordingClient endMark;
    // The end mark of the run modes is not accepted as a mode name either.
    EXPECT_EQ(run(script({change("LAST_RUNMODE", "")}), endMark), 0);
    EXPECT_EQ(endMark.heard(), "F");
}

TEST_F(ModeCommandsTest, WhileLockedTheRequestIsRepeatedNineTimesAndFailsTwoSecondsAfterTheFirstRefusal)
{
    mac->locks = 1;
    RecordingClient client;
    // Ten refused requests 20 ticks apart add up to the 200 ticks expected below: the first one,
    // nine repetitions, and one more interval before the command gives up.
    const int ticks = run(script({change("Service", "InfoVersions")}), client, 400);
    EXPECT_EQ(client.heard(), "F");
    EXPECT_EQ(mac->requests, 10);
    EXPECT_GE(ticks, 200);
    EXPECT_LE(ticks, 202);
}

TEST_F(ModeCommandsTest, EachRunOfTheChangeGetsItsOwnTenTries)
{
    mac->locks = 1;
    RecordingClient client;
    // AbortOnFailure is off, so the second run starts although the first has failed. A try counter
    // carried over from the first run would give fewer than 20 requests and end well before 400
    // ticks.
    const std::string twice = element("CCmdRepeat", attribute("RepeatCount", "2") + attribute("AbortOnFailure", "0") +
                                                        asAttribute("CommandRepeat", change("Service", "InfoVersions")));
    const int ticks = run(script({twice}), client, 800);
    EXPECT_EQ(client.heard(), "F");
    EXPECT_EQ(mac->requests, 20);
    EXPECT_GE(ticks, 400);
    EXPECT_LE(ticks, 404);
}

TEST_F(ModeCommandsTest, TheLockIsLiftedDuringTheRepetitions)
{
    mac->locks = 1;
    RecordingClient client;
    CMDI::CCmdExecuter* executer = loaded(script({change("Setup", "")}));
    // The executer deletes itself when the script ends, so the pointer must not be used after
    // that.
    onScriptThread([&] { executer->execute(&client, true); });
    settle();
    // After 50 ticks the requests at 0, 20 and 40 have been refused. With the lock gone, the one
    // at 60 succeeds, which makes four in all and falls within the 30 ticks waited below.
    step(50);
    EXPECT_EQ(client.heard(), "");
    mac->locks = 0;
    awaitEnd(client, 30);
    EXPECT_EQ(client.heard(), "S");
    EXPECT_EQ(mac->current(), (MachineControllerDouble::Mode{3, 0}));
    EXPECT_EQ(mac->requests, 4);
}

TEST_F(ModeCommandsTest, ARefusalOfAnotherModeStartsNoRepetition)
{
    // The command asks for run mode 2 but hears a refusal of 1, 0, so it takes that as the answer
    // to somebody else's request. It neither fails nor repeats, even after 300 ticks. The field is
    // a plain optional, unlike the atomic counters, so it is set before the script starts.
    mac->refuseAs = MachineControllerDouble::Mode{1, 0};
    RecordingClient client;
    CMDI::CCmdExecuter* executer = loaded(script({change("Service", "")}));
    onScriptThread([&] { executer->execute(&client, true); });
    settle();
    step(300);
    EXPECT_EQ(client.heard(), "");
    EXPECT_EQ(mac->requests, 1);
    // The command has no answer to end on, so the test has to stop the script itself.
    onScriptThread([&] { executer->terminate(); });
}

TEST_F(ModeCommandsTest, AReturnToThePreviousModeEndsWithTheChangeOrFailsWhenRefused)
{
    // Leaves the double with current mode 2, 14 and previous mode 0, 0, the pair that the two
    // returns below swap back and forth.
    enter(2, 14);
    for (const char* type : {"CCmdMACChangeToPreviousSystemMode", "CCmdMACUnlockAndChangeToPreviousSystemMode"}) {
        SCOPED_TRACE(type);
        // Two locks are needed for both commands to be refused: the unlocking one takes one away
        // and still finds the other.
        mac->locks = 2;
        RecordingClient refused;
        EXPECT_EQ(run(script({element(type)}), refused), 0);
        // The unlocking one took one of the two locks.
        EXPECT_EQ(refused.heard(), "F");
        // The plain return needs no lock at all, while the unlocking one gets a single lock that
        // it can lift itself. Both have to leave locks at 0.
        mac->locks = std::string(type).starts_with("CCmdMACUnlock") ? 1 : 0;
        RecordingClient back;
        EXPECT_EQ(run(script({element(type)}), back), 0);
        EXPECT_EQ(back.heard(), "S");
        EXPECT_EQ(mac->locks, 0);
    }
    // The first command went back to 0, 0 and made 2, 14 the previous mode, so the second one
    // returned there.
    EXPECT_EQ(mac->current(), (MachineControllerDouble::Mode{2, 14}));
}

TEST_F(ModeCommandsTest, TheChecksDecideFromTheCurrentModeOrWaitForTheNextChange)
{
    enter(2, 14);
    // All rows are judged against mode 2, 14. A list such as "Sewing, Service" matches when one of
    // its names does. The negated check needs both parts to match before it fails, so Service with
    // Default still succeeds in sub mode 14.
    const struct {
        const char* type;
        std::int32_t timeoutMs;
        std::string runMode, subMode;
        const char* heard;
    } atOnce[] = {
        {"CCmdMACCheckSystemMode", 0, "*", "*", "S"},
        {"CCmdMACCheckSystemMode", 0, "Sewing, Service", "InfoVersions", "S"},
        {"CCmdMACCheckSystemMode", 0, "Sewing", "*", "F"},
        {"CCmdMACCheckSystemMode", 0, "Bogus", "*", "F"},  // nothing left in the filter
        {"CCmdMACCheckNotSystemMode", 0, "Service", "*", "F"},
        {"CCmdMACCheckNotSystemMode", 0, "Service", "Default", "S"},
    };
    for (const auto& c : atOnce) {
        SCOPED_TRACE(std::string(c.type) + " " + c.runMode + "/" + c.subMode);
        RecordingClient client;
        EXPECT_EQ(run(script({check(c.type, c.timeoutMs, c.runMode, c.subMode)}), client), 0);
        EXPECT_EQ(client.heard(), c.heard);
    }
    EXPECT_TRUE(traced("RunMode: Bogus is not a valid RunMode!"));
    {
        SCOPED_TRACE("no change within 300 ms");
        RecordingClient client;
        // Run mode 2 does not match Sewing and nothing changes it, so the check uses up its full
        // 300 ms, which is 30 ticks.
        const int ticks = run(script({check("CCmdMACCheckSystemMode", 300, "Sewing", "*")}), client);
        EXPECT_EQ(client.heard(), "F");
        EXPECT_GE(ticks, 30);
        EXPECT_LE(ticks, 31);
    }
    {
        SCOPED_TRACE("waits for leaving Service");
        RecordingClient client;
        CMDI::CCmdExecuter* executer = loaded(script({check("CCmdMACCheckNotSystemMode", -1, "Service", "*")}));
        onScriptThread([&] { executer->execute(&client, true); });
        settle();
        // A change of sub mode alone is still Service, so the check goes on waiting; only run mode
        // 3 ends it.
        enter(2, 0);
        EXPECT_EQ(client.heard(), "");
        enter(3, 0);
        EXPECT_EQ(client.heard(), "S");
    }
}

TEST_F(ModeCommandsTest, TheToVariableCommandWritesOnceOrFollowsTheModeAfterItsEnd)
{
    for (bool permanent : {false, true}) {
        SCOPED_TRACE(permanent ? "permanent" : "once");
        // Each round starts outside Service, so the first value written is 0 in both variants.
        enter(0, 0);
        RecordingClient client;
        // The command ends; the script goes on waiting.
        CMDI::CCmdExecuter* executer = loaded(
            script({element("CCmdMACCheckSystemModeToVariable", attribute("RunMode", text("Service")) +
                                                                    attribute("SubMode", text("*")) +
                                                                    attribute("Variable", text("inService")) +
                                                                    attribute("Permanent", permanent ? "1" : "0")),
                    element("CCmdWait", attribute("TimeoutMs", "1000"))}));
        // The executer must outlive its script because the variable is read through it, so it does
        // not delete itself and the test does that at the end of the round.
        onScriptThread([&] { executer->execute(&client, false); });
        settle();
        EXPECT_EQ(client.heard(), "");
        EXPECT_EQ(variable(executer, "inService"), 0.0);
        enter(2, 3);
        // The one-time variant wrote 0 and was finished before this change, so only the permanent
        // one turns to 1; it also has to fall back to 0 when the mode leaves Service.
        EXPECT_EQ(variable(executer, "inService"), permanent ? 1.0 : 0.0);
        enter(0, 0);
        EXPECT_EQ(variable(executer, "inService"), 0.0);
        onScriptThread([&] { delete executer; });
    }
}

TEST_F(ModeCommandsTest, WithoutSystemManagerNoSubsystemIsRegistered)
{
    RecordingClient client;
    // The fixture runs without a system manager, and the command has to answer that with a failure
    // instead of needing one.
    EXPECT_EQ(run(script({element("CCmdMACCheckSubSystemRegistered", attribute("Name", text("MAC")))}), client), 0);
    EXPECT_EQ(client.heard(), "F");
}
