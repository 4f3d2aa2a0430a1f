// The emulated stepper in a namespace: its reduction and phase, plain motions and motions
// with an end condition (a light barrier on the position), the bounds, the motions it refuses,
// the step lists, and the shipped thread-tension strategies played on it.
#include "support/BuildPaths.h"
#include "EmulatorTesting.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "emulator/PFE/CStepperOutputPoint.h"
#include "io/IOPI/CStepperRampGenerators.h"
#include "io/IOPI/CStepperRampSettings.h"
#include "io/IOPI/CStepperRampStrategyWithChildren.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IInterruptCB.h"
#include "io/IOPI/RampStrategyClass.h"
#include "io/IOPMgr/CIOPointMGR.h"

using namespace emulator_testing;
using namespace IOPI;

namespace {

// Builds the stepper every test of this suite but the last one loads. The point id is fixed
// because loadStepper looks it up, so a document holds one such stepper. With a Reduction of 50
// and 16 phases to an electrical cycle, one unit of position is 50 * 16 = 800 quarter steps, which
// is where the 800.0 in the expected positions comes from.
std::string stepper(const std::string& key, const std::string& maxValue = "4", const std::string& initial = "1")
{
    return expression(key, "StepperOutputPoint",
                      attribute("PointId", "String", "stThreadTension") + attribute("Description", "String", "tension") +
                          attribute("RangeMin", "UnsignedInteger", "0") + attribute("RangeMax", "UnsignedInteger", "800") +
                          attribute("SynchStep", "UnsignedInteger", "0") + attribute("Reduction", "Float", "50") +
                          attribute("InitialValue", "Float", initial) + attribute("MinValue", "Float", "0") +
                          attribute("MaxValue", "Float", maxValue));
}

// A light barrier: 1 while the position lies above 1.4995 (reached with the 400th quarter step
// from 1.0).
const std::string kBarrier =
    expression("barrier", "AGreaterThanBComparsion", "", reference("AValue", "tension") + constant("BValue", "1.4995"));

// A digital input that reads an expression of the network, as an emulated input would.
class ExpressionInput : public IDigitalInput {
public:
    // Keeps a reference only, so the namespace that holds the expression has to stay loaded as
    // long as this input is used.
    explicit ExpressionInput(PFE::CExpression& expression) : m_expression(expression) {}
    bool disable() override { return true; }
    bool enable() override { return true; }
    bool startup() override { return true; }
    std::int32_t getRangeMax() override { return 1; }
    std::int32_t getRangeMin() override { return 0; }
    // Evaluates the expression anew at each call, so the value follows the stepper's position
    // during a motion. The cast cuts off fractions, which suits a comparison that yields 0 or 1.
    bool getValue(std::int32_t& value) override
    {
        value = static_cast<std::int32_t>(m_expression.peekValue());
        return true;
    }
    // Accepts the callback but drops it: this input never raises an interrupt, and a change shows
    // only to a caller that reads getValue.
    bool setInterruptCB(IInterruptCB*) override { return true; }
    void removeInterruptCB(IInterruptCB*) override {}

private:
    PFE::CExpression& m_expression;
};

// Counts the completion callbacks of plain motions and step lists. A refused or failed motion must
// leave the count as it was.
class Interrupts : public IInterruptCB {
public:
    void onInterrupt() override { ++count; }
    int count = 0;
};

class Done : public IStepper::IStepperMotionDoneCB {
public:
    // Keeps only the latest report. Before the first call lastSteps is 0, the same as for a motion
    // without overrun, so calls tells the two apart.
    void onMotionDone(bool played, std::int32_t steps) override
    {
        ++calls;
        lastPlayed = played;
        lastSteps = steps;
    }
    int calls = 0;
    bool lastPlayed = false;
    std::int32_t lastSteps = 0;
};

// A motion: a 16-entry table, selected, a divisor, and a ramp mirrored over the steps.
CStepperRampStrategyRef mirrored(std::uint16_t divisor, std::initializer_list<std::uint16_t> ramp = {900, 600, 400},
                                 bool withTable = true)
{
    // The tree is built through raw pointers and handed to a counted reference at the end. The
    // order of the children matters: the table comes before its selection, and the divisor before
    // the ramp that steps with it.
    auto* root = new CStepperRampStrategyRoot;
    if (withTable) {
        auto* table = new CStepperRampStrategySetCurrentTable;
        // Sixteen entries are one electrical cycle in quarter steps. The currents can all be 0,
        // since these tests check phase, position and time but no current.
        table->values() = std::vector<std::int32_t>(16, 0);
        table->build();
        root->appendChild(table);
    }
    // Appended even when no table was set, so that withTable = false gives a motion that selects a
    // table that does not exist.
    root->appendChild(new CStepperRampStrategyUseCurrentTable);
    auto* divide = new CStepperRampStrategyUseStepDivisor;
    divide->setValue(divisor);
    root->appendChild(divide);
    // The ramp takes its length from the prepared motion and not from its entries: three step
    // times serve 200 steps as well as 40, with the last entry as the time at full speed.
    auto* generator = new CStepperRampStrategyDynamicSymetric;
    generator->ramp() = ramp;
    root->appendChild(generator);
    return CStepperRampStrategyRef(root);
}

}  // namespace

class StepperOutputPointTest : public EmulatorTest {
protected:
    void SetUp() override
    {
        EmulatorTest::SetUp();
        // The manager has to exist before a namespace is loaded, because loadStepper finds the
        // stepper through it.
        IOPMgr::CIOPointMGR::create();
        registerRampStrategyClasses();
    }
    void TearDown() override
    {
        // Runs in the reverse order of SetUp, so the manager is still there while the base fixture
        // takes down what it holds.
        EmulatorTest::TearDown();
        IOPMgr::CIOPointMGR::destroy();
    }
    // Loads the namespace and finds the stepper by its point id.
    PFE::CStepperOutputPoint& loadStepper(const std::string& entries)
    {
        // EXPECT is used instead of ASSERT because a fatal assertion can only return from a
        // function without a result, and this one returns a reference.
        EXPECT_TRUE(load(document(entries))) << testing::PrintToString(traced());
        IIOPoint* point = IIOPointMGR::getInstance()->getIOPoint("stThreadTension");
        EXPECT_NE(IStepper::fromIOPoint(point), nullptr);
        return dynamic_cast<PFE::CStepperOutputPoint&>(*IStepper::fromIOPoint(point));
    }
    // Prepares and plays a plain motion.
    bool move(IStepper& motor, const CStepperRampStrategyRef& strategy, std::int32_t steps, Interrupts* done = nullptr)
    {
        // The strategy has to be set first, as preparing without one is refused. The result is
        // that of the execution alone; a failed preparation is recorded as a test failure of its
        // own. The strategy stays set afterwards, so later motions can be prepared without setting
        // it again.
        motor.setMotionStrategy(strategy);
        EXPECT_TRUE(motor.doPrepareMotion(steps, 100000));
        return motor.doExecuteMotion(done);
    }
};

TEST_F(StepperOutputPointTest, RegistersAsAnExtendedStepperWithItsRange)
{
    PFE::CStepperOutputPoint& motor = loadStepper(stepper("tension"));
    EXPECT_NE(IExtendedStepper::fromIOPoint(&motor), nullptr);
    EXPECT_EQ(motor.getRangeMax(), 800);
    EXPECT_EQ(motor.getRangeMin(), 0);
    // The Description attribute of the expression, "tension", does not become the description of
    // the point, which stays empty.
    EXPECT_EQ(motor.getDescription(), "");
    EXPECT_DOUBLE_EQ(motor.getPosition(), 1.0);
    EXPECT_DOUBLE_EQ(top("tension").peekValue(), 1.0);
}

TEST_F(StepperOutputPointTest, TheReductionScalesThePositionByTheDivisor)
{
    // The same 200 steps at each step size. With divisor 2 they are 400 quarter steps, and 400 /
    // 800 gives the distance 0.5.
    for (const auto& row : std::vector<std::pair<std::uint16_t, double>>{{1, 1.0}, {2, 0.5}, {4, 0.25}}) {
        const std::uint16_t divisor = row.first;
        const double distance = row.second;
        PFE::CStepperOutputPoint& motor = loadStepper(stepper("tension"));
        Interrupts interrupts;
        emulator->run([&] { EXPECT_TRUE(move(motor, mirrored(divisor), 200, &interrupts)); });
        EXPECT_NEAR(motor.getPosition(), 1.0 + distance, 1e-9) << divisor;
        EXPECT_NEAR(top("tension").peekValue(), 1.0 + distance, 1e-9);
        EXPECT_EQ(interrupts.count, 1);
        emulator->run([&] { EXPECT_TRUE(move(motor, mirrored(divisor), -200)); });
        EXPECT_NEAR(motor.getPosition(), 1.0, 1e-9) << divisor;
        // Unloads the namespace before the next round loads another stepper with the same point
        // id, which then starts from 1.0 again.
        emulator->run([this] { spaces.clear(); });
    }
}

TEST_F(StepperOutputPointTest, ThePhaseReturnsAfterAFullElectricalCycle)
{
    PFE::CStepperOutputPoint& motor = loadStepper(stepper("tension"));
    const std::int32_t start = motor.getPhase();
    // Each row is one cycle of 16 phases: 4 full steps of 4 phases, 8 half steps of 2, or 16
    // quarter steps of 1.
    for (const auto& row : std::vector<std::pair<std::uint16_t, std::int32_t>>{{1, 4}, {2, 8}, {4, 16}}) {
        const std::uint16_t divisor = row.first;
        const std::int32_t steps = row.second;
        emulator->run([&] { move(motor, mirrored(divisor), steps); });
        EXPECT_EQ(motor.getPhase(), start) << divisor;
        emulator->run([&] { move(motor, mirrored(divisor), 1); });
        // A single step moves the phase by 16 / (4 * divisor), so by 4, 2 and 1 for the three
        // rows. The step back that follows returns the motor to the start phase for the second
        // half of the round.
        EXPECT_EQ(motor.getPhase(), (start + 16 / (4 * divisor)) % 16);
        emulator->run([&] { move(motor, mirrored(divisor), -1); });
        // The same motions with the step recorder.
        Done done;
        // Only the preparation is repeated, since the strategy set by the last move is still in
        // place. An end condition of none needs no input, hence the nullptr.
        emulator->run([&] {
            motor.doPrepareMotion(steps, 100000);
            EXPECT_TRUE(motor.doExecuteMotion(kEndConditionNone, nullptr, &done));
        });
        EXPECT_EQ(motor.getPhase() % 16, start) << divisor;
        EXPECT_EQ(done.calls, 1);
    }
}

TEST_F(StepperOutputPointTest, TraversingIsSymmetricInDirection)
{
    PFE::CStepperOutputPoint& motor = loadStepper(stepper("tension"));
    const CStepperRampStrategyRef strategy = mirrored(4, {1200, 800, 500, 300});
    std::int32_t forwardTime = 0;
    std::int32_t backwardTime = 0;
    emulator->run([&] {
        motor.setMotionStrategy(strategy);
        CStepperRampSingleStep recorder;
        // The recorder works out the step times of a strategy without the motor. An ASSERT in here
        // leaves only the lambda, so the checks after emulator->run are still made.
        ASSERT_TRUE(recorder.start(strategy, 37, 0));
        for (std::int32_t i = 0; i < 37; ++i) forwardTime += recorder.getEntry(i).stepTimeUs;
        ASSERT_TRUE(recorder.start(strategy, -37, 0));
        for (std::int32_t i = 0; i < 37; ++i) backwardTime += recorder.getEntry(i).stepTimeUs;
        Done done;
        motor.doPrepareMotion(37, 0);
        motor.doExecuteMotion(kEndConditionNone, nullptr, &done);
        EXPECT_NEAR(motor.getPosition(), 1.0 + 37 / 800.0, 1e-9);
        motor.doPrepareMotion(-37, 0);
        motor.doExecuteMotion(kEndConditionNone, nullptr, &done);
    });
    // Both sums cover 37 steps of the same ramp, so a direction that treated the ramp differently
    // would show as a different total time.
    EXPECT_EQ(forwardTime, backwardTime);
    EXPECT_NEAR(motor.getPosition(), 1.0, 1e-9);
}

TEST_F(StepperOutputPointTest, ALightBarrierEndsTheMotionWithTheOverrunReported)
{
    PFE::CStepperOutputPoint& motor =
        loadStepper(stepper("tension") + kBarrier + point("barrierSense", "DigitalInputPoint", "diBarrier", reference("Value", "barrier")));
    // The input point is reached as an expression of the namespace, and the cast crosses over to
    // its digital input interface.
    auto* sense = dynamic_cast<IDigitalInput*>(&top("barrierSense"));
    ASSERT_NE(sense, nullptr);
    IDigitalInput& barrier = *sense;
    // The mirrored ramp accelerates over 5 steps and slows down over the last 5.
    Done done;
    emulator->run([&] {
        motor.setMotionStrategy(mirrored(4, {1000, 800, 600, 400, 200}));
        // 1000 quarter steps would lead to 2.25, far beyond the barrier at 1.4995, so only the end
        // condition can stop the motion earlier.
        ASSERT_TRUE(motor.doPrepareMotion(1000, 0));
        EXPECT_TRUE(motor.doExecuteMotion(kEndConditionPositiveEdge, &barrier, &done));
    });
    ASSERT_EQ(done.calls, 1);
    EXPECT_TRUE(done.lastPlayed);
    // The edge comes with the 400th step, at full speed (200 µs); the deceleration after the
    // last 200 µs step of the table follows: 4 more steps.
    EXPECT_EQ(done.lastSteps, -4);
    EXPECT_NEAR(motor.getPosition(), 1.0 + 404 / 800.0, 1e-9);

    // Backward towards the barrier's other edge: the overrun counts up.
    Done back;
    emulator->run([&] {
        // Starts from step 404 with the strategy still set. The 5th step reaches 399, which is
        // 1.49875 and below the barrier; 4 more end at 395. The report is -5 - (-9) = 4.
        ASSERT_TRUE(motor.doPrepareMotion(-1000, 0));
        EXPECT_TRUE(motor.doExecuteMotion(kEndConditionNegativeEdge, &barrier, &back));
    });
    // Fired by the 5th step (1.49875), the first at full speed.
    EXPECT_EQ(back.lastSteps, 4);
    EXPECT_NEAR(motor.getPosition(), 1.0 + 395 / 800.0, 1e-9);
}

TEST_F(StepperOutputPointTest, AnEndConditionThatNeverFiresPlaysTheWholeMotion)
{
    PFE::CStepperOutputPoint& motor = loadStepper(stepper("tension") + kBarrier);
    ExpressionInput barrier(top("barrier"));
    Done done;
    emulator->run([&] {
        motor.setMotionStrategy(mirrored(4));
        motor.doPrepareMotion(40, 0);
        // From 1.0 to 1.05 the barrier reads 0 throughout. A falling edge needs a 1 first, so all
        // 40 steps are played and no overrun is reported.
        EXPECT_TRUE(motor.doExecuteMotion(kEndConditionNegativeEdge, &barrier, &done));
    });
    EXPECT_EQ(done.lastSteps, 0);
    EXPECT_NEAR(motor.getPosition(), 1.05, 1e-9);
}

TEST_F(StepperOutputPointTest, PushingPastTheMaximumKeepsThePositionThereAndTheMotorStepping)
{
    PFE::CStepperOutputPoint& motor = loadStepper(stepper("tension", "1.1"));
    // The maximum lies 80 quarter steps away, and the other 83 steps change the phase but not the
    // position. The phase counts all of them: it starts at 0 and ends at 163 % 16 = 3.
    emulator->run([&] { EXPECT_TRUE(move(motor, mirrored(4), 163)); });
    EXPECT_DOUBLE_EQ(motor.getPosition(), 1.1);
    EXPECT_NEAR(top("tension").peekValue(), 1.1, 1e-12);
    EXPECT_EQ(motor.getPhase(), 163 % 16);
    // The steps lost at the bound are not made up for: the position leaves the maximum with the
    // first step back, and 8 quarter steps give 1.1 - 0.01 = 1.09.
    emulator->run([&] { EXPECT_TRUE(move(motor, mirrored(4), -8)); });
    EXPECT_NEAR(motor.getPosition(), 1.09, 1e-9);
    // 2000 quarter steps are 2.5 units, more than is left, so the position stops exactly at
    // MinValue.
    emulator->run([&] { EXPECT_TRUE(move(motor, mirrored(4), -2000)); });
    EXPECT_DOUBLE_EQ(motor.getPosition(), 0.0);
}

TEST_F(StepperOutputPointTest, APlainMotionWithoutACurrentTableFailsThoughTheMotorMoved)
{
    PFE::CStepperOutputPoint& motor = loadStepper(stepper("tension"));
    Interrupts interrupts;
    // The 80 steps still move the position by 0.1, but the motion returns false and its callback
    // is not called. A caller cannot take a false result to mean that the motor stood still.
    emulator->run([&] { EXPECT_FALSE(move(motor, mirrored(4, {500}, false), 80, &interrupts)); });
    EXPECT_EQ(interrupts.count, 0);
    EXPECT_NEAR(motor.getPosition(), 1.1, 1e-9);
}

TEST_F(StepperOutputPointTest, AnItemIndexSetsThePhaseWithoutMoving)
{
    PFE::CStepperOutputPoint& motor = loadStepper(stepper("tension"));
    CStepperRampStrategyRef strategy = mirrored(4, {700});
    // The cast relies on mirrored building its tree on a CStepperRampStrategyRoot. The index and
    // the second ramp are appended behind the existing children and so take effect after them.
    auto* root = static_cast<CStepperRampStrategyRoot*>(strategy.get());
    auto* item = new CStepperRampStrategyUseCurrentTableItemIndex;
    item->setValue(9);
    root->appendChild(item);
    auto* simple = new CStepperRampStrategySimpleRamp;
    simple->ramp() = {700, 700};
    root->appendChild(simple);
    // The mirrored ramp takes no steps here: the simple ramp keeps its two.
    emulator->run([&] { EXPECT_TRUE(move(motor, strategy, 2)); });
    // The first step takes the phase to entry 9 as set, without counting as movement. The second
    // goes from 9 to 10 and is the one quarter step seen in the position.
    EXPECT_EQ(motor.getPhase(), 10);
    EXPECT_NEAR(motor.getPosition(), 1.0 + 1 / 800.0, 1e-9);
}

TEST_F(StepperOutputPointTest, MotionsItCannotPlayFailWithAReportAndNoCallback)
{
    PFE::CStepperOutputPoint& motor = loadStepper(stepper("tension") + kBarrier);
    ExpressionInput barrier(top("barrier"));
    Interrupts interrupts;
    Done done;
    emulator->run([&] {
        // Before any strategy: nothing to prepare, nothing to execute.
        EXPECT_FALSE(motor.doPrepareMotion(10, 1000));
        EXPECT_FALSE(motor.doExecuteMotion(&interrupts));
        EXPECT_FALSE(motor.doExecuteMotion(kEndConditionNone, nullptr, &done));
        // Eighth steps: the recorder takes them on a 32-entry table, the motor does not.
        auto* root = new CStepperRampStrategyRoot;
        auto* table = new CStepperRampStrategySetCalculatedCurrentTable;
        table->build();
        root->appendChild(table);
        root->appendChild(new CStepperRampStrategyUseCurrentTable);
        auto* eighth = new CStepperRampStrategyUseStepDivisor;
        eighth->setValue(8);
        root->appendChild(eighth);
        auto* ramp = new CStepperRampStrategyDynamicSymetric;
        ramp->ramp() = {500};
        root->appendChild(ramp);
        motor.setMotionStrategy(CStepperRampStrategyRef(root));
        // Preparing does not check the step size: it succeeds with eighth steps, and both ways of
        // executing then refuse the motion.
        ASSERT_TRUE(motor.doPrepareMotion(10, 1000));
        EXPECT_FALSE(motor.doExecuteMotion(&interrupts));
        EXPECT_FALSE(motor.doExecuteMotion(kEndConditionNone, nullptr, &done));
        // More steps than the recorder holds, and an edge to watch without an input.
        motor.setMotionStrategy(mirrored(4));
        ASSERT_TRUE(motor.doPrepareMotion(4001, 1000));
        EXPECT_FALSE(motor.doExecuteMotion(kEndConditionPositiveEdge, &barrier, &done));
        ASSERT_TRUE(motor.doPrepareMotion(10, 1000));
        // A missing input is refused only because an edge is to be watched; with kEndConditionNone
        // the same nullptr is accepted.
        EXPECT_FALSE(motor.doExecuteMotion(kEndConditionPositiveEdge, nullptr, &done));
        // A count without a 32-bit magnitude.
        EXPECT_FALSE(motor.doPrepareMotion(std::numeric_limits<std::int32_t>::min(), 1000));
    });
    EXPECT_EQ(interrupts.count, 0);
    EXPECT_EQ(done.calls, 0);
    EXPECT_DOUBLE_EQ(motor.getPosition(), 1.0);
    // Eight calls are refused above, and the two counts add up to eight. Another refused call in
    // this test changes them.
    EXPECT_EQ(lines.texts("PFE").size(), 7u) << testing::PrintToString(lines.texts("PFE"));
    EXPECT_EQ(lines.texts("IOPI").size(), 1u) << testing::PrintToString(lines.texts("IOPI"));
}

TEST_F(StepperOutputPointTest, PreparingReplacesTheLastPreparationAndZeroStepsIsAnEmptyMotion)
{
    PFE::CStepperOutputPoint& motor = loadStepper(stepper("tension"));
    Interrupts interrupts;
    emulator->run([&] {
        motor.setMotionStrategy(mirrored(4));
        ASSERT_TRUE(motor.doPrepareMotion(0, 0));
        // A motion of zero steps succeeds and calls back like any other, which makes it the first
        // of the two interrupts counted below.
        EXPECT_TRUE(motor.doExecuteMotion(&interrupts));
        ASSERT_TRUE(motor.doPrepareMotion(-80, 0));
        // Replaces the -80 steps prepared just before. If the two added up, the motor would end at
        // 0.95 instead of 1.05.
        ASSERT_TRUE(motor.doPrepareMotion(40, 0));
        EXPECT_TRUE(motor.doExecuteMotion(&interrupts));
    });
    EXPECT_EQ(interrupts.count, 2);
    EXPECT_NEAR(motor.getPosition(), 1.05, 1e-9);
}

TEST_F(StepperOutputPointTest, AStepListMovesThePhaseAndAlignsThePositionToIt)
{
    PFE::CStepperOutputPoint& motor = loadStepper(stepper("tension"));
    Interrupts interrupts;
    CStepTimeList list;
    // Three entries are three steps; the step size comes from the call that plays the list, so the
    // same list serves half and full steps.
    for (int i = 0; i < 3; ++i) list.append(500);
    emulator->run([&] {
        // Phase 4 from position 1.0 (800 quarter steps, phase 0): the nearest position is 4
        // quarter steps on.
        motor.doExecuteStepList(&interrupts, list, IExtendedStepper::kHalfStep, false, true, 2, true, 4, false, 0);
    });
    EXPECT_EQ(interrupts.count, 1);
    EXPECT_EQ(motor.getPhase(), 0);
    // The alignment gives 4 quarter steps, and the list played twice gives 6 half steps, or 12
    // more. That makes 16, a whole cycle, so the phase is back at 0.
    EXPECT_NEAR(motor.getPosition(), 1.0 + 16 / 800.0, 1e-9);
    emulator->run([&] {
        // Three full steps backward are 12 quarter steps: the position goes from 16 to 4 quarter
        // steps past 1.0, and the phase from 0 to 4. No phase is set this time, so nothing is
        // aligned.
        motor.doExecuteStepList(nullptr, list, IExtendedStepper::kFullStep, false, false, 1, false, 0, false, 0);
    });
    EXPECT_EQ(motor.getPhase(), 4);
    EXPECT_NEAR(motor.getPosition(), 1.0 + 4 / 800.0, 1e-9);
}

TEST_F(StepperOutputPointTest, TheShippedThreadTensionStrategiesMoveTheShippedStepper)
{
    std::ifstream file(std::string(QEL_SOURCE_DIR) + "/data/ExpressionNamespace1.xml", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(load(text)) << testing::PrintToString(traced());
    IStepper* tension = IStepper::fromIOPoint(IIOPointMGR::getInstance()->getIOPoint("stThreadTension"));
    ASSERT_NE(tension, nullptr);
    ASSERT_NE(IStepper::fromIOPoint(IIOPointMGR::getInstance()->getIOPoint("stPresserFoot")), nullptr);

    // The test's data root.
    std::filesystem::copy_file(std::filesystem::path(QEL_SHIPPED_DATA_DIR) / "ThreadTensionRamps.xml",
                               root / "ThreadTensionRamps.xml");
    auto* strategies = new CStepperRampStrategyRoot;
    // Holds the tree for the rest of the test, while the raw pointer is used to look up strategies
    // by name.
    CStepperRampStrategyRef tree(strategies);
    ASSERT_TRUE(strategies->loadFromFile("ThreadTensionRamps.xml"));

    auto& motor = dynamic_cast<PFE::CStepperOutputPoint&>(*tension);
    Interrupts interrupts;
    for (const char* name : {"Default", "Static", "Dynamic", "Calibrate"}) {
        emulator->run([&] {
            tension->setMotionStrategy(strategies->findStrategy(name));
            // Going out and back by the same count brings the motor to its starting point whatever
            // step size a strategy uses. The way out is a plain motion, the way back one with a
            // motion-done callback, so each strategy is played in both ways.
            ASSERT_TRUE(tension->doPrepareMotion(640, 500000));
            EXPECT_TRUE(tension->doExecuteMotion(&interrupts)) << name;
            ASSERT_TRUE(tension->doPrepareMotion(-640, 500000));
            Done done;
            EXPECT_TRUE(tension->doExecuteMotion(kEndConditionNone, nullptr, &done)) << name;
        });
        EXPECT_NEAR(motor.getPosition(), 0.0, 1e-9) << name;
    }
    // One for each of the four strategies, since the way back reports to done instead.
    EXPECT_EQ(interrupts.count, 4);
}
