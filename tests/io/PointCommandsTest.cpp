// The point script commands in scripts, against small recording points on the stepped tick.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "io/PointCommandTesting.h"

using namespace point_testing;

namespace {

// Builds a check of the point "in" against value; timeout and polling time may be zero or
// negative, to test how the command takes them.
std::string checkValue(std::int32_t timeoutMs, std::int32_t value, std::int32_t pollingMs)
{
    return element("CCmdIOPDigitalInputCheckValue",
                   attribute("TimeoutMs", std::to_string(timeoutMs)) + attribute("Name", text("in")) +
                       attribute("Value", std::to_string(value)) + attribute("PollingTimeMs", std::to_string(pollingMs)));
}

using PointCommandsTest = point_testing::PointCommandTest;

}  // namespace

TEST_F(PointCommandsTest, APointMissingOrOfAnotherKindFailsWithItsKindsText)
{
    // Apart from "none" and "no", the names are registered, but the point lacks the interface the
    // command needs. The last row turns the name into "no" by replacing the first lower-case "in"
    // of the script, which is the point's name as the "In" of the command does not match.
    const struct {
        std::string command;
        const char* line;
    } cases[] = {
        {named("CCmdIOPAnalogOutputSetValue", "none", attribute("Value", "1")), "CCmdIOPAnalogOutputSetValue: Invalid AnalogOutput none"},
        {named("CCmdIOPDigitalOutputSetValue", "in", attribute("Value", "1")), "CCmdIOPDigitalOutputSetValue: Invalid DigitalOutput in"},
        {toVariable("CCmdIOPVariableToAnalogOutput", "pos"), "CCmdIOPVariableToAnalogOutput: Invalid AnalogOutput pos"},
        {toVariable("CCmdIOPDigitalInputToVariable", "out"), "CCmdIOPDigitalInputToVariable: Invalid DigitalInput out"},
        {toVariable("CCmdIOPAnalogInputToVariable", "pos"), "CCmdIOPAnalogInputToVariable: Invalid AnalogInput pos"},
        {toVariable("CCmdIOPMachinePositionToVariable", "in"), "CCmdIOPMachinePositionToVariable: Invalid MachinePosition in"},
        {named("CCmdIOPRangesToVariables", "pos", attribute("VariableMinRange", text("a")) + attribute("VariableMaxRange", text("b"))),
         "CCmdIOPRangesToVariables: Invalid numeric IOPoint pos"},
        {checkValue(0, 1, 10).replace(checkValue(0, 1, 10).find("in"), 2, "no"), "CCmdIOPDigitalInputCheckValue: Invalid DigitalInput no"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        lines.clear();
        EXPECT_EQ(outcome(script({c.command})), "F");
        EXPECT_EQ(commandLines(), std::vector<std::string>{c.line});
    }
}

TEST_F(PointCommandsTest, OutputsTakeConstantsAndTruncatedVariablesAsTheir32Bits)
{
    // The fraction is cut towards zero, then the signed result is stored as its 32 bits: -2.9
    // becomes -2, which reads as 4294967296 - 2 = 4294967294. The constant -1 below gives
    // 4294967295 in the same way.
    const struct {
        double variable;
        std::uint32_t written;
    } cases[] = {{2.9, 2u}, {-2.9, 4294967294u}, {7.0, 7u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        EXPECT_EQ(outcome(script({set("x", c.variable), toVariable("CCmdIOPVariableToAnalogOutput", "out", "x")})), "S");
        EXPECT_EQ(output.value, c.written);
    }
    EXPECT_EQ(outcome(script({named("CCmdIOPDigitalOutputSetValue", "out", attribute("Value", "-1"))})), "S");
    EXPECT_EQ(output.value, 4294967295u);

    // From here the point refuses, which must fail the command and name the point in its line.
    output.accepts = false;
    lines.clear();
    EXPECT_EQ(outcome(script({named("CCmdIOPAnalogOutputSetValue", "out", attribute("Value", "3"))})), "F");
    EXPECT_EQ(commandLines(), std::vector<std::string>{"CCmdIOPAnalogOutputSetValue: Value could not be set on AnalogOutput out"});
}

TEST_F(PointCommandsTest, AMissingVariableFailsWithoutMakingAContext)
{
    EXPECT_EQ(outcome(script({toVariable("CCmdIOPVariableToDigitalOutput", "out", "nothing")})), "F");
    EXPECT_EQ(commandLines(), std::vector<std::string>{"CCmdIOPVariableToDigitalOutput: Context contains no variable: nothing"});
    // Starts as true, so the expectation below can hold only if the query ran and found no
    // context.
    bool hasContext = true;
    // Asking with false looks for a context without creating one; with true the query itself would
    // spoil the result.
    onScriptThread([&] { hasContext = executer->getSession()->getVariableContext(false) != nullptr; });
    EXPECT_FALSE(hasContext);
}

TEST_F(PointCommandsTest, InputsPositionsAndRangesGoIntoVariables)
{
    // The value lies below the range of -3 to 7, which shows that a read passes it on without
    // limiting it.
    input.value = -5;
    position.position = 140;
    EXPECT_EQ(outcome(script({toVariable("CCmdIOPDigitalInputToVariable", "in", "d"),
                              toVariable("CCmdIOPAnalogInputToVariable", "in", "a"),
                              toVariable("CCmdIOPMachinePositionToVariable", "pos", "p"),
                              named("CCmdIOPRangesToVariables", "in",
                                    attribute("VariableMinRange", text("lo")) + attribute("VariableMaxRange", text("hi")))})),
              "S");
    EXPECT_EQ(variable(executer, "d"), -5.0);
    EXPECT_EQ(variable(executer, "a"), -5.0);
    EXPECT_EQ(variable(executer, "p"), 140.0);
    EXPECT_EQ(variable(executer, "lo"), -3.0);
    EXPECT_EQ(variable(executer, "hi"), 7.0);
    // Just one entry: the analogue command read once, with mode 1, and the digital command used
    // the read without a mode.
    EXPECT_EQ(input.modes, std::vector<std::int32_t>{1});

    input.readable = false;
    lines.clear();
    EXPECT_EQ(outcome(script({toVariable("CCmdIOPDigitalInputToVariable", "in")})), "F");
    EXPECT_EQ(commandLines(), std::vector<std::string>{"CCmdIOPDigitalInputToVariable: Cant read from DigitalInput in"});
}

TEST_F(PointCommandsTest, APointIsStartedOnceAndTheExFormFollowsItsFlags)
{
    // Two commands on one point give two startups and two enables, so the "once" holds for a
    // command object and not for the point.
    const std::string twice = script({toVariable("CCmdIOPDigitalInputToVariable", "in"), toVariable("CCmdIOPDigitalInputToVariable", "in")});
    EXPECT_EQ(outcome(twice), "S");
    EXPECT_EQ(input.startups, 2);  // two command objects
    EXPECT_EQ(input.enables, 2);

    const auto ex = [](bool enable, bool startup, bool disable) {
        return named("CCmdIOPDigitalInputToVariableEx", "in",
                     attribute("Variable", text("v")) + attribute("Enable", enable ? "1" : "0") +
                         attribute("Startup", startup ? "1" : "0") + attribute("Disable", disable ? "1" : "0"));
    };
    // With the flags off the read still succeeds, and the counters stay where the first script
    // left them.
    EXPECT_EQ(outcome(script({ex(false, false, false)})), "S");
    EXPECT_EQ(input.startups, 2);
    EXPECT_EQ(input.enables, 2);
    // With the flags on, each operation runs exactly once: startups and enables go from 2 to 3,
    // disables from 0 to 1.
    EXPECT_EQ(outcome(script({ex(true, true, true)})), "S");
    EXPECT_EQ(input.startups, 3);
    EXPECT_EQ(input.enables, 3);
    EXPECT_EQ(input.disables, 1);
}

TEST_F(PointCommandsTest, CheckValuePollsAtItsTimesUntilItsLimit)
{
    // The limit is tested at the checks, not by a timer of its own. With 100 and 30 ms the check
    // at 90 is still inside, so the failure comes at 120; with 90 and 30 the check at 90 already
    // reaches the limit.
    const struct {
        std::int32_t timeoutMs;
        std::int32_t pollingMs;
        std::vector<std::uint32_t> checks;  // ms after the start
    } cases[] = {
        {100, 30, {0, 30, 60, 90, 120}},
        // A limit of whole polling periods ends with the check that reaches it.
        {90, 30, {0, 30, 60, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeoutMs);
        input.value = 0;
        input.reads.clear();
        RecordingClient client;
        const std::uint32_t begin = MSGI::CTimerCBMgr::instance().getTickCount();
        runKept(script({checkValue(c.timeoutMs, 1, c.pollingMs)}), client, 40);
        EXPECT_EQ(client.heard(), "F");
        std::vector<std::uint32_t> at;
        // A tick is 10 ms, so differences of ticks become the milliseconds of the table.
        for (std::uint32_t tick : input.reads) at.push_back((tick - begin) * 10);
        EXPECT_EQ(at, c.checks);
        // Running out of time is an ordinary failure of the check and writes no line, unlike a bad
        // argument.
        EXPECT_TRUE(commandLines().empty());
    }
}

TEST_F(PointCommandsTest, CheckValueAtOnceWithoutLimitAndOnBadPollingTimes)
{
    input.value = 1;
    // The first read already matches, so no timer is needed and the polling time of 0 is not
    // objected to.
    EXPECT_EQ(outcome(script({checkValue(0, 1, 0)})), "S");
    EXPECT_EQ(input.reads.size(), 1u);
    input.value = 0;
    EXPECT_EQ(outcome(script({checkValue(0, 1, 10)}), 3), "F");
    // One read more than before: with a timeout of 0 the first mismatch ends the check.
    EXPECT_EQ(input.reads.size(), 2u);

    RecordingClient client;
    // A negative timeout means no limit: after 30 ticks, or 15 polling periods, the script is
    // still running.
    executer = runKept(script({checkValue(-1, 1, 20)}), client, 30);
    EXPECT_EQ(client.heard(), "");
    input.value = 1;
    // Five ticks are more than the two of the polling period, so the next check falls inside the
    // wait.
    awaitEnd(client, 5);
    EXPECT_EQ(client.heard(), "S");

    // Script data never reaches the timer's checks.
    input.value = 0;
    // The input does not match and time remains, so the command needs its timer and has to look at
    // the polling time.
    for (const std::int32_t polling : {0, -5}) {
        lines.clear();
        EXPECT_EQ(outcome(script({checkValue(100, 1, polling)}), 3), "F");
        EXPECT_EQ(commandLines(), std::vector<std::string>{"CCmdIOPDigitalInputCheckValue: PollingTimeMs must be above 0, not " +
                                                           std::to_string(polling)});
    }
    // A 61st timer is refused.
    std::vector<std::unique_ptr<TimerHog>> hogs;
    // Fills the timer pool on the script thread, so the next command finds none free.
    onScriptThread([&] {
        while (MSGI::CTimerCBMgr::instance().getFreeCount() > 0) {
            hogs.push_back(std::make_unique<TimerHog>());
            hogs.back()->startPeriodic(100000);
        }
    });
    lines.clear();
    EXPECT_EQ(outcome(script({checkValue(100, 1, 10)}), 3), "F");
    EXPECT_EQ(commandLines(), std::vector<std::string>{"CCmdIOPDigitalInputCheckValue: no free timer to poll in"});
    onScriptThread([&] { hogs.clear(); });
    // A long period polls in laps.
    EXPECT_EQ(outcome(script({checkValue(700000, 1, 700000)}), 3), "");
}
