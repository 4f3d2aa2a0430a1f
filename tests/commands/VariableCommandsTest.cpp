// The commands that set, compute, compare, wait on, map, measure and observe session
// variables, run as scripts on the stepped tick.
#include "CommandTesting.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "commands/CMDI/CCmdTracer.h"
#include "commands/CMDI/CCmdValueMapping.h"
#include "commands/CMDI/MeasuringCommands.h"
#include "framework/TCSI/CObservablesAdmin.h"
#include "framework/TCSI/CTraceWriter.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"
#include "serialisation/SERI/CStringBufferReader.h"
#include "serialisation/SERI/CXMLENV2ObjStreamer.h"

using namespace command_testing;

namespace {

std::string increment(const std::string& name, double value)
{
    // std::to_string writes six decimals, so 1.5 becomes "1.500000" and a value that needs more
    // digits would be rounded before it reaches the script.
    return element("CCmdIncrementVariable", attribute("Name", text(name)) + attribute("Value", std::to_string(value)));
}
std::string timeout(std::int32_t ms)
{
    return attribute("TimeoutMs", std::to_string(ms));
}
// The timeout decides what happens when the variable does not hold the value: 0 fails at once, a
// positive number waits that many milliseconds, and -1 waits without a limit.
std::string check(const std::string& name, double value, std::int32_t ms)
{
    return element("CCmdCheckVariable", timeout(ms) + attribute("Name", text(name)) + attribute("Value", std::to_string(value)));
}
// The operator's element has a different name in each command, "Calculation" or "Comparison", so
// the caller passes it. An operand may be the name of a variable or a number written as text, such
// as "3".
std::string operands(const std::string& left, const char* op, const char* opName, const std::string& right)
{
    return attribute("Name1", text(left)) + attribute(opName, text(op)) + attribute("Name2", text(right));
}
std::string calculate(const std::string& result, const std::string& left, const char* op, const std::string& right,
                      bool permanent = false)
{
    // Both commands take the same attributes; only the element name decides whether the result is
    // computed once or follows its operands afterwards.
    return element(permanent ? "CCmdCalculateVariablePermanent" : "CCmdCalculateVariable",
                   attribute("NameResult", text(result)) + operands(left, op, "Calculation", right));
}
std::string compare(const std::string& left, const char* op, const std::string& right, std::int32_t ms)
{
    return element("CCmdCompareVariable", timeout(ms) + operands(left, op, "Comparison", right));
}
std::string inRange(const std::string& a, const std::string& b, double delta, std::int32_t ms)
{
    return element("CCmdCompareVariableIsInRange", timeout(ms) + attribute("NameA", text(a)) + attribute("NameB", text(b)) +
                                                       attribute("Delta", std::to_string(delta)));
}
std::string waitVariable(const std::string& name)
{
    return element("CCmdWaitVariable", attribute("Variable", text(name)));
}
std::string wait(std::int32_t ms)
{
    return element("CCmdWait", timeout(ms));
}
std::string mapping(const std::string& name, std::initializer_list<std::pair<double, double>> entries)
{
    // The local string hides the helper function text(), hence the qualified call. Size is taken
    // from the list itself, because the reader relies on it to know how many Key and Value pairs
    // follow.
    std::string text = attribute("Name", command_testing::text(name)) + attribute("Type", "0") +
                       attribute("Size", std::to_string(entries.size()));
    for (const auto& [key, value] : entries) text += attribute("Key", std::to_string(key)) + attribute("Value", std::to_string(value));
    return element("CCmdValueMapping", text);
}
std::string mapValues(const std::string& name, const std::string& from, const std::string& to)
{
    return element("CCmdMapVariableValues", attribute("MappingName", text(name)) + attribute("Variable1", text(from)) +
                                                attribute("Variable2", text(to)));
}

// The value of an observable of that name on the "CMDI" channel, when one is registered.
std::optional<float> observed(const std::string& name)
{
    std::string snapshot;
    {
        // The writer lives in a block of its own, so it is gone before the snapshot it fills is
        // searched.
        SERI::CBinaryBufferWriter writer(snapshot);
        TCSI::CObservablesAdmin::instance().writeObservables(writer);
    }
    // An entry is found by its bytes: the length of the name as two bytes with the low one first,
    // the name, and the tag for a float. For "obs_speed" that is 9, 0, the nine characters and the
    // tag. Writing the high byte as 0 limits this to names shorter than 256 characters, and
    // including the length keeps a longer name with the same ending from matching.
    const std::string key = std::string(1, static_cast<char>(name.size())) + '\0' + name + TCSI::TraceTag::Float;
    const std::size_t at = snapshot.find(key);
    // The four bytes of the float must still lie inside the snapshot, otherwise the copy below
    // would read past its end.
    if (at == std::string::npos || at + key.size() + 4 > snapshot.size()) return std::nullopt;
    float value = 0.0f;
    // The value may start at any byte offset, so it is copied rather than read through a float
    // pointer.
    std::memcpy(&value, snapshot.data() + at + key.size(), sizeof value);
    return value;
}

struct Case {
    const char* what;
    std::string script;
    // What the client must hear at the end: 'S' for success or 'F' for failure.
    char outcome;
    // Both bounds are inclusive, and a script that ends without any tick has 0 for both.
    int minTicks;
    int maxTicks;
    std::vector<std::pair<const char*, double>> variables;  // their values at the end
};

}  // namespace

class VariableCommandsTest : public CommandTest {
protected:
    // Runs each script with an executer and a client of its own, so variables and reports of one
    // case cannot reach the next.
    void expectCases(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            RecordingClient client;
            CMDI::CCmdExecuter* executer = loaded(c.script);
            onScriptThread([&] { executer->execute(&client, false); });
            // Everything that needs no tick finishes here. Only the steps awaitEnd() makes after
            // this are counted, which is why scripts that never wait are expected to take 0 ticks.
            settle();
            const int ticks = awaitEnd(client);
            // The whole record is compared, so a second report of the end would fail as well as a
            // wrong one.
            EXPECT_EQ(client.heard(), std::string(1, c.outcome));
            EXPECT_GE(ticks, c.minTicks);
            EXPECT_LE(ticks, c.maxTicks);
            // The variables are read after the script has ended but before terminate(), while the
            // executer can still be asked for them.
            for (const auto& [name, value] : c.variables) EXPECT_EQ(variable(executer, name), value) << name;
            executer->terminate();
            settle();
        }
    }
};

// The time limits follow from a tick of 10 ms: a wait of 50 ms is expected to take 5 or 6 ticks
// and one of 250 ms 25 or 26, the extra tick allowing for where in a tick the wait begins. A
// timeout of 0 must be decided without any tick. In the parallel cases one branch waits while the
// other changes the variable, so the tick count shows that the change itself ended the wait.
TEST_F(VariableCommandsTest, CommandsSetComputeAndWaitAsTheirRulesSay)
{
    // Some expected values show rules that are easy to break. For 7.9 % 3.2 the operands lose
    // their fractions first, so 7 % 3 gives 1, not 1.5. With Delta 0.5, the values 1.5 and 2 are
    // in range because the bound counts, and 2.25 is within 0.5 of 2. A comparison whose value is
    // NaN counts as holding. A variable wait takes its length when it starts: growing the variable
    // from 250 to 1000 does not lengthen it, but setting it to 0 ends it early.
    expectCases({
        {"set, increment and check", script({set("x", 2.5), increment("x", 1.5), check("x", 4, 0)}), 'S', 0, 0, {{"x", 4.0}}},
        {"a check for another value fails at once for 0", script({set("x", 1), check("x", 2, 0)}), 'F', 0, 0, {}},
        {"a check runs out", script({set("x", 1), check("x", 2, 100)}), 'F', 10, 11, {}},
        {"a check ignores other names and other values",
         script({set("x", 0), parallel(check("x", 1, 100), sequence({set("y", 1), set("x", 1.0000001)}))}), 'F', 10, 11, {}},
        {"a check ends when another branch sets the value",
         script({set("x", 0), parallel(check("x", 3, -1), sequence({wait(50), set("x", 3)}))}), 'S', 5, 6, {}},
        {"a comparison waiting in one branch is satisfied by the other",
         script({set("x", 0), parallel(compare("x", ">=", "3", -1), sequence({wait(50), set("y", 5), set("x", 3)}))}), 'S', 5, 6, {}},
        {"a comparison that holds ends at once", script({set("x", 4), compare("x", ">", "3", 0)}), 'S', 0, 0, {}},
        {"a comparison that never holds runs out", script({set("x", 0), compare("x", "==", "1", 500)}), 'F', 50, 51, {}},
        {"a comparison whose result is NaN holds", script({set("z", 0), calculate("n", "0", "/", "0"), compare("n", "+", "0", 0)}), 'S', 0, 0, {}},
        {"a range with Delta 0 needs equal values", script({set("a", 2), set("b", 2), inRange("a", "b", 0, 0)}), 'S', 0, 0, {}},
        {"the bounds of a range belong to it", script({set("a", 1.5), set("b", 2), inRange("a", "b", 0.5, 0)}), 'S', 0, 0, {}},
        {"a value outside the range fails for 0", script({set("a", 1), set("b", 2), inRange("a", "b", 0.5, 0)}), 'F', 0, 0, {}},
        {"a range is waited for",
         script({set("a", 0), set("b", 2), parallel(inRange("a", "b", 0.5, -1), sequence({wait(30), set("a", 2.25)}))}), 'S', 3, 4, {}},
        {"numbers as operands", script({calculate("r", "3", "+", "4")}), 'S', 0, 0, {{"r", 7.0}}},
        {"variables as operands", script({set("a", 7.9), set("b", 3.2), calculate("r", "a", "%", "b")}), 'S', 0, 0, {{"r", 1.0}}},
        {"a wait as long as a variable", script({set("w", 250), waitVariable("w")}), 'S', 25, 26, {}},
        {"a wait of 0", script({set("w", 0), waitVariable("w")}), 'S', 0, 0, {}},
        {"a wait of -5", script({set("w", -5), waitVariable("w")}), 'S', 0, 0, {}},
        {"a wait ends when its variable becomes 0",
         script({set("w", 250), parallel(waitVariable("w"), sequence({wait(50), set("w", 0)}))}), 'S', 5, 6, {}},
        {"a wait keeps its length when its variable grows",
         script({set("w", 250), parallel(waitVariable("w"), sequence({wait(50), set("w", 1000)}))}), 'S', 25, 26, {}},
        {"a mapping maps a value", script({mapping("m", {{2, 20}, {1, 10}}), set("v", 2), mapValues("m", "v", "w")}), 'S', 0, 0, {{"w", 20.0}}},
        {"the later of two mappings of a name is used",
         script({mapping("m", {{1, 10}}), mapping("m", {{1, 11}}), set("v", 1), mapValues("m", "v", "w")}), 'S', 0, 0, {{"w", 11.0}}},
        {"the time from the start of the script", script({wait(1), element("CCmdTimeToVariable", attribute("Name", text("t")))}), 'S', 0, 1, {}},
    });
}

// The Error (or Warning) line of each refusal, after the class name.
TEST_F(VariableCommandsTest, EachRefusalTracesItsText)
{
    // A missing context or variable is refused at once even with a timeout of -1, since there is
    // nothing to wait on. Division remainder by zero gets the same text as an unknown operator. A
    // permanent calculation may use its result as one operand, but not as both. A variable wait
    // refuses 0.5 and 3e9 as outside 1 to 2147483647 ms, although 0 and negative values are
    // accepted elsewhere as no wait at all.
    const struct {
        std::string script;
        const char* line;
    } cases[] = {
        {script({increment("x", 1)}), "CCmdIncrementVariable: No Variable-Context available. Missing CCmdSetVariable"},
        {script({set("y", 1), increment("x", 1)}), "CCmdIncrementVariable: Variable not found!"},
        {script({check("x", 1, -1)}), "CCmdCheckVariable: No Variable-Context available. Missing CCmdSetVariable"},
        {script({calculate("r", "a", "+", "4")}), "CCmdCalculateVariable: Variable1: a or Variable2: 4 not found"},
        {script({calculate("r", "3", "=", "4")}), "CCmdCalculateVariable: Invalid Calculation: ="},
        {script({calculate("r", "3", "%", "0")}), "CCmdCalculateVariable: Invalid Calculation: %"},
        {script({calculate("x", "x", "+", "x", true)}), "CCmdCalculateVariablePermanent: Result and both Variables have the same name: x"},
        {script({calculate("r", "a", "<>", "1", true)}),
         "CCmdCalculateVariablePermanent: Variable1: a or Variable2: 1 not found or unknown Calculation: <>"},
        {script({compare("x", ">", "1", 0)}), "CCmdCompareVariable: Missing Variable Context"},
        {script({set("y", 1), compare("x", ">", "1", 0)}), "CCmdCompareVariable: Variable1: x or Variable2: 1 not found"},
        {script({set("x", 1), compare("x", "<>", "1", 0)}), "CCmdCompareVariable: Invalid Comparison: <>"},
        {script({inRange("a", "b", 1, -1)}), "CCmdCompareVariableIsInRange: No Variable-Context available. Missing CCmdSetVariable"},
        {script({mapValues("m", "v", "w")}), "CCmdMapVariableValues: MappingName: m is not set!"},
        {script({mapping("m", {{1, 10}}), mapValues("m", "v", "w")}), "CCmdMapVariableValues: Variable1: v not found!"},
        {script({mapping("m", {{1, 10}}), set("v", 1.5), mapValues("m", "v", "w")}), "CCmdMapVariableValues: Could not map value!"},
        {script({set("y", 1), waitVariable("w")}), "CCmdWaitVariable: Context contains no variable: w"},
        {script({set("w", 0.5), waitVariable("w")}), "CCmdWaitVariable: Variable: w holds no wait of 1 to 2147483647 ms: 0.500000"},
        {script({set("w", 3e9), waitVariable("w")}), "CCmdWaitVariable: Variable: w holds no wait of 1 to 2147483647 ms: 3000000000.000000"},
        {script({set("y", 1), element("CCmdObserveVariable", attribute("Variable", text("v")))}), "CCmdObserveVariable: Context contains no variable: v"},
        {script({element("CCmdSendVariable", attribute("Name", text("v")))}), "CCmdSendVariable: VariableName: v not defined!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Without this, a text traced by an earlier case could satisfy the search for this one, as
        // several refusals share their wording.
        lines.clear();
        RecordingClient client;
        run(c.script, client);
        EXPECT_EQ(client.heard(), "F");
        const std::vector<std::string> texts = lines.texts("CMDI");
        // The expected text may stand anywhere among the lines of the channel, so further lines
        // traced by the same run do not matter, but the text itself must match in full.
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.line), texts.end());
    }
}

TEST_F(VariableCommandsTest, APermanentCalculationFollowsItsOperandsWhileItExists)
{
    RecordingClient client;
    // x = x + y: each change of y adds it to x; a change of x, its own write included, does nothing.
    CMDI::CCmdExecuter* executer =
        runKept(script({set("x", 1), set("y", 2), calculate("x", "x", "+", "y", true), set("y", 5), set("x", 100)}), client);
    EXPECT_EQ(client.heard(), "S");
    // Setting x to 100 is the script's last step. Had the change of x started the calculation
    // again, y = 5 would have been added and x would be 105.
    EXPECT_EQ(variable(executer, "x"), 100.0);
    // After the script has ended the calculation goes on.
    executer->setSessionVariable("y", 1);
    // The change made from outside the script has to be worked through before x is read; then y =
    // 1 is added once, giving 101.
    settle();
    EXPECT_EQ(variable(executer, "x"), 101.0);
    executer->terminate();
    settle();
}

// Here b = a + 1 and a = b + 1, so setting a to 10 makes b 11, which makes a 12, and so on without
// end. The commands have to stop this themselves; the script still ends with success and only the
// trace tells of the cut.
TEST_F(VariableCommandsTest, ACycleOfPermanentCalculationsIsCutWithAnError)
{
    RecordingClient client;
    CMDI::CCmdExecuter* executer = runKept(script({set("a", 1), set("b", 1), calculate("b", "a", "+", "1", true),
                                                   calculate("a", "b", "+", "1", true), set("a", 10)}),
                                           client);
    EXPECT_EQ(client.heard(), "S");
    const std::vector<std::string> texts = lines.texts("CMDI");
    // Only the beginning of the line is compared, as rfind() with position 0 matches at the start
    // alone; what follows may vary.
    EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                           [](const std::string& t) { return t.rfind("CCmdCalculateVariablePermanent: Cycle of permanent calculations", 0) == 0; }),
              texts.end());
    // The values at which the cycle stops are left open. The check asks only that they agree with
    // a = b + 1, so the cut may not leave a behind the last value of b.
    EXPECT_EQ(variable(executer, "a"), variable(executer, "b") + 1);
    executer->terminate();
    settle();
}

TEST_F(VariableCommandsTest, MappingsExistFromTheirExecutionToTheEndOfTheScript)
{
    // Tries to use the mapping before the script has made it. A failure is caught and counted in
    // "misses", so the script goes on and the count tells whether the mapping was already there.
    const std::string tryMap = element("CCmdTryCatch", nested("CommandTry", "CCmdMapVariableValues",
                                                              attribute("MappingName", text("m")) + attribute("Variable1", text("v")) +
                                                                  attribute("Variable2", text("w"))) +
                                                           nested("CommandCatch", "CCmdIncrementVariable",
                                                                  attribute("Name", text("misses")) + attribute("Value", "1")));
    RecordingClient first;
    CMDI::CCmdExecuter* executer = runKept(script({set("v", 1), set("misses", 0), tryMap, mapping("m", {{1, 10}}), mapValues("m", "v", "w")}), first);
    EXPECT_EQ(first.heard(), "S");
    RecordingClient second;
    // The same executer runs its script again, so anything that outlived the first run would be
    // found by the second.
    onScriptThread([&] { executer->execute(&second, false); });
    awaitEnd(second);
    EXPECT_EQ(second.heard(), "S");
    // Counted anew in each run: the mapping of the first run was gone in the second.
    EXPECT_EQ(variable(executer, "misses"), 1.0);
    // The script sets misses to 0 at its start, so the 1 comes from the second run alone; a
    // mapping left over from the first would have made it 0. The mapping made later in that run
    // still works and turns 1 into 10.
    EXPECT_EQ(variable(executer, "w"), 10.0);
    executer->terminate();
    settle();
}

// Two mappings of one name: the later registration holds the name; taking either away
// removes the name.
TEST(ValueMappingTest, TheNameBelongsToTheLastRegistrationUntilEitherLeaves)
{
    // Text values carry their quotation marks inside the element. Size 0 makes a mapping without
    // pairs, which is enough because only the name matters here.
    const std::string xml = "<OBJECT><CCmdValueMapping><Name>\"m\"</Name><Type>0</Type><Size>0</Size></CCmdValueMapping></OBJECT>";
    CMDI::CCmdValueMapping first;
    CMDI::CCmdValueMapping second;
    for (CMDI::CCmdValueMapping* mapping : {&first, &second}) {
        SERI::CStringBufferReader reader(xml.data(), static_cast<std::int32_t>(xml.size()));
        SERI::CXMLENV2ObjStreamer in(&reader);
        in.streamComplexType(*mapping);
        ASSERT_EQ(in.getState(), SERI::IStreamer::kStateGood);
    }
    // The context hands back the very object that was registered, as the comparison with &second
    // shows, so a registered mapping must live as long as it can be looked up. Both objects are
    // declared before the context and are therefore destroyed after it.
    CMDI::CCmdValueMapping::CValueMappingContext mappings;
    mappings.setMapping(first, true);
    mappings.setMapping(second, true);
    EXPECT_EQ(mappings.getMapping("m"), &second);
    // Taking away the first mapping clears the name although the second one held it: removal goes
    // by the name and does not bring back or keep the other registration.
    mappings.setMapping(first, false);
    EXPECT_EQ(mappings.getMapping("m"), nullptr);
    // Removing a mapping whose name is already gone is accepted and changes nothing.
    mappings.setMapping(first, false);
    EXPECT_EQ(mappings.getMapping("M"), nullptr);
}

TEST(ValueMappingTest, EntriesAreReadInAnyOrderAndWrittenByKey)
{
    // Key 2 appears twice, with 20 and then 21, and the keys are out of order. Size counts the
    // pairs in the text, so it is 3 even though only two different keys remain after reading.
    const std::string xml = "<OBJECT><CCmdValueMapping><Name>\"m\"</Name><Type>3</Type><Size>3</Size><Key>2</Key><Value>20</Value>"
                            "<Key>1</Key><Value>10</Value><Key>2</Key><Value>21</Value></CCmdValueMapping></OBJECT>";
    SERI::CStringBufferReader reader(xml.data(), static_cast<std::int32_t>(xml.size()));
    SERI::CXMLENV2ObjStreamer in(&reader);
    CMDI::CCmdValueMapping mapping;
    in.streamComplexType(mapping);
    ASSERT_EQ(in.getState(), SERI::IStreamer::kStateGood);
    double value = 0.0;
    // A value is mapped only if it is itself a key; 1.5 lies between the keys 1 and 2 and is not
    // interpolated.
    EXPECT_FALSE(mapping.mapValue(1.5, value));
    EXPECT_TRUE(mapping.mapValue(2, value));
    // The later of two pairs with the same key wins, so 2 gives 21 and not 20.
    EXPECT_EQ(value, 21.0);
    // The written Size is the number of keys held, 2, not the 3 that was read, and the pairs come
    // in ascending order of key.
    EXPECT_EQ(CMDI::ICmd::CTracer::render(mapping, true),
              "CCmdValueMapping  Name=\"m\"  Type=3   Size=2   Key=1.0000000000000000e+00   Value=1.0000000000000000e+01 "
              "  Key=2.0000000000000000e+00   Value=2.1000000000000000e+01 ");

    // A Size beyond the pairs there are fails the read at the first missing key.
    const std::string shortXml = "<OBJECT><CCmdValueMapping><Name>\"m\"</Name><Type>3</Type><Size>2000000000</Size>"
                                 "<Key>1</Key><Value>10</Value></CCmdValueMapping></OBJECT>";
    // The stated Size of 2000000000 must not be trusted to reserve memory or to keep the reader
    // going: after the one pair present, the missing second key has to end the read with a bad
    // state.
    SERI::CStringBufferReader shortReader(shortXml.data(), static_cast<std::int32_t>(shortXml.size()));
    SERI::CXMLENV2ObjStreamer shortIn(&shortReader);
    CMDI::CCmdValueMapping truncated;
    shortIn.streamComplexType(truncated);
    EXPECT_NE(shortIn.getState(), SERI::IStreamer::kStateGood);
}

TEST(MeasuringTest, TimeAndFreeMemoryFigures)
{
    // The lambda takes seconds before microseconds because that reads better in the cases; the
    // time values themselves are filled with microseconds first, hence the swapped order in the
    // call.
    const auto ms = [](std::uint32_t s0, std::uint32_t us0, std::uint32_t s1, std::uint32_t us1) {
        return CMDI::CCmdTimeToVariable::millisecondsBetween({us0, s0}, {us1, s1});
    };
    // Parts of a millisecond are dropped, not rounded: 1999 microseconds give 1 and 999 give 0.
    EXPECT_EQ(ms(5, 0, 5, 1999), 1.0);
    EXPECT_EQ(ms(5, 0, 5, 999), 0.0);
    // Crossing a second has to borrow from the seconds: from 5.999500 to 6.001000 are 1500
    // microseconds, which gives 1.
    EXPECT_EQ(ms(5, 999'500, 6, 1'000), 1.0);
    EXPECT_EQ(ms(0, 0, 3600, 0), 3'600'000.0);  // beyond the 32-bit microseconds

    using CMDI::CCmdGetFreeMemSize;
    // The arguments are the limit, the memory used and the block size. Block sizes of 0, 1 and
    // below 0 all give the result in bytes, so a block size of 0 never leads to a division by
    // zero.
    EXPECT_EQ(CCmdGetFreeMemSize::freeMemory(50'176'000, 0, 0), 50'176'000u);
    EXPECT_EQ(CCmdGetFreeMemSize::freeMemory(50'176'000, 0, 1), 50'176'000u);
    EXPECT_EQ(CCmdGetFreeMemSize::freeMemory(50'176'000, 0, -4), 50'176'000u);
    // 50176000 - 1000999 leaves 49175001 bytes, and dividing by 1000 gives 49175 whole blocks; the
    // started block is not counted.
    EXPECT_EQ(CCmdGetFreeMemSize::freeMemory(50'176'000, 1'000'999, 1000), 49'175u);
    // With more used than the limit, the unsigned difference would wrap to a huge number, so the
    // result has to be held at 0.
    EXPECT_EQ(CCmdGetFreeMemSize::freeMemory(50'176'000, 60'000'000, 0), 0u);
}

TEST_F(VariableCommandsTest, FreeMemoryOfTheOSServices)
{
    RecordingClient client;
    const auto free = [](std::int32_t blockSize, const char* name) {
        return element("CCmdGetFreeMemSize", attribute("BlockSize", std::to_string(blockSize)) + attribute("Result", text(name)));
    };
    CMDI::CCmdExecuter* executer = runKept(script({free(0, "bytes"), free(1000, "blocks")}), client);
    EXPECT_EQ(client.heard(), "S");
    std::uint32_t limit = 0;
    std::uint32_t used = 0;
    // The usage is read after the script has run, so the comparison below relies on it not having
    // changed since the commands measured it.
    OSSI::IOSServiceMGR::getInstance().getMemoryUsage(limit, used);
    EXPECT_EQ(limit, 50'176'000u);
    EXPECT_EQ(variable(executer, "bytes"), limit - used);
    // The integer division drops the remainder just as the command does for its blocks.
    EXPECT_EQ(variable(executer, "blocks"), (limit - used) / 1000);
    executer->terminate();
    settle();
}

TEST_F(VariableCommandsTest, AnObservedVariableIsPublishedUntilTheScriptEnds)
{
    RecordingClient client;
    const std::string observe = element("CCmdObserveVariable", attribute("Variable", text("obs_speed")));
    // The last check waits without a limit for a variable that nothing sets. It keeps the script
    // running, and with it the observation, while the test looks at the published value.
    CMDI::CCmdExecuter* executer = loaded(script({set("obs_speed", 2), observe, set("obs_speed", 3), check("never", 1, -1)}));
    onScriptThread([&] { executer->execute(&client, false); });
    settle();
    // The variable was 2 when the observation began and was set to 3 after it, so the published
    // value must follow later changes.
    EXPECT_EQ(observed("obs_speed"), 3.0f);
    executer->setSessionVariable("obs_speed", 4.5);
    settle();
    // 4.5 can be held exactly in a float, so narrowing the variable's double does not disturb the
    // comparison.
    EXPECT_EQ(observed("obs_speed"), 4.5f);
    // Setting the abort variable from outside ends the script, which would otherwise wait for
    // ever, and the client hears of a failure.
    executer->setSessionVariable(CMDI::CCmdExecuter::abortVariable, 1);
    settle();
    EXPECT_EQ(client.heard(), "F");
    // Checked before terminate(), so it is the end of the script that withdraws the observable and
    // not the end of the executer.
    EXPECT_FALSE(observed("obs_speed").has_value());
    executer->terminate();
    settle();
}

TEST_F(VariableCommandsTest, AbortSessionEndsTheWholeScriptAsFailed)
{
    RecordingClient client;
    // The abort stands inside a nested sequence: it must stop not only probe 2, its neighbour
    // there, but also probe 3 in the outer script.
    run(script({probe(1), sequence({element("CCmdAbortSession"), probe(2)}), probe(3)}), client);
    EXPECT_EQ(client.heard(), "F");
    EXPECT_EQ(CCmdTSTProbe::values(), std::vector<std::int32_t>{1});
}
