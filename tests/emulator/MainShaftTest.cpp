// The emulated main shaft: the rotor turns on the emulator tick, the machine position walks
// the encoder ring and tells the drive of every marked position it passes.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "EmulatorTesting.h"
#include "io/IOPI/IAnalogIO.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IMachinePosition.h"

using namespace emulator_testing;

namespace {

using Reached = InterruptRecorder::Reached;

class MainShaftTest : public PointsTest {
protected:
    // A rotor at its initial angle on a settable speed, and the position of a settable count on
    // a ring of 360.
    bool loadShaft(const std::string& initial = "0", const std::string& rangeMin = "0")
    {
        return load(document(
            floatingInput("speed", "Speed", "0") + floatingInput("count", "Count", "0") +
            expression("rotor", "Rotor", attribute("InitialValue", "Float", initial), reference("Input", "speed")) +
            expression("shaft", "MachinePositionInputPoint",
                       attribute("Description", "String", "shaft") + attribute("RangeMin", "UnsignedInteger", rangeMin) +
                           attribute("RangeMax", "UnsignedInteger", "359"),
                       reference("Value", "count"))));
    }
    IOPI::IMachinePosition& shaft() { return as<IOPI::IMachinePosition>("IO_MachinePosition"); }
    std::int32_t position()
    {
        std::int32_t p = -1;
        EXPECT_TRUE(shaft().getPosition(p));
        return p;
    }
};

}  // namespace

TEST_F(MainShaftTest, TheRotorAdvancesBySpeedTimesTheTickAndWrapsIntoOneTurn)
{
    struct Case {
        const char* initial;
        double speed;
        double after;
    };
    // Turns per second; one tick is 10 ms.
    const Case cases[] = {{"0.9", 20.0, 0.1}, {"0.1", -20.0, 0.9}, {"0.2", 250.0, 0.7}, {"0.5", 0.0, 0.5}};
    for (const Case& c : cases) {
        ASSERT_TRUE(loadShaft(c.initial));
        set("speed", c.speed);
        // The first tick after it was made only starts it.
        ticks(1);
        EXPECT_DOUBLE_EQ(top("rotor").peekValue(), std::stod(c.initial)) << c.initial;
        ticks(1);
        EXPECT_NEAR(top("rotor").peekValue(), c.after, 1e-12) << c.initial << " at " << c.speed;
        emulator->run([this] { spaces.clear(); });
    }
}

namespace {

// Reads the expression it is connected to and counts its computations.
class Reader : public PFE::CExpression {
public:
    const char* getName() const override { return "Reader"; }
    void resolve() override {}
    double compute() override
    {
        ++computed;
        return getInputs().empty() ? 0.0 : getInputs()[0]->getValue();
    }
    std::atomic<int> computed{0};
};

}  // namespace

// A tick that leaves the angle as it is starts no propagation, and the rotor says it needs no
// ticks until something may have changed its speed.
TEST_F(MainShaftTest, AStandingRotorStartsNoPropagationAndNeedsNoTicks)
{
    ASSERT_TRUE(loadShaft("1.25"));
    PFE::CExpression& rotor = top("rotor");
    const auto& beat = dynamic_cast<const PFE::CMsgPFETick::CMsgPFETickReceiver&>(rotor);
    auto* reader = PFE::CExpression::make<Reader>();
    emulator->run([&] {
        reader->setFullName("reader");
        reader->appendInput(&rotor);
        rotor.addDependant(reader);
        space().addExpression("reader", reader);
    });
    EXPECT_TRUE(beat.needsTicks()) << "until its first tick";
    ticks(1);
    EXPECT_TRUE(beat.needsTicks()) << "the next tick takes the angle into one turn";
    ticks(1);
    EXPECT_EQ(rotor.peekValue(), 0.25);
    EXPECT_EQ(reader->computed, 1);
    EXPECT_FALSE(beat.needsTicks());
    ticks(5);
    EXPECT_EQ(reader->computed, 1);

    // Ten turns a second: a tenth of a turn each tick.
    set("speed", 10.0);
    EXPECT_TRUE(beat.needsTicks());
    ticks(2);
    EXPECT_NEAR(rotor.peekValue(), 0.45, 1e-12);
    EXPECT_EQ(reader->computed, 3);
    EXPECT_TRUE(beat.needsTicks());
    set("speed", 0.0);
    EXPECT_TRUE(beat.needsTicks()) << "the next tick tells";
    ticks(1);
    EXPECT_FALSE(beat.needsTicks());
    // Slower than the network sees: 1e-14 of a turn each tick.
    set("speed", 1e-12);
    ticks(3);
    EXPECT_FALSE(beat.needsTicks());
    EXPECT_NEAR(rotor.peekValue(), 0.45, 1e-12);
    EXPECT_EQ(reader->computed, 3);
}

// The rotor reads its speed only at its ticks, so its speed may depend on its own angle: a
// shaft that turns until it reaches half a turn, then stands and needs no ticks. Any other loop
// of inputs is still refused.
TEST_F(MainShaftTest, ASpeedThatDependsOnTheRotorsOwnAngleIsNoCycle)
{
    const std::string untilHalfATurn = expression(
        "Input", "Condition", "",
        expression("Condition", "ALessThanBComparsion", "", reference("AValue", "rotor") + constant("BValue", "0.5")) +
            constant("TrueValue", "10") + constant("FalseValue", "0"));
    ASSERT_TRUE(load(document(expression("rotor", "Rotor", attribute("InitialValue", "Float", "0"), untilHalfATurn))))
        << testing::PrintToString(traced());
    const auto& beat = dynamic_cast<const PFE::CMsgPFETick::CMsgPFETickReceiver&>(top("rotor"));
    std::vector<double> angles;
    for (int i = 0; i < 8; ++i) {
        ticks(1);
        angles.push_back(top("rotor").peekValue());
    }
    const std::vector<double> expected = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.5, 0.5};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(angles[i], expected[i], 1e-12) << i;
    EXPECT_FALSE(beat.needsTicks());

    const std::string loop = expression("sum", "Addition", "", reference("SummandA", "sum") + constant("SummandB", "1"));
    EXPECT_FALSE(load(document(loop)));
}

TEST_F(MainShaftTest, MarkedPositionsArePassedTheShorterWayRoundTheRing)
{
    ASSERT_TRUE(loadShaft());
    InterruptRecorder drive;
    EXPECT_TRUE(shaft().setInterruptCB(&drive));
    bool synchronised = false;
    EXPECT_TRUE(shaft().isSynchronized(synchronised) && synchronised);
    EXPECT_EQ(IOPI::INumericIOPoint::fromIOPoint(pointNamed("IO_MachinePosition"))->getRangeMax(), 359);
    struct Case {
        double from;
        double to;
        std::vector<std::int32_t> marks;
        std::vector<Reached> reached;
    };
    const Case cases[] = {
        {350, 10, {355, 5}, {{355, true}, {5, true}}},
        {10, 350, {5, 355}, {{5, false}, {355, false}}},
        // Just across the wrap, both ways.
        {358, 1, {359, 0, 1}, {{359, true}, {0, true}, {1, true}}},
        {1, 358, {0, 359, 358}, {{0, false}, {359, false}, {358, false}}},
        // Half the ring keeps the direction of the plain difference.
        {0, 180, {1, 180}, {{1, true}, {180, true}}},
        {180, 0, {179, 0}, {{179, false}, {0, false}}},
        // The new position counts, the old one does not.
        {10, 12, {10, 12}, {{12, true}}},
        {12.9, 12.2, {12}, {}},
    };
    for (const Case& c : cases) {
        set("count", c.from);
        for (std::int32_t mark : c.marks) EXPECT_TRUE(shaft().enablePositionInterrupt(mark));
        drive.takeReached();
        set("count", c.to);
        EXPECT_EQ(drive.takeReached(), c.reached) << c.from << " to " << c.to;
        EXPECT_EQ(position(), static_cast<std::int32_t>(c.to));
        for (std::int32_t mark : c.marks) EXPECT_TRUE(shaft().disablePositionInterrupt(mark));
    }
}

TEST_F(MainShaftTest, WithoutACallbackTheShaftOnlyTakesItsPositionAndTheSyncCallbackHearsAtOnce)
{
    ASSERT_TRUE(loadShaft());
    shaft().enablePositionInterrupt(5);
    set("count", 10);
    EXPECT_EQ(position(), 10);
    InterruptRecorder drive;
    shaft().setInterruptCB(&drive);
    EXPECT_TRUE(drive.takeReached().empty());
    EXPECT_TRUE(shaft().setSyncCB(&drive));
    EXPECT_EQ(drive.takeReached(), (std::vector<Reached>{{10, true}}));
    EXPECT_FALSE(shaft().setSyncLostCB(&drive));
}

TEST_F(MainShaftTest, AValueOutsideTheRingIsTakenRoundItAndReportedOnce)
{
    ASSERT_TRUE(loadShaft());
    InterruptRecorder drive;
    shaft().setInterruptCB(&drive);
    shaft().enablePositionInterrupt(0);
    shaft().enablePositionInterrupt(20);
    set("count", 400);
    EXPECT_EQ(position(), 40);
    EXPECT_EQ(drive.takeReached(), (std::vector<Reached>{{20, true}}));
    set("count", -36);
    EXPECT_EQ(position(), 324);
    EXPECT_EQ(drive.takeReached(), (std::vector<Reached>{{20, false}, {0, false}}));
    ASSERT_EQ(traced().size(), 1u) << testing::PrintToString(traced());
    EXPECT_NE(traced()[0].find("the position 400 lies outside the ring of 360 counts; taken as 40"), std::string::npos)
        << traced()[0];
}

TEST_F(MainShaftTest, ARangeThatDoesNotStartAtZeroIsRefused)
{
    EXPECT_FALSE(loadShaft("0", "1"));
    ASSERT_EQ(traced().size(), 1u) << testing::PrintToString(traced());
    EXPECT_TRUE(traced()[0].ends_with(": shaft: RangeMin must be 0, not 1")) << traced()[0];
}

using MainShaftDeathTest = MainShaftTest;

TEST_F(MainShaftDeathTest, MarkingAPositionOutsideTheRangeIsAFailedCheck)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(loadShaft());
    EXPECT_DEATH(
        {
            TCSI::setTraceController(nullptr);
            shaft().enablePositionInterrupt(400);
        },
        "Assertion failed");
}

namespace {

// A motor output turning the rotor, the rotor scaled to 144 counts, and a lamp output read back
// through a digital input.
std::string loadedMachine()
{
    return document(
        outputPoint("motor", "AnalogOutputPoint", "aoMotor") + outputPoint("lamp", "DigitalOutputPoint", "doLamp") +
        point("lampSense", "DigitalInputPoint", "diLamp", reference("Value", "lamp")) +
        expression("rotor", "Rotor", attribute("InitialValue", "Float", "0"),
                   expression("Input", "Multiplication", "", reference("FactorA", "motor") + constant("FactorB", "0.001"))) +
        expression("shaft", "MachinePositionInputPoint",
                   attribute("Description", "String", "shaft") + attribute("RangeMin", "UnsignedInteger", "0") +
                       attribute("RangeMax", "UnsignedInteger", "143"),
                   expression("Value", "FloatingToDigitalConversion", "",
                              reference("FloatingValue", "rotor") + constant("Denominator", "144"))));
}

}  // namespace

// Two machine threads write outputs while the emulator ticks and a third thread marks and
// unmarks shaft positions and swaps the drive's callback (run it under ThreadSanitizer).
TEST_F(MainShaftTest, WritersTicksAndMarksRunSideBySide)
{
    ASSERT_TRUE(load(loadedMachine())) << testing::PrintToString(traced());
    constexpr int kRounds = 2000;
    auto& motor = as<IOPI::IAnalogOutput>("aoMotor");
    auto& lamp = as<IOPI::IDigitalOutput>("doLamp");
    auto& lampSense = as<IOPI::IDigitalInput>("diLamp");
    InterruptRecorder lampEdges;
    InterruptRecorder drive;
    lampSense.setInterruptCB(&lampEdges);
    shaft().setInterruptCB(&drive);

    std::atomic<bool> go{false};
    auto when = [&go](auto body) {
        return std::thread([&go, body] {
            while (!go) std::this_thread::yield();
            body();
        });
    };
    std::vector<std::thread> threads;
    threads.push_back(when([&] {
        for (int i = 0; i < kRounds; ++i) motor.setValue(static_cast<std::uint32_t>(i * 37 % 40000));
    }));
    threads.push_back(when([&] {
        for (int i = 1; i <= kRounds; ++i) lamp.setValue(static_cast<std::uint32_t>(i & 1));
    }));
    threads.push_back(when([&] {
        for (int i = 0; i < kRounds; ++i) {
            shaft().enablePositionInterrupt(i % 144);
            shaft().disablePositionInterrupt((i + 72) % 144);
            if (i % 100 == 0) shaft().setInterruptCB(i % 200 == 0 ? nullptr : &drive);
            std::int32_t position = -1;
            shaft().getPosition(position);
            EXPECT_TRUE(position >= 0 && position <= 143) << position;
        }
    }));
    threads.push_back(when([&] {
        for (int i = 0; i < kRounds / 10; ++i) emulator->run([this] { ticker->send(); });
    }));
    go = true;
    for (std::thread& thread : threads) thread.join();

    // Every edge of the lamp raised one interrupt; the shaft turned and stayed on its ring.
    EXPECT_EQ(lampEdges.interrupts(), kRounds);
    const double angle = top("rotor").peekValue();
    ticks(1);
    EXPECT_NEAR(top("rotor").peekValue(), angle + 0.33963 - (angle + 0.33963 >= 1 ? 1 : 0), 1e-9);
    EXPECT_TRUE(traced().empty()) << testing::PrintToString(traced());
    lampSense.removeInterruptCB(&lampEdges);
    shaft().setInterruptCB(nullptr);
}
