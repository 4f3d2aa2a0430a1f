// Every block of the network on constant inputs, and the two blocks with memory on inputs the
// test changes (the monoflop on a clock of the test's own).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "EmulatorTesting.h"
#include "emulator/PFE/CEmulatorClock.h"
#include "emulator/PFE/CInputExpression.h"
#include "emulator/PFE/CMsgPFETick.h"
#include "emulator/PFE/CParameterSensor.h"
#include "emulator/PFE/ExpressionLock.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"

using namespace emulator_testing;

namespace {

// Builds namespace files from text, loads them on the emulator thread and checks what each
// expression holds, first with constant inputs and then while inputs change. The blocks with a
// notion of time run on a clock variable that the test moves by hand, and on ticks it sends
// itself. The gauge and the sensor are judged by the parameter change requests that a receiver on
// the same thread collects. A test loads first, then starts messaging if it needs ticks, then
// creates its senders and receivers, and flushes the worker before it looks at the results.
constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN compares unequal even to itself, so a table row expecting it is checked with std::isnan and
// not with an equality macro.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One constant input of a block. The value stays text because it is written into the file as it
// is, so the loader's number parsing is exercised too.
struct Input {
    const char* key;
    const char* value;
};

// Wraps the inputs as ConstantExpression children of one entry. For example, Addition with
// SummandA 1.5 and SummandB 2 becomes an Addition entry with two nested constants, which needs no
// other top-level entry.
std::string block(const std::string& key, const std::string& type, const std::vector<Input>& inputs,
                  const std::string& attributes = "")
{
    std::string nested;
    for (const Input& input : inputs) nested += constant(input.key, input.value);
    return expression(key, type, attributes, nested);
}

// Adds access to expressions by name from the test thread, and a clock that moves only when a test
// changes it.
class ExpressionBlocksTest : public EmulatorTest {
protected:
    void TearDown() override
    {
        // The source is set without an object and would outlast this fixture, so the test's clock
        // is taken out before the rest is torn down.
        PFE::CEmulatorClock::setSource(nullptr);
        EmulatorTest::TearDown();
    }

    double value(const std::string& name)
    {
        // The read happens on the test thread while the expressions belong to the emulator thread,
        // so it is made under the lock of the expressions.
        OSSI::CMutexGuard guard(PFE::expressionLock());
        return top(name).getValue();
    }
    void set(const std::string& name, double value)
    {
        // The change runs on the emulator thread, and run returns only after it is done, so a
        // check on the next line sees its effect. An unknown name, or an expression that is not an
        // input, throws instead of being skipped.
        emulator->run([&] { dynamic_cast<PFE::CInputExpression&>(top(name)).setValue(value); });
    }

    // Static because the clock takes a plain function, which cannot carry a fixture object. The
    // value survives from one test to the next, so each test that uses it sets its own start.
    static inline std::int64_t s_now = 0;
    static std::int64_t now() { return s_now; }
};

}  // namespace

TEST_F(ExpressionBlocksTest, EachBlockComputesItsValue)
{
    struct Case {
        std::string type;
        std::vector<Input> inputs;
        double expected;
        std::string attributes = "";
    };
    // The rows also pin the edges. Any non-zero input counts as true, even -1. Equality has a
    // tolerance: a difference of 1e-14 is equal, 1e-12 is not. Conversion to digital rounds down,
    // not towards zero: -0.0005 * 1000 = -0.5 gives -1. The AB signal is that count modulo 4: 301
    // gives 1 and 999 gives 3. A flipflop with reset and set both at 0 gives 1, and one loaded
    // with its clock already at 1 takes its data.
    const std::vector<Case> cases = {
        {"Addition", {{"SummandA", "1.5"}, {"SummandB", "2"}}, 3.5},
        {"Substraction", {{"Minuend", "5"}, {"Subtrahend", "2"}}, 3},
        {"Multiplication", {{"FactorA", "-3"}, {"FactorB", "0.5"}}, -1.5},
        {"Division", {{"Dividend", "1"}, {"Divisor", "4"}}, 0.25},
        {"Division", {{"Dividend", "1"}, {"Divisor", "0"}}, kInf},
        {"Division", {{"Dividend", "0"}, {"Divisor", "0"}}, kNaN},
        {"Negation", {{"Input", "0.5"}}, 0},
        {"Negation", {{"Input", "0"}}, 1},
        {"Conjunction", {{"InputA", "2"}, {"InputB", "-1"}}, 1},
        {"Conjunction", {{"InputA", "0"}, {"InputB", "1"}}, 0},
        {"Disjunction", {{"InputA", "0"}, {"InputB", "0"}}, 0},
        {"Disjunction", {{"InputA", "0"}, {"InputB", "0.1"}}, 1},
        {"ALessThanBComparsion", {{"AValue", "2"}, {"BValue", "2"}}, 0},
        {"ALessThanBComparsion", {{"AValue", "1"}, {"BValue", "2"}}, 1},
        {"AGreaterThanBComparsion", {{"AValue", "3"}, {"BValue", "2"}}, 1},
        {"AEqualBComparsion", {{"AValue", "1.0"}, {"BValue", "1.00000000000001"}}, 1},
        {"AEqualBComparsion", {{"AValue", "1.0"}, {"BValue", "1.000000000001"}}, 0},
        {"Condition", {{"Condition", "-1"}, {"TrueValue", "7"}, {"FalseValue", "8"}}, 7},
        {"Condition", {{"Condition", "0"}, {"TrueValue", "7"}, {"FalseValue", "8"}}, 8},
        {"ConstantExpression", {}, 2.5, attribute("Value", "Float", "2.5")},
        {"DigitalToFloatingConversion", {{"DigitalValue", "301"}, {"Denominator", "1000"}}, 0.301},
        {"DigitalToFloatingConversion", {{"DigitalValue", "1"}, {"Denominator", "0"}}, kInf},
        {"FloatingToDigitalConversion", {{"FloatingValue", "0.30"}, {"Denominator", "1000"}}, 300},
        {"FloatingToDigitalConversion", {{"FloatingValue", "0.3017"}, {"Denominator", "1000"}}, 301},
        {"FloatingToDigitalConversion", {{"FloatingValue", "-0.0005"}, {"Denominator", "1000"}}, -1},
        {"FloatingToDigitalConversion", {{"FloatingValue", "1.5"}, {"Denominator", "0"}}, kNaN},
        {"FloatingToABSignalConversion", {{"FloatingValue", "0.30"}, {"Denominator", "1000"}}, 0},
        {"FloatingToABSignalConversion", {{"FloatingValue", "0.3017"}, {"Denominator", "1000"}}, 1},
        {"FloatingToABSignalConversion", {{"FloatingValue", "0.999"}, {"Denominator", "1000"}}, 3},
        {"DFlipflop", {{"InputClock", "0"}, {"InputData", "0.7"}, {"InputNotReset", "0"}, {"InputNotSet", "0"}}, 1},
        {"DFlipflop", {{"InputClock", "1"}, {"InputData", "0.7"}, {"InputNotReset", "1"}, {"InputNotSet", "1"}}, 0.7},
    };
    std::string entries;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The index makes the key unique, since several rows share a type and the expressions are
        // looked up by key.
        entries += block("case" + std::to_string(i), cases[i].type, cases[i].inputs, cases[i].attributes);
    }
    entries += constant("target", "42") + reference("reference", "target");
    // All rows share one namespace, so a single refused row fails the whole load; the trace lines
    // are printed to show which one.
    ASSERT_TRUE(load(document(entries))) << testing::PrintToString(traced());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const double got = value("case" + std::to_string(i));
        if (std::isnan(cases[i].expected)) {
            EXPECT_TRUE(std::isnan(got)) << cases[i].type << " case " << i;
        } else {
            // Allows a few units in the last place, as quotients such as 301 / 1000 have no exact
            // binary form. Equal infinities pass as well.
            EXPECT_DOUBLE_EQ(got, cases[i].expected) << cases[i].type << " case " << i;
        }
    }
    EXPECT_EQ(value("reference"), 42);
}

TEST_F(ExpressionBlocksTest, TheFlipflopTakesDataOnlyWhenTheClockLeavesExactlyZero)
{
    // The flipflop stands before the inputs it refers to, so the references must resolve whatever
    // the order of the entries.
    const std::string entries = expression("ff", "DFlipflop", "",
                                           reference("InputClock", "clock") + reference("InputData", "data") +
                                               constant("InputNotReset", "1") + constant("InputNotSet", "1")) +
                                floatingInput("clock", "Clock", "0") + floatingInput("data", "Data", "0.7");
    ASSERT_TRUE(load(document(entries)));
    // The clock is at 0 after loading, so there has been no edge yet and the data 0.7 is not
    // taken.
    EXPECT_EQ(value("ff"), 0);
    set("clock", 1);
    EXPECT_EQ(value("ff"), 0.7);
    set("clock", 0.5);
    set("data", 0.2);
    set("clock", 1);  // from 0.5, not from 0
    EXPECT_EQ(value("ff"), 0.7);
    set("clock", 0);
    set("clock", 2);
    // The step from 0 to 2 is an edge like the one to 1: what counts is the value left, not the
    // value reached. The 0.2 set earlier is taken only now.
    EXPECT_EQ(value("ff"), 0.2);
}

TEST_F(ExpressionBlocksTest, TheMonoflopPulsesForItsTimeOnTheClockAndTicks)
{
    PFE::CEmulatorClock::setSource(&now);
    // The clock counts microseconds while the attribute Time counts seconds, so a Time of 2 is
    // 2'000'000 on this clock.
    s_now = 1'000'000;
    const std::string entries =
        expression("pulse", "Monoflop", attribute("Time", "UnsignedInteger", "2"),
                   reference("InputB", "b") + reference("InputNotA", "notA") + reference("InputNotReset", "notReset")) +
        floatingInput("b", "B", "1") + floatingInput("notA", "NotA", "1") + floatingInput("notReset", "NotReset", "1");
    ASSERT_TRUE(load(document(entries)));
    MSGI::IMsgChannel::startMessaging();
    auto* ticks = &makeOn<PFE::CMsgPFETick::CMsgPFETickSender>(*emulator);
    // The flush lets the receivers take the tick before the test reads a value; sending alone
    // would leave the check racing with them.
    auto tick = [&] {
        emulator->run([&] { ticks->send(); });
        emulator->flush();
    };

    EXPECT_EQ(value("pulse"), 0);
    set("notA", 0);  // falling edge
    EXPECT_EQ(value("pulse"), 1);
    s_now += 2'000'000;  // exactly 2 s: not more than Time
    tick();
    EXPECT_EQ(value("pulse"), 1);
    // Now 2.01 s after the edge. No input changes here, so it is the tick that makes the block
    // look at the clock and end the pulse.
    s_now += 10'000;
    tick();
    EXPECT_EQ(value("pulse"), 0);

    set("notA", 1);
    set("notA", 0);
    EXPECT_EQ(value("pulse"), 1);
    set("notReset", 0);  // during the pulse: 0 at once
    EXPECT_EQ(value("pulse"), 0);

    set("notReset", 1);
    set("b", 0);
    set("notA", 1);
    set("notA", 0);  // InputB at 0: no pulse
    EXPECT_EQ(value("pulse"), 0);
}

// A pulse longer than the 32-bit microsecond range still ends.
TEST_F(ExpressionBlocksTest, TheMonoflopMeasuresLongPulsesIn64Bits)
{
    // 3000 s are 3'000'000'000 microseconds, above the signed 32-bit limit of 2'147'483'647. This
    // test sends no ticks: the block is made to look at the clock by changes of its input.
    PFE::CEmulatorClock::setSource(&now);
    s_now = 0;
    const std::string entries =
        expression("pulse", "Monoflop", attribute("Time", "UnsignedInteger", "3000"),
                   constant("InputB", "1") + reference("InputNotA", "notA") + constant("InputNotReset", "1")) +
        floatingInput("notA", "NotA", "1");
    ASSERT_TRUE(load(document(entries)));
    set("notA", 0);
    EXPECT_EQ(value("pulse"), 1);
    // 2999 s have passed, one less than Time. The change of notA to 0.5 is a rise, so it causes a
    // new evaluation without starting a new pulse.
    s_now += 2'999'000'000;
    set("notA", 0.5);
    EXPECT_EQ(value("pulse"), 1);
    // 3001 s in all, so the next evaluation must end the pulse. The step from 0.5 to 0.6 is again
    // no falling edge.
    s_now += 2'000'000;
    set("notA", 0.6);
    EXPECT_EQ(value("pulse"), 0);
}

namespace {

// The readings of QEL_THREAD_TENSION_MEASURED that reach the machine.
class MeasuredRequests : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver {
public:
    // Subscribes in the constructor, so the object has to be made on the thread that is to
    // receive, which makeOn does.
    MeasuredRequests() { subscribe(633, true); }
    void receive(const PARI::CMsgPARChangeParameter& m) override
    {
        readings.push_back(m.getParameter()->getValue(PARI::CParameter::Temp, true)->getFloat());
    }
    std::vector<float> readings;
};

}  // namespace

TEST_F(ExpressionBlocksTest, TheGaugeReportsItsReadingOnEveryTickWhileAttached)
{
    const std::string entries =
        expression("gauge", "ParameterGauge", attribute("ParameterId", "UnsignedInteger", "633"),
                   reference("Attached", "attached") + reference("Value", "grams")) +
        floatingInput("attached", "Attached", "0") + floatingInput("grams", "Grams", "50");
    ASSERT_TRUE(load(document(entries)));
    MSGI::IMsgChannel::startMessaging();
    auto* ticks = &makeOn<PFE::CMsgPFETick::CMsgPFETickSender>(*emulator);
    // Created before the first tick, so that a request sent too early, while still detached, would
    // be recorded and fail the test.
    auto* measured = &makeOn<MeasuredRequests>(*emulator);
    auto tick = [&] {
        emulator->run([&] { ticks->send(); });
        emulator->flush();
        // The first flush delivers the tick; the request that the gauge sends in answer is queued
        // behind it and needs the second.
        emulator->flush();
    };
    tick();
    set("grams", 60);
    // The gauge follows its input while detached as well; Attached decides only about the
    // reporting.
    EXPECT_EQ(value("gauge"), 60) << "it shows its reading";
    set("attached", 1);
    tick();
    tick();
    set("grams", 75.5);
    tick();
    set("attached", 0);
    tick();
    // The ticks before attaching and after detaching add nothing, and the two ticks at 60 give two
    // entries although nothing changed between them. The list is compared on the emulator thread,
    // where it is filled. 60 and 75.5 are exact as floats, so plain equality holds.
    emulator->run([&] { EXPECT_EQ(measured->readings, (std::vector<float>{60.0F, 60.0F, 75.5F})); });
}

namespace {

// The requests of QEL_PRESSER_FOOT_IS_UP that reach the machine, as 0 and 1.
class FootRequests : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver {
public:
    FootRequests() { subscribe(54, true); }
    void receive(const PARI::CMsgPARChangeParameter& m) override
    {
        // Stored as int, which avoids the packed std::vector<bool> and prints as 0 and 1 when a
        // check fails.
        readings.push_back(m.getParameter()->getValue(PARI::CParameter::Temp, true)->getBool() ? 1 : 0);
    }
    std::vector<int> readings;
};

}  // namespace

// At the start and after each change the sensor asks for its reading, every half second until
// the parameter is announced with it; a value announced in between (the display's own) stays.
TEST_F(ExpressionBlocksTest, TheSensorRequestsItsReadingUntilItIsAnnounced)
{
    const std::string entries = expression("foot", "ParameterSensor", attribute("ParameterId", "UnsignedInteger", "54"),
                                           reference("Value", "lever")) +
                                floatingInput("lever", "Lever", "0");
    ASSERT_TRUE(load(document(entries))) << testing::PrintToString(traced());
    MSGI::IMsgChannel::startMessaging();
    auto* ticks = &makeOn<PFE::CMsgPFETick::CMsgPFETickSender>(*emulator);
    auto* announcer = &makeOn<PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender>(*emulator);
    auto* requests = &makeOn<FootRequests>(*emulator);
    // Each tick is delivered before the next is sent, so n ticks are n separate steps for the
    // sensor; the last flush is for a request caused by the final tick.
    auto tick = [&](int n) {
        for (int i = 0; i < n; ++i) {
            emulator->run([&] { ticks->send(); });
            emulator->flush();
        }
        emulator->flush();
    };
    // Plays the machine's part: it announces parameter 54 with the value, which is what ends the
    // sensor's repeated requests.
    auto announce = [&](bool up) {
        emulator->run([&] { announcer->send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(54, new PARI::CVariant(up)))); });
        emulator->flush();
        emulator->flush();
    };
    // Copies the list on the emulator thread, so the test never reads it while a request is being
    // added.
    auto seen = [&] {
        std::vector<int> readings;
        emulator->run([&] { readings = requests->readings; });
        return readings;
    };
    tick(1);
    EXPECT_EQ(seen(), (std::vector<int>{0})) << "at the start";
    // The repeat is due one tick later than this: after the request, kRetryTicks ticks stay silent
    // and the next one asks again.
    tick(PFE::CParameterSensor::kRetryTicks);
    EXPECT_EQ(seen(), (std::vector<int>{0})) << "not again within half a second";
    tick(1);
    EXPECT_EQ(seen(), (std::vector<int>{0, 0})) << "again while it is not announced";
    announce(false);
    // Twice the retry interval, so a sensor that had missed the announcement would have asked
    // again by now.
    tick(2 * PFE::CParameterSensor::kRetryTicks);
    EXPECT_EQ(seen(), (std::vector<int>{0, 0}));
    set("lever", 1);
    tick(1);
    announce(true);
    // The first announcement confirms the lever's 1; the second contradicts it. The sensor must
    // not answer with a new request, or it would fight over the value.
    announce(false);
    tick(2 * PFE::CParameterSensor::kRetryTicks);
    EXPECT_EQ(seen(), (std::vector<int>{0, 0, 1})) << "the display's false stays until the lever moves";
    set("lever", 0);
    tick(1);
    // The lever's move to 0 is requested although false was the value last announced: the request
    // follows the change of the input, not a difference from the parameter.
    EXPECT_EQ(seen(), (std::vector<int>{0, 0, 1, 0}));
}

TEST_F(ExpressionBlocksTest, ASensorOfATextParameterIsRefused)
{
    EXPECT_FALSE(load(document(expression("name", "ParameterSensor", attribute("ParameterId", "UnsignedInteger", "665"),
                                          constant("Value", "1")))));
    // Only the presence of a trace line is checked, not its wording. The load may fail while
    // reading or while initialising; the helper gives false for both.
    EXPECT_FALSE(traced().empty());
}

TEST_F(ExpressionBlocksTest, AGaugeOfAParameterOutsideTheCatalogueIsRefused)
{
    // Both inputs are supplied, so the parameter number is what is left to refuse.
    EXPECT_FALSE(load(document(expression("gauge", "ParameterGauge", attribute("ParameterId", "UnsignedInteger", "707"),
                                          constant("Attached", "1") + constant("Value", "1")))));
    EXPECT_FALSE(traced().empty());
}

// The arithmetic blocks and a reference behind an input that changes: what a propagation leaves
// in each, NaN and the infinite quotient included.
TEST_F(ExpressionBlocksTest, TheArithmeticBlocksFollowAChangingInput)
{
    const auto of = [](const std::string& key, const std::string& name) { return reference(key, name); };
    const std::string entries =
        floatingInput("x", "x", "0") + expression("sum", "Addition", "", of("SummandA", "x") + constant("SummandB", "2")) +
        expression("difference", "Substraction", "", constant("Minuend", "5") + of("Subtrahend", "x")) +
        expression("product", "Multiplication", "", of("FactorA", "x") + constant("FactorB", "-3")) +
        expression("quotient", "Division", "", constant("Dividend", "1") + of("Divisor", "x")) + of("copy", "x");
    ASSERT_TRUE(load(document(entries))) << testing::PrintToString(traced());
    struct Case {
        double x;
        double sum, difference, product, quotient;
    };
    // Starts with 4 because x is loaded as 0, which makes every row a real change. The row after
    // NaN shows that the blocks recover: x = 1 gives 3, 4, -3 and 1 again.
    const Case cases[] = {{4, 6, 1, -12, 0.25}, {0, 2, 5, 0, kInf}, {-0.5, 1.5, 5.5, 1.5, -2}, {kNaN, kNaN, kNaN, kNaN, kNaN}, {1, 3, 4, -3, 1}};
    for (const Case& c : cases) {
        set("x", c.x);
        const std::pair<const char*, double> expected[] = {
            {"sum", c.sum}, {"difference", c.difference}, {"product", c.product}, {"quotient", c.quotient}, {"copy", c.x}};
        for (const auto& [name, want] : expected) {
            // Read without the lock, which works because set has already waited for the emulator
            // thread and nothing else changes the inputs here.
            const double got = top(name).peekValue();
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got)) << name << " at " << c.x;
            } else {
                EXPECT_EQ(got, want) << name << " at " << c.x;
            }
        }
    }
}

// A chain of blocks, each reading the one before through a reference, takes what the plain
// arithmetic gives at every step; a block that does not change stops what follows it.
TEST_F(ExpressionBlocksTest, AChainOfBlocksFollowsItsInputStepByStep)
{
    // The first input refers to the expression named a, the second is the constant b. Mind the
    // argument order: the name comes before its key for a, and after it for b.
    const auto link = [](const std::string& key, const std::string& type, const std::string& a, const std::string& aKey,
                         const std::string& bKey, const std::string& b) {
        return expression(key, type, "", reference(aKey, a) + constant(bKey, b));
    };
    const std::string entries =
        floatingInput("x", "x", "0") + link("sum", "Addition", "x", "SummandA", "SummandB", "0.5") +
        link("product", "Multiplication", "sum", "FactorA", "FactorB", "3") +
        link("difference", "Substraction", "product", "Minuend", "Subtrahend", "1") +
        link("quotient", "Division", "difference", "Dividend", "Divisor", "4") +
        expression("selected", "Condition", "", constant("Condition", "1") + reference("TrueValue", "quotient") + constant("FalseValue", "0")) +
        link("zero", "Multiplication", "selected", "FactorA", "FactorB", "0") + link("one", "Addition", "zero", "SummandA", "SummandB", "1");
    ASSERT_TRUE(load(document(entries))) << testing::PrintToString(traced());
    // For x = 1 the chain gives 1.5, 4.5, 3.5 and 0.875. The 0.0 comes after 1e9, so it is a
    // change and not the loaded value again.
    for (const double x : {1.0, -2.5, 1e9, 0.0, 7.25}) {
        set("x", x);
        // Does the same double operations in the same order as the blocks, so the results can be
        // compared exactly.
        const double expected = ((x + 0.5) * 3 - 1) / 4;
        EXPECT_EQ(top("sum").peekValue(), x + 0.5) << x;
        EXPECT_EQ(top("product").peekValue(), (x + 0.5) * 3) << x;
        EXPECT_EQ(top("quotient").peekValue(), expected) << x;
        EXPECT_EQ(top("selected").peekValue(), expected) << x;
        // For x = -2.5 the quotient is -1.75 and the product with 0 is negative zero, which still
        // compares equal to 0.0.
        EXPECT_EQ(top("zero").peekValue(), 0.0) << x;
        EXPECT_EQ(top("one").peekValue(), 1.0) << x;
    }
}
