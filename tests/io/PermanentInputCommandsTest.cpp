// The permanent input commands: refreshing by period, by edge, by a period variable, and the
// input as a wrapping counter, on the stepped tick.
#include <cmath>
#include <list>
#include <string>
#include <vector>

#include "io/PointCommandTesting.h"

using namespace point_testing;

namespace {

// The period goes in as text, because the command takes a decimal or hexadecimal number or the
// name of a variable in the same attribute.
std::string permanently(const std::string& name, const std::string& period)
{
    return named("CCmdIOPInputToVariablePermanently", name,
                 attribute("Variable", text("v")) + attribute("PollingTimeMs", text(period)));
}
std::string ties(const std::string& name, const std::string& period, double initial, double lo, double hi)
{
    return named("CCmdIOPInputTiesVariablePermanently", name,
                 attribute("Variable", text("v")) + attribute("PollingTimeMs", text(period)) +
                     attribute("InitialValue", number(initial)) + attribute("RangeMin", number(lo)) +
                     attribute("RangeMax", number(hi)));
}
// Keeps the script, and so the command before it, running.
const std::string kHold = element("CCmdWait", attribute("TimeoutMs", "1000000"));

// Runs scripts that stay alive behind kHold, so a test can change the input or a period variable
// and watch the command react. A test calls begin first, then steps or settles, then looks at the
// variable "v" and at the reads.
class PermanentInputCommandsTest : public PointCommandTest {
protected:
    // Starts the script; it keeps running.
    void begin(std::initializer_list<std::string> commands)
    {
        // The previous script is still running on kHold and would go on using the same input, so
        // it is deleted on its own thread before the next one starts.
        if (executer != nullptr) onScriptThread([&] { delete executer; });
        // A list leaves its elements where they are when it grows, so clients of earlier scripts
        // keep their addresses.
        command_testing::RecordingClient& client = clients.emplace_back();
        begun = MSGI::CTimerCBMgr::instance().getTickCount();
        executer = runKept(script(commands), client, 1);
        // Nothing heard means the script has neither succeeded nor failed yet, so the command
        // before kHold was started without an error.
        EXPECT_EQ(client.heard(), "");
        // Drops the read that supplies the first value; what is logged from here on comes from
        // polling or edges.
        input.reads.clear();
    }
    // The ticks (from begin) of the reads of the digital input.
    std::vector<std::uint32_t> readTicks()
    {
        std::vector<std::uint32_t> ticks;
        // Unsigned subtraction gives the right distance even if the tick count wraps between the
        // two.
        for (std::uint32_t tick : input.reads) ticks.push_back(tick - begun);
        return ticks;
    }
    void setVariable(const std::string& name, double value)
    {
        onScriptThread([&] { executer->getSession()->getVariableContext(true)->setVariable(name, value); });
        // Lets the command act on the new value before the test goes on; a changed period switches
        // its mode here.
        settle();
    }
    std::uint32_t begun = 0;
    // Kept: the scripts that hold run on past their start.
    std::list<command_testing::RecordingClient> clients;
};

}  // namespace

TEST_F(PermanentInputCommandsTest, ALiteralPeriodPollsEveryPeriodOrEveryEdgeOrOnce)
{
    // Periods become whole ticks of 10 ms: 50 gives 5 ticks, 0x14 is 20 and gives 2. Of "12abc"
    // the leading 12 counts and is cut down to 1 tick. Both 0 and -1 start no timer, so ten ticks
    // bring no read.
    const struct {
        const char* period;
        std::size_t reads;  // in 10 ticks
        std::uint32_t gap;  // ticks between them
    } cases[] = {{"50", 2, 5}, {"0x14", 5, 2}, {"12abc", 10, 1}, {"0", 0, 0}, {"-1", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        input.value = 1;
        begin({permanently("in", c.period), kHold});
        // The start itself publishes the input, so v is 1 even in the rows that do not poll.
        EXPECT_EQ(variable(executer, "v"), 1.0);
        step(10);
        const std::vector<std::uint32_t> ticks = readTicks();
        ASSERT_EQ(ticks.size(), c.reads);
        // Compares distances rather than absolute ticks; with no reads the loop body is skipped.
        for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_EQ(ticks[i] - ticks[i - 1], c.gap);
    }
}

TEST_F(PermanentInputCommandsTest, InterruptModeFollowsTheEdgesExactly)
{
    begin({permanently("in", "-1"), kHold});
    ASSERT_NE(input.callback, nullptr);
    // The callback runs on the test's thread; the variable follows once the script thread has
    // settled.
    input.change(1);
    settle();
    EXPECT_EQ(variable(executer, "v"), 1.0);
    input.change(0);
    settle();
    EXPECT_EQ(variable(executer, "v"), 0.0);
    // One read for each edge, and the five ticks below add none, so no timer runs beside the
    // callback.
    EXPECT_EQ(input.reads.size(), 2u);
    step(5);
    EXPECT_EQ(input.reads.size(), 2u);
}

TEST_F(PermanentInputCommandsTest, APeriodVariableSwitchesTheModes)
{
    // "p" is not a number and so names a variable, which must be set before the command starts.
    // Its 100 ms are 10 ticks.
    begin({set("p", 100), permanently("in", "p"), kHold});
    step(20);
    EXPECT_EQ(readTicks(), (std::vector<std::uint32_t>{10, 20}));

    // Going to -1 stops the timer and installs the callback. The log is cleared after the switch,
    // so a read made during it does not count against the empty log expected below.
    setVariable("p", -1);
    input.reads.clear();
    step(20);
    EXPECT_TRUE(input.reads.empty());
    ASSERT_NE(input.callback, nullptr);
    input.change(1);
    settle();
    EXPECT_EQ(variable(executer, "v"), 1.0);

    // Zero ends both ways of refreshing: the callback is removed and 30 ticks pass without a read.
    setVariable("p", 0);
    EXPECT_EQ(input.callback, nullptr);
    input.reads.clear();
    step(30);
    EXPECT_TRUE(input.reads.empty());

    setVariable("p", 250);
    // Offsets now count from the switch, because the new period of 25 ticks begins there and not
    // at the script's start.
    begun = MSGI::CTimerCBMgr::instance().getTickCount();
    step(50);
    EXPECT_EQ(readTicks(), (std::vector<std::uint32_t>{25, 50}));
}

TEST_F(PermanentInputCommandsTest, AFractionalPeriodVariableStartsAtTheShortestPeriod)
{
    // With 0.5 at the start no read comes in five ticks. The change to 0.7 sets polling going at
    // one read a tick, hence three reads in three ticks.
    begin({set("p", 0.5), permanently("in", "p"), kHold});
    step(5);
    EXPECT_TRUE(input.reads.empty());
    setVariable("p", 0.7);
    step(3);
    EXPECT_EQ(input.reads.size(), 3u);
}

TEST_F(PermanentInputCommandsTest, BadPeriodsAndMissingInputsFailWithTheirLines)
{
    // "abc" does not begin with a digit and is looked up as a variable. 655360 is the first period
    // above the limit named in its line. "out" is registered, but as an output, so it fails just
    // like an unknown name.
    const struct {
        std::string command;
        const char* line;
    } cases[] = {
        {permanently("in", "abc"), "CCmdIOPInputToVariablePermanently: PollingTimeMs-Variable: abc not defined!"},
        {permanently("none", "10"), "CCmdIOPInputToVariablePermanently: Invalid IOP-Input none or failed to read"},
        {permanently("in", "655360"), "CCmdIOPInputToVariablePermanently: PollingTimeMs 655360 beyond 655359 ms"},
        {ties("out", "10", 0, 0, 1), "CCmdIOPInputTiesVariablePermanently: Invalid IOP-Input out or failed to read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // commandLines gathers from the whole log, so lines of the previous row must go first.
        lines.clear();
        EXPECT_EQ(outcome(script({c.command})), "F");
        EXPECT_EQ(commandLines(), std::vector<std::string>{c.line});
    }
    // The first value is published before the period is read; a failed first read makes none.
    EXPECT_EQ(outcome(script({permanently("in", "abc")})), "F");
    EXPECT_EQ(variable(executer, "v"), 0.0);
    input.readable = false;
    EXPECT_EQ(outcome(script({ties("in", "10", 3, 0, 9)})), "F");
    // NaN stands for a variable that does not exist: the initial value 3 was not published either.
    EXPECT_TRUE(std::isnan(variable(executer, "v")));
}

TEST_F(PermanentInputCommandsTest, AllTimersTakenFailsTheStart)
{
    std::vector<std::unique_ptr<TimerHog>> hogs;
    onScriptThread([&] {
        // Takes timers until none is free. Their period is far longer than the test, so they
        // merely occupy their places.
        while (MSGI::CTimerCBMgr::instance().getFreeCount() > 0) {
            hogs.push_back(std::make_unique<TimerHog>());
            hogs.back()->startPeriodic(100000);
        }
    });
    EXPECT_EQ(outcome(script({permanently("in", "10")})), "F");
    EXPECT_EQ(commandLines(), std::vector<std::string>{"CCmdIOPInputToVariablePermanently: no free timer to poll in"});
    // Gives the timers back on the thread that started them.
    onScriptThread([&] { hogs.clear(); });
}

TEST_F(PermanentInputCommandsTest, TheMachinePositionTurnsTheVariableInsideItsRange)
{
    position.position = 140;
    begin({ties("pos", "10", 10, 0, 20), kHold});
    EXPECT_EQ(variable(executer, "v"), 10.0);
    // The change since the last position is taken the short way round and added, then held within
    // 0 to 20. From 140 to 2 is 2 - 140 + 144 = 6, so 10 becomes 16. From 2 to 10 would give 24
    // and stops at 20, as does 30. Then 20 takes off 10, and 120, being 44 backwards rather than
    // 100 forwards, ends at 0.
    const struct {
        std::int32_t position;
        double value;
    } turns[] = {{2, 16}, {140, 10}, {2, 16}, {10, 20}, {30, 20}, {20, 10}, {120, 0}};
    for (const auto& t : turns) {
        SCOPED_TRACE(t.position);
        position.position = t.position;
        step(1);
        EXPECT_EQ(variable(executer, "v"), t.value);
    }
}

TEST_F(PermanentInputCommandsTest, ADigitalInputCountsEveryEdge)
{
    // The range 0 to 1 makes the counter wrap after two values, so the fall from 1 to 0 counts as
    // one step forward like the rise. Four edges give 4, not 0.
    input.rangeMin = 0;
    input.rangeMax = 1;
    begin({ties("in", "10", 0, 0, 100), kHold});
    for (int edge = 1; edge <= 4; ++edge) {
        input.value = edge % 2;
        step(1);
    }
    EXPECT_EQ(variable(executer, "v"), 4.0);
}
