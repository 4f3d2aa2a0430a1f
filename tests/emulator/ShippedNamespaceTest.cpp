// The namespace that qel ships is the emulated machine: it loads cleanly, registers the points
// the machine packages look up, offers the simulator's items, and behaves as a machine: the
// motor turns the shaft while the safety circuit enables it, the feet and the pedal are read.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "EmulatorTesting.h"
#include "emulator/PFE/CEmulatorClock.h"
#include "io/IOPI/CStepperRampStrategyWithChildren.h"
#include "io/IOPI/IAnalogIO.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IMachinePosition.h"
#include "io/IOPI/IStepper.h"
#include "io/IOPI/IStreams.h"
#include "io/IOPI/RampStrategyClass.h"
#include "io/IOPI/IUartDevice.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"

using namespace emulator_testing;

namespace {

// The emulator's time in microseconds, moved by hand. Ticks do not advance it, so time-outs that
// use this clock expire just where a test adds to it. It is not reset between tests, hence they
// add to it rather than set it.
std::atomic<std::int64_t> s_now{0};

class ShippedNamespaceTest : public PointsTest {
protected:
    void SetUp() override
    {
        PointsTest::SetUp();
        // Installed before the namespace is loaded, so that its expressions see the test's time
        // from their first reading on.
        PFE::CEmulatorClock::setSource([] { return s_now.load(); });
        std::ifstream file(std::string(QEL_SOURCE_DIR) + "/data/ExpressionNamespace1.xml", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Tells a missing or empty file from one that does not load. A fatal failure in SetUp
        // keeps the test body from running.
        ASSERT_FALSE(text.empty());
        ASSERT_TRUE(load(text)) << testing::PrintToString(traced());
    }
    void TearDown() override
    {
        // The reverse of SetUp: the base tears down first, while the test's clock is still in
        // place.
        PointsTest::TearDown();
        PFE::CEmulatorClock::setSource(nullptr);
    }
    std::int32_t read(const std::string& pointId)
    {
        // No test expects -99, so a read that leaves the value untouched shows up as a mismatch.
        std::int32_t value = -99;
        // A point that is not a digital input is taken as an analogue one, so callers need not
        // know the kind.
        if (auto* digital = IOPI::IDigitalInput::fromIOPoint(pointNamed(pointId))) {
            digital->getValue(value);
        } else {
            as<IOPI::IAnalogInput>(pointId).getValue(value, 1);
        }
        return value;
    }
    void write(const std::string& pointId, std::uint32_t value)
    {
        // The same choice as in read(), for outputs.
        if (auto* digital = IOPI::IDigitalOutput::fromIOPoint(pointNamed(pointId))) {
            digital->setValue(value);
        } else {
            as<IOPI::IAnalogOutput>(pointId).setValue(value);
        }
    }
    void pulse(const std::string& pointId)
    {
        // Ten writes of the same level and then 0: the pulse has one rising and one falling edge,
        // and the repeated writes must not count as further edges.
        for (int i = 0; i < 10; ++i) write(pointId, 1);
        write(pointId, 0);
    }
    // The start sequence of the safety circuit.
    void armSafetyCircuit()
    {
        // The order matters: the flipflop is clocked between two monoflop pulses. A monoflop pulse
        // alone does not enable the motor, as the motor test checks. The enabling lasts until the
        // test's clock runs past the monoflop's time.
        pulse("doScMonoflopClock");
        pulse("doScFlipflopClock");
        pulse("doScMonoflopClock");
    }
};

}  // namespace

TEST_F(ShippedNamespaceTest, LoadsWithoutAReportAndOffersItsItems)
{
    EXPECT_TRUE(traced().empty()) << testing::PrintToString(traced());
    // Item id -> whether a person can change it.
    const std::map<std::string, bool> expected = {
        {"AttachedPresserFootType", true}, {"BobbinWinderFillLevel", true}, {"BobbinWinderSwitch", true},
        {"BobbinWinderMotor", false},
        {"FabricPositionX", true},         {"FabricPositionY", true},       {"FootControlSensor", true},
        {"FootControlSensorConnected", true}, {"FrontHandleConnected", true}, {"Handwheel", true},
        {"LCDRearSense", true},            {"MainDriveSpeed", false},       {"MainMotorCurrent", true},
        {"NeedleBar", false},              {"PowerDownDetection", true},    {"SCKeySenseActive", true},
        {"ShaftBlocked", true},            {"doMainMotorBrake", false},     {"SensorFootConnected", true},
        {"FabricThickness", true},         {"PresserFootLifted", true},     {"ThreadTension", false},
        {"SpeedSlider", true},             {"TensionGaugeAttached", true},  {"TensionGauge", false},
        {"RtcHour", false},                {"RtcMinute", false},            {"UpperThreadInserted", true},
        // Read by the simulator's picture and fabric view.
        {"PresserFootPosition", false},    {"FeedDogXPosition", false},     {"FeedDogYPosition", false},
        {"FeedDogZPosition", false},       {"NeedlePosition", false},       {"CNSWheel", false},
        {"TTAMotorAxis", false},           {"doNbcMagnet", false},          {"NPXMotorAxis", false},
        {"FFYMotorAxis", false},           {"FFXMotorAxis", false},         {"UFYMotorAxis", false}};
    std::map<std::string, bool> items;
    std::map<std::string, int> outputs;
    for (const auto& [key, expression] : space().getExpressions()) {
        const std::string itemId = expression->getItemId();
        // Expressions without an item id are internal to the namespace and offer nothing to a
        // tool.
        if (itemId.empty()) continue;
        if (expression->isInput()) {
            // Fails if a second input has the same id. If the output came first, emplace() finds
            // the id with false, which is allowed, and the next line turns it to true.
            EXPECT_TRUE(items.emplace(itemId, true).second || !items[itemId]) << itemId;
            items[itemId] = true;
        } else {
            ++outputs[itemId];
            // Does not overwrite an existing entry, so an id that has both an input and an output
            // ends as changeable whichever the loop meets first.
            items.emplace(itemId, false);
        }
    }
    EXPECT_EQ(items, expected);
    for (const auto& [itemId, count] : outputs) EXPECT_EQ(count, 1) << itemId;
    // Each output id is also in items, which equals expected. Equal sizes therefore mean that
    // every item, changeable or not, has an output that reports its value.
    EXPECT_EQ(outputs.size(), expected.size());
}

TEST_F(ShippedNamespaceTest, RegistersThePointsTheMachinePackagesLookUp)
{
    enum Kind { DI, DO, AI, AO, Position, Stepper, Uart };
    const std::map<std::string, Kind> points = {
        {"diPowerDownDetection", DI},     {"aoMainMotor", AO},           {"doMainMotorDirection", DO},
        {"doMainMotorBrake", DO},         {"doMainMotorSpeedLow", DO},   {"doLowSpeedHighCurrent", DO},
        {"doMainMotorHighCurrent", DO},   {"doABPosPulseLength", DO},    {"aiMainMotorCurrent", AI},
        {"IO_MachinePosition", Position}, {"diSpeed2", DI},              {"diUmsAbDirection", DI},
        {"doScFlipflopClock", DO},        {"doScMonoflopClock", DO},     {"diScActivationMainMotor", DI},
        {"diScActivationKey", DI},        {"diScActivationFootControl", DI}, {"aiFootControl", AI},
        {"diFootControlConnected", DI},   {"diPfpOverlift", DI},         {"diPfpAbCounter", DI},
        {"doLmsCdSignalSelect", DO},      {"doLmsLed2Select", DO},       {"diLmsAbSignal", DI},
        {"doRotaryHookSelect", DO},       {"doLomvaraUsbSupplyOn", DO},  {"stThreadTension", Stepper},
        {"stPresserFoot", Stepper},       {"uartKmt", Uart},             {"uartPS2", Uart},
        {"aiSsuSlider", AI},              {"doRtcHour", DO},             {"doRtcMinute", DO},
        {"diRtcHour", DI},                {"diRtcMinute", DI}};
    for (const auto& [pointId, kind] : points) {
        IOPI::IIOPoint* point = pointNamed(pointId);
        // Fatal, because the casts below would only say that a missing point does not fit its
        // kind.
        ASSERT_NE(point, nullptr) << pointId;
        // Each kind is checked by the cast that the users of such a point need. The last arm is
        // Position, so a kind added to the enum needs an arm of its own or it is checked as a
        // machine position.
        const bool fits = kind == DI ? IOPI::IDigitalInput::fromIOPoint(point) != nullptr
                          : kind == DO ? IOPI::IDigitalOutput::fromIOPoint(point) != nullptr
                          : kind == AI ? IOPI::IAnalogInput::fromIOPoint(point) != nullptr
                          : kind == AO ? IOPI::IAnalogOutput::fromIOPoint(point) != nullptr
                          : kind == Stepper ? IOPI::IExtendedStepper::fromIOPoint(point) != nullptr
                          : kind == Uart ? IOPI::IUartDevice::fromIOPoint(point) != nullptr
                                       : IOPI::IMachinePosition::fromIOPoint(point) != nullptr;
        EXPECT_TRUE(fits) << pointId;
    }
    // No emulated point measures speed: its presence would stop the presser foot's start-up.
    EXPECT_EQ(pointNamed("diActualSpeed"), nullptr);
    EXPECT_GE(as<IOPI::IAnalogOutput>("aoMainMotor").getRangeMax(), 65535);
    // Positions run from 0 to 143, the 144 counts a turn on which the shaft tests base their
    // numbers.
    EXPECT_EQ(IOPI::INumericIOPoint::fromIOPoint(pointNamed("IO_MachinePosition"))->getRangeMax(), 143);
    // The values at rest, before any test has written an output or set an item.
    EXPECT_EQ(read("aiMainMotorCurrent"), 2740);
    EXPECT_EQ(read("diPowerDownDetection"), 0);
}

// The winder's motor item, which the simulator's bobbin winder follows, runs with the switch.
TEST_F(ShippedNamespaceTest, TheBobbinWinderMotorRunsWhileTheWinderIsSwitchedOn)
{
    // Checked before the switch is touched, so that the 1 below is known to come from the switch.
    EXPECT_EQ(top("BobbinWinderMotor").getValue(), 0.0);
    set("BobbinWinderSwitchInput", 1.0);
    EXPECT_EQ(top("BobbinWinderMotor").getValue(), 1.0);
    set("BobbinWinderSwitchInput", 0.0);
    EXPECT_EQ(top("BobbinWinderMotor").getValue(), 0.0);
}

// The real-time clock keeps the BCD hour and minute written to it; its items show them plainly.
TEST_F(ShippedNamespaceTest, TheRealTimeClockReadsBackWhatTheDisplayWrote)
{
    EXPECT_EQ(read("diRtcHour"), 0);
    // The last pair has a zero in each place: 0x10 must show as 10 and 0x09 as 9.
    for (const auto& [hour, minute] : {std::pair{0x07u, 0x45u}, std::pair{0x23u, 0x59u}, std::pair{0x10u, 0x09u}}) {
        write("doRtcHour", hour);
        write("doRtcMinute", minute);
        // The point gives back the raw byte: 0x23 reads as 35.
        EXPECT_EQ(read("diRtcHour"), std::int32_t(hour));
        EXPECT_EQ(read("diRtcMinute"), std::int32_t(minute));
        // The item decodes the two digits: for 0x23, 2 * 10 + 3 = 23.
        EXPECT_EQ(top("RtcHour").getValue(), (hour >> 4) * 10 + (hour & 15));
        EXPECT_EQ(top("RtcMinute").getValue(), (minute >> 4) * 10 + (minute & 15));
    }
}

// The discs give 1.6 tension units a turn up to 2.5 turns, 0.8 a turn (from 2.0) above: the
// inverse of the thread-tension handler's shipped mapping, 320 quarter steps a turn.
TEST_F(ShippedNamespaceTest, TheTensionStepperSetsTheTensionOfTheThreadTensionItem)
{
    // loadFromFile() is given a bare name, so the shipped file has to lie in the test's data
    // folder first.
    std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/data/ThreadTensionRamps.xml", root / "ThreadTensionRamps.xml");
    // Comes before the load, which has to be able to create the strategies that the file
    // describes.
    IOPI::registerRampStrategyClasses();
    IOPI::CStepperRampStrategyRef strategies(new IOPI::CStepperRampStrategyRoot);
    ASSERT_TRUE(static_cast<IOPI::CStepperRampStrategyRoot*>(strategies.get())->loadFromFile("ThreadTensionRamps.xml"));
    auto& stepper = as<IOPI::IStepper>("stThreadTension");
    stepper.setMotionStrategy(strategies->findStrategy("Default"));
    InterruptRecorder done;
    struct Row {
        std::int32_t steps;  // from the last row's position
        double tension;
    };
    // Positions add up: 400 steps are 1.25 turns, 1.25 * 1.6 = 2.0; 800 are 2.5 turns, 4.0; 1200
    // are 3.75 turns, 2.0 + 3.75 * 0.8 = 5.0; 3200 are 10 turns, 10.0. The next 400 meet the upper
    // stop and change nothing. They are not remembered either: from 3600, going back 3400 would
    // leave 200 steps and a tension of 1.0, but from the stop at 3200 it reaches the lower end,
    // 0.0.
    for (const Row row : {Row{400, 2.0}, Row{400, 4.0}, Row{400, 5.0}, Row{2000, 10.0}, Row{400, 10.0}, Row{-3400, 0.0}}) {
        ASSERT_TRUE(stepper.doPrepareMotion(row.steps, 0));
        ASSERT_TRUE(stepper.doExecuteMotion(&done));
        EXPECT_NEAR(top("ThreadTension").getValue(), row.tension, 1e-9) << row.steps;
    }
    // One interrupt for each motion, including the two that ran into a stop.
    EXPECT_EQ(done.interrupts(), 6);
}

TEST_F(ShippedNamespaceTest, TheMotorTurnsTheShaftOnlyWhileTheSafetyCircuitEnablesIt)
{
    auto& shaft = as<IOPI::IMachinePosition>("IO_MachinePosition");
    InterruptRecorder windows;
    shaft.setInterruptCB(&windows);
    // Two marks chosen for steps of 18 counts: 30 is passed in the middle of a step, 36 is where a
    // step ends.
    shaft.enablePositionInterrupt(30);
    shaft.enablePositionInterrupt(36);
    // 750 rpm: 100 rpm at 5500 and 52.5 steps per rpm above; 1/8 turn per tick.
    write("aoMainMotor", 5500 + 650 * 105 / 2);
    // The motor has its value but the circuit is not armed yet: no speed, and three ticks leave
    // the shaft at 0.
    EXPECT_EQ(read("diSpeed2"), 0);
    ticks(3);
    std::int32_t position = -1;
    shaft.getPosition(position);
    EXPECT_EQ(position, 0);

    armSafetyCircuit();
    EXPECT_EQ(read("diScActivationMainMotor"), 1);
    // Arming is enough; the output value written before it takes effect. 5500 + 650 * 105 / 2 is
    // 39625, and (39625 - 5500) / 52.5 + 100 = 750. The product is formed first because 105 / 2
    // alone would be cut to 52.
    EXPECT_EQ(read("diSpeed2"), 750);
    EXPECT_EQ(read("diUmsAbDirection"), 1);
    ticks(2);
    shaft.getPosition(position);
    // A turn has 144 counts, so 1/8 turn is 18 a tick and two ticks give 36.
    EXPECT_EQ(position, 36);
    // The flag is true for a mark reached forwards. Landing exactly on a mark, as on 36, counts as
    // reaching it.
    EXPECT_EQ(windows.takeReached(), (std::vector<InterruptRecorder::Reached>{{30, true}, {36, true}}));

    // Backwards.
    write("doMainMotorDirection", 0);
    EXPECT_EQ(read("diUmsAbDirection"), 0);
    // The speed has no sign; the direction is read from its own input.
    EXPECT_EQ(read("diSpeed2"), 750);
    ticks(1);
    shaft.getPosition(position);
    EXPECT_EQ(position, 18);
    // From 36 back to 18 the shaft passes 30. Leaving 36, where it stood, is not reported.
    EXPECT_EQ(windows.takeReached(), (std::vector<InterruptRecorder::Reached>{{30, false}}));

    // The brake stops it at 15000 rpm/s, 150 rpm a tick; released, the motor drives it again.
    write("doMainMotorBrake", 1);
    std::vector<std::int32_t> braking;
    for (int i = 0; i < 6; ++i) {
        // Read before the tick, so the first entry is the speed at the moment the brake is applied
        // and five ticks later it is 0.
        braking.push_back(read("diSpeed2"));
        ticks(1);
    }
    EXPECT_EQ(braking, (std::vector<std::int32_t>{750, 600, 450, 300, 150, 0}));
    write("doMainMotorBrake", 0);
    // No ramp on the way up: the output value still stands, and the speed is back without a tick.
    EXPECT_EQ(read("diSpeed2"), 750);
    // A monoflop that is not retriggered within a second cuts the motor, and the shaft coasts
    // down at 2000 rpm/s.
    s_now += 1'100'000;
    ticks(1);
    EXPECT_EQ(read("diScActivationMainMotor"), 0);
    // Taken after the tick that notices the cut, as the starting value for the coasting below.
    const std::int32_t cut = read("diSpeed2");
    ticks(10);
    // A tick is 10 ms: 150 rpm a tick at 15000 rpm/s. At 2000 rpm/s that makes 20 rpm a tick, 200
    // in ten.
    EXPECT_EQ(read("diSpeed2"), cut - 200);
    ticks(40);
    // Forty more ticks could take away 800 rpm, more than is left, so the speed must stop at 0 and
    // not turn negative.
    EXPECT_EQ(read("diSpeed2"), 0);
    // Only the whole start sequence enables it again.
    pulse("doScMonoflopClock");
    EXPECT_EQ(read("diScActivationMainMotor"), 0);
    armSafetyCircuit();
    EXPECT_EQ(read("diScActivationMainMotor"), 1);
}

TEST_F(ShippedNamespaceTest, TheLowSpeedRangeAndAStoppedMotor)
{
    armSafetyCircuit();
    // The last pair follows the slope of 52.5 steps per rpm: (52750 - 5500) / 52.5 + 100 = 1000.
    // Below 5500 other slopes hold, and up to 2999 the motor stands. The map runs through the
    // values upwards.
    const std::map<std::uint32_t, std::int32_t> speeds = {{0, 0}, {2999, 0}, {3070, 55}, {3072, 87}, {5500, 100}, {52750, 1000}};
    for (const auto& [dac, rpm] : speeds) {
        write("aoMainMotor", dac);
        EXPECT_EQ(read("diSpeed2"), rpm) << dac;
    }
    set("ShaftBlockedInput", 1);
    // The output still holds 52750 from the last pair, so the 0 comes from the blocked shaft
    // alone.
    EXPECT_EQ(read("diSpeed2"), 0);
}

TEST_F(ShippedNamespaceTest, ThePedalAndTheKeyDriveTheSafetyCircuitInputs)
{
    // At rest the pedal is plugged in but not pressed: connected reads 1, the other two read 0.
    EXPECT_EQ(read("aiFootControl"), 0);
    EXPECT_EQ(read("diScActivationFootControl"), 0);
    EXPECT_EQ(read("diFootControlConnected"), 1);
    set("FootControlSensorInput", 127);
    EXPECT_EQ(read("aiFootControl"), 127);
    // The slider stands at 255 until it is moved, and the pedal's 127 has not changed it.
    EXPECT_EQ(read("aiSsuSlider"), 255);
    set("SpeedSliderInput", 140);
    EXPECT_EQ(read("aiSsuSlider"), 140);
    EXPECT_EQ(read("diScActivationFootControl"), 1);
    set("FootControlSensorConnectedInput", 0);
    // The pedal item still holds 127; pulling the plug alone takes the value and the activation to
    // 0.
    EXPECT_EQ(read("aiFootControl"), 0);
    EXPECT_EQ(read("diFootControlConnected"), 0);
    EXPECT_EQ(read("diScActivationFootControl"), 0);
    set("SCKeySenseActiveInput", 1);
    EXPECT_EQ(read("diScActivationKey"), 1);
}

TEST_F(ShippedNamespaceTest, TheFootRecognitionReadsTheFootCodeOneDigitPerSelection)
{
    set("AttachedPresserFootTypeInput", 2 + 3 * 4 + 1 * 16);
    // The code set above is 30, in base 4 the digits 2, 3, 1 and 0 from the lowest up. The two
    // outputs select digit cd * 2 + led2: cd 1 with led2 0 is digit 2, which is 1.
    const struct {
        std::uint32_t cd;
        std::uint32_t led2;
        std::int32_t digit;
    } readings[] = {{0, 0, 2}, {0, 1, 3}, {1, 0, 1}, {1, 1, 0}};
    for (const auto& r : readings) {
        // Both selections are written before the read, since the one input gives the digit of
        // their combination.
        write("doLmsCdSignalSelect", r.cd);
        write("doLmsLed2Select", r.led2);
        EXPECT_EQ(read("diLmsAbSignal"), r.digit) << r.cd << r.led2;
    }
}

TEST_F(ShippedNamespaceTest, ThePresserFootRestsOnTheFabricAndRisesToItsOverliftSwitch)
{
    // The counter reads (12 mm - height) / 0.14 mm; the switch closes at the counter's 10.
    struct EdgeProbe : IOPI::IInterruptCB {
        // Reads both inputs inside the interrupt. Afterwards the counter would show the final
        // height, and one that is updated later than the switch would go unnoticed.
        void onInterrupt() override
        {
            std::int32_t level = 0;
            overlift->getValue(level);
            std::int32_t count = 0;
            counter->getValue(count);
            edges.emplace_back(level, count);
        }
        IOPI::IDigitalInput* overlift = nullptr;
        IOPI::IDigitalInput* counter = nullptr;
        std::vector<std::pair<std::int32_t, std::int32_t>> edges;
    } probe;
    // Set before the callback is registered, because onInterrupt() uses both pointers unchecked.
    probe.overlift = IOPI::IDigitalInput::fromIOPoint(pointNamed("diPfpOverlift"));
    probe.counter = IOPI::IDigitalInput::fromIOPoint(pointNamed("diPfpAbCounter"));
    ASSERT_TRUE(probe.overlift->setInterruptCB(&probe));
    // Without fabric the foot rests about 2 mm high: (12 - 2) / 0.14 = 71.4, cut to 71.
    EXPECT_EQ(read("diPfpAbCounter"), 71);
    EXPECT_EQ(read("diPfpOverlift"), 0);
    set("FabricThicknessInput", 6);
    // On 6 mm of fabric: (12 - 6) / 0.14 = 42.9, cut to 42. The foot rises with the fabric by
    // itself.
    EXPECT_EQ(read("diPfpAbCounter"), 42);
    set("PresserFootLiftedInput", 1);
    set("PresserFootLiftedInput", 0);
    EXPECT_EQ(read("diPfpAbCounter"), 42);
    // Each edge sees the counter of its own height.
    EXPECT_EQ(probe.edges, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 10}, {0, 42}}));
    // The probe is a local object and the point outlives it, so it must be taken off before the
    // test returns.
    probe.overlift->removeInterruptCB(&probe);
}

TEST_F(ShippedNamespaceTest, TheSensorFootFollowsTheFabricAndItsPlug)
{
    IOPI::IUartDevice& foot = as<IOPI::IUartDevice>("uartKmt");
    // The read is placed before the command is written, so its buffer is waiting when the answer
    // comes. The answer is returned right after write(), which therefore has to deliver it before
    // it returns. A foot that does not answer leaves the buffer's zeros.
    const auto ask = [&](const std::string& command, std::size_t answerLength) {
        std::string answer(answerLength, '\0');
        foot.getStreamReader()->read(reinterpret_cast<std::uint8_t*>(answer.data()), static_cast<std::int32_t>(answerLength));
        foot.getStreamWriter()->write(reinterpret_cast<const std::uint8_t*>(command.data()), static_cast<std::int32_t>(command.size()));
        return answer;
    };
    EXPECT_EQ(ask("H", 5), "H0030");
    // The first Z is acknowledged with the single byte 0x06; a later one is answered with the
    // position.
    EXPECT_EQ(ask("Z", 1), "\x06");
    set("FabricPositionXInput", 0.09);
    // 0.09 x 1000 / 0.9 = 100 increments.
    EXPECT_EQ(ask("Z", 5), std::string("Z\x00\x64\x00\x00", 5));
    foot.disable();
    set("SensorFootConnectedInput", 0);
    // Unplugged, the foot says nothing, and the five bytes are the zeros that ask() put there.
    EXPECT_EQ(ask("H", 5), std::string(5, '\0'));
    foot.disable();
}

TEST_F(ShippedNamespaceTest, TheHandwheelTurnsTheShaftRoundItsRingWhateverItsValue)
{
    auto& shaft = as<IOPI::IMachinePosition>("IO_MachinePosition");
    InterruptRecorder windows;
    shaft.setInterruptCB(&windows);
    shaft.enablePositionInterrupt(0);
    // Turns -> counts of 144 a turn.
    const std::map<double, std::int32_t> counts = {{0.5, 72}, {-0.25, 108}, {-1.0, 0},  {0.999, 143},
                                                   {1.5, 72}, {-2.9, 14},   {-0.001, 143}};
    for (const auto& [turns, count] : counts) {
        set("HandwheelInput", turns);
        std::int32_t position = -1;
        shaft.getPosition(position);
        // The shorter way decides which marks are met: from 0.999 to 1.5 the shaft goes back 0.499
        // of a turn rather than forward 0.501 over the mark at 0.
        EXPECT_EQ(position, count) << turns;
    }
    // In the map's order: only -2.9 (14) to -1.0 (0) reaches the mark; the other steps go the
    // shorter way round without passing it.
    EXPECT_EQ(windows.takeReached(), (std::vector<InterruptRecorder::Reached>{{0, false}}));
    EXPECT_TRUE(traced().empty()) << testing::PrintToString(traced());
}

// The machine at rest needs no emulator tick: the shaft, the deceleration rotor (which turns
// only while the shaft coasts), the safety circuit's pulse, the tension gauge and, once their
// parameters are announced as they read them, the presser-foot lever's, the upper thread's and
// the front handles' sensors. A coasting shaft needs the ticks until it stands.
TEST_F(ShippedNamespaceTest, AtRestNothingNeedsTheTickAndACoastingShaftNeedsItUntilItStands)
{
    MSGI::IMsgChannel::startMessaging();
    auto* announcer = &makeOn<PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender>(*emulator);
    ticks(1);
    // Sent from the emulator's thread, on which makeOn() created the sender.
    emulator->run([&] {
        announcer->send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(54, new PARI::CVariant(false))));
        announcer->send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(142, new PARI::CVariant(true))));
        for (std::int32_t handles : {650, 677}) {
            announcer->send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(handles, new PARI::CVariant(false))));
        }
    });
    // The announcements have to arrive before the ticks below, in which the sensors settle and
    // stop asking for more.
    emulator->flush();
    ticks(3);
    // Lists the keys of the expressions that ask for the tick now. Expressions that do not receive
    // ticks at all fail the cast and are left out.
    const auto needing = [&] {
        std::vector<std::string> keys;
        for (const auto& [key, expression] : space().getExpressions()) {
            const auto* beat = dynamic_cast<const PFE::CMsgPFETick::CMsgPFETickReceiver*>(expression);
            if (beat != nullptr && beat->needsTicks()) keys.push_back(key);
        }
        return keys;
    };
    EXPECT_EQ(needing(), std::vector<std::string>{});
    // Kept to show that the rotor stands still over a tick, and not merely that it does not ask
    // for one.
    const double angle = top("MainShaftDeceleration").peekValue();
    ticks(1);
    EXPECT_EQ(top("MainShaftDeceleration").peekValue(), angle);
    EXPECT_EQ(top("MainShaftCoasting").peekValue(), 0.0);

    // 750 rpm, then the brake: the shaft coasts down by 150 rpm a tick.
    write("aoMainMotor", 5500 + 650 * 105 / 2);
    armSafetyCircuit();
    ticks(2);
    write("doMainMotorBrake", 1);
    // The brake starts the coasting at once, before any tick has passed.
    EXPECT_GT(top("MainShaftCoasting").peekValue(), 0.0);
    std::vector<std::int32_t> braking;
    std::vector<bool> decelerating;
    for (int i = 0; i < 6; ++i) {
        // Taken before the tick, together with the speed, so that entry i of both vectors
        // describes the same moment.
        const std::vector<std::string> keys = needing();
        decelerating.push_back(std::find(keys.begin(), keys.end(), "MainShaftDeceleration") != keys.end());
        braking.push_back(read("diSpeed2"));
        ticks(1);
    }
    EXPECT_EQ(braking, (std::vector<std::int32_t>{750, 600, 450, 300, 150, 0}));
    // Still needed at 150 rpm and no longer at 0: the demand ends with the tick that brings the
    // shaft to a stand.
    EXPECT_EQ(decelerating, (std::vector<bool>{true, true, true, true, true, false}));
    // What is left is less than the network sees.
    EXPECT_LT(top("MainShaftCoasting").peekValue(), 1e-13);
    // The safety circuit's pulse ends; then nothing needs the tick again.
    s_now += 1'100'000;
    // The pulse ends by the clock, which was just moved; the ticks let the circuit notice it.
    ticks(2);
    EXPECT_EQ(needing(), std::vector<std::string>{});
}
