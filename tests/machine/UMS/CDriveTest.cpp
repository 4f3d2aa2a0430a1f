// The motor drive on recording points: the conversion of speeds into DAC values, the timed
// change of direction, stops, braking until the measured speed has come down, ramps, the
// hammer's pause of the speed output, the power-down cut and the configuration errors that
// fail a start step.
#include <gtest/gtest.h>

#include "UmsTesting.h"
#include "machine/UMS/CSpeedRamp.h"
#include "parameters/PARI/CVariant.h"
#include "support/XmlenvTesting.h"

using namespace ums_testing;

namespace {

// Drives the motor through the message-level entry points and checks two records: the output
// writes in log, timed from start0, and the texts the drive logs in lines. Both build up until a
// helper empties them, so an expectation covers just what happened since the last emptying.
class CDriveTest : public FakePointsTest {
protected:
    void SetUp() override
    {
        // The reference speeds that references() reads appear in the drive's log channel, so it is
        // opened to Info here. The channel outlives the fixture, which is why TearDown sets its
        // level back.
        FakePointsTest::SetUp();
        UMS::driveChannel().setLevel(TCSI::Level::Info);
    }
    void TearDown() override
    {
        FakePointsTest::TearDown();
        UMS::driveChannel().resetLevel();
    }
    // The drive started and its first writes forgotten.
    void start()
    {
        const Steps steps = startUms();
        ASSERT_TRUE(steps.configured);
        ASSERT_EQ(steps.initialized, 1);
        // The start steps write to the points too; with these entries dropped, the first writes()
        // of a test begins with its first command.
        log.take();
        lines.clear();
    }
    void setSpeed(std::int32_t speed, std::uint32_t ramp)
    {
        // The origin is taken before the command runs, so its immediate writes read as 0. A test
        // that calls onSetSpeed directly keeps the earlier origin, and its times go on counting
        // from the first command.
        start0 = nowMs();
        onUms([&] { drive().onSetSpeed(speed, ramp); });
    }
    // The writes since the last call, with times relative to the last command.
    std::vector<std::string> writes()
    {
        std::vector<std::string> relative;
        for (const std::string& entry : log.take()) {
            // An entry is the time, a blank, then point and value. With start0 at 5000, "5100 dac
            // 0" becomes "100 dac 0"; the blank stays because the rest is cut from its position.
            const std::size_t blank = entry.find(' ');
            relative.push_back(std::to_string(std::stoll(entry.substr(0, blank)) - start0) + entry.substr(blank));
        }
        return relative;
    }
    // The speeds the drive converted, in order.
    std::vector<std::string> references()
    {
        std::vector<std::string> speeds;
        // The prefix "Reference Speed: " is 17 characters long, so only the number is kept.
        for (const std::string& text : linesOf("UMS_CDrive", "Reference Speed: ")) speeds.push_back(text.substr(17));
        // This empties all collected lines, not just the speeds, so a check on another message has
        // to come before it.
        lines.clear();
        return speeds;
    }
    // The value goes in as a request to the calibration set, on the drive's thread, so the set's
    // own limits apply: a 0 for parameter 267 ends up as 1.
    void setCalibration(std::int32_t id, std::int32_t value)
    {
        onUms([&] {
            drive().getCalibrationSet().applyRequest(
                MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, new PARI::CVariant(value))));
        });
    }
    // Runs the first command and its change of direction.
    void runAt(std::int32_t speed)
    {
        setSpeed(speed, 0);
        // The change of direction takes 100 + 150 + 50 = 300 ms, so after 310 ms the speed is
        // applied and the drive is out of the sequence.
        advance(310ms);
        log.take();
        lines.clear();
    }

    std::int64_t start0 = 0;
};

}  // namespace

TEST_F(CDriveTest, SpeedsConvertInTwoRangesAndAreClampedToMaxSpeedFirst)
{
    start();
    // From 100 rpm up the values follow 5500 + (rpm - 100) * 52.5, cut to an integer: 101 rpm
    // gives 5552.5, so 5552. 5000 rpm yields 63250, the value of 1200 rpm, which shows the clamp.
    // Below 100 rpm the curve is nearly flat, and 0 rpm gives 0 rather than a value near 3067.
    const std::pair<std::uint32_t, std::int32_t> table[] = {{0, 0},       {1, 3067},      {54, 3070},     {55, 3070},
                                                           {80, 3071},   {99, 3072},     {100, 5500},    {101, 5552},
                                                           {400, 21250}, {1000, 52750}, {5000, 63250}};
    for (const auto& [rpm, dac] : table) {
        std::int32_t value = -1;
        // A C++17 lambda cannot capture a structured binding, hence the plain copy.
        const std::uint32_t speed = rpm;
        onUms([&] { value = drive().calculateDacValue(speed); });
        EXPECT_EQ(value, dac) << rpm << " rpm";
    }
    onUms([&] { EXPECT_EQ(testing_support::fromXmlenvDocument(driveConfiguration({{"MaxSpeed", "400"}}), drive()), 1); });
    std::int32_t clamped = 0;
    onUms([&] { clamped = drive().calculateDacValue(1000); });
    // 1000 rpm is cut to 400 before the conversion: 5500 + 300 * 52.5 = 21250.
    EXPECT_EQ(clamped, 21250);
}

TEST_F(CDriveTest, TheLowSpeedOutputSwitchesOncePerCrossingOfLowSpeedMax)
{
    start();
    onUms([&] {
        // The output goes on at 80, off at 100 and on again at 99. The steps to 60, 0 and 70 stay
        // on the same side and write nothing; 100 itself already belongs to the upper range.
        for (std::uint32_t rpm : {150, 120, 80, 60, 0, 70, 100, 150, 99}) drive().calculateDacValue(rpm);
    });
    std::vector<std::string> low;
    for (const std::string& entry : log.take()) {
        if (entry.find(" low ") != std::string::npos) low.push_back(entry.substr(entry.find(" low ") + 5));
    }
    EXPECT_EQ(low, (std::vector<std::string>{"1", "0", "1"}));
}

TEST_F(CDriveTest, ANegativeResultGivesZeroWithAnErrorAndADivisorOfZeroNoValue)
{
    start();
    // 1 rpm normally converts to 3067, slightly under the level of the low range. With parameter
    // 290 at 0 the result falls below zero and is replaced by 0.
    setCalibration(290, 0);
    std::int32_t value = -1;
    onUms([&] { value = drive().calculateDacValue(1); });
    EXPECT_EQ(value, 0);
    EXPECT_EQ(linesOf("UMS_CDrive", "Calculation Error valueDAC").size(), 1u);
    // The shipped set keeps the divisor at 1 or more; the conversion refuses 0 all the same.
    setCalibration(267, 0);
    onUms([&] {
        const PARI::CVariant* divisor = drive().getCalibrationSet().getParameter(267)->getValue(PARI::CParameter::Temp, true);
        EXPECT_EQ(divisor->getLong(), 1);
        // The divisor is passed in directly here, past the limits of the set. The answer -1 stands
        // apart from 0, which is a valid output value.
        EXPECT_EQ(drive().dacValueOf(500, UMS::CDrive::CCalibration{525, 0, 55000, 3070}), -1);
    });
}

TEST_F(CDriveTest, TheFirstCommandChangesDirectionBeforeTheSpeedIsApplied)
{
    start();
    // The sequence runs in three phases: brake on and output 0, at 100 ms the direction is
    // switched, at 250 ms the brake is released, and at 300 ms the speed is written. 300 rpm gives
    // 5500 + 200 * 52.5 = 16000.
    setSpeed(300, 0);
    advance(400ms);
    EXPECT_EQ(writes(), (std::vector<std::string>{"0 brake 1", "0 dac 0", "100 dir 1", "100 brake 1", "250 brake 0", "250 dac 0",
                                                  "300 brake 0", "300 dac 16000"}));
    EXPECT_TRUE(drive().isIn(UMS::CDrive::kNoHammer));

    // Reversing repeats the sequence with the other direction.
    setSpeed(-300, 0);
    EXPECT_TRUE(drive().isIn(UMS::CDrive::kPreChangeDir));
    advance(400ms);
    EXPECT_EQ(writes(), (std::vector<std::string>{"0 brake 1", "0 dac 0", "100 dir 0", "100 brake 1", "250 brake 0", "250 dac 0",
                                                  "300 brake 0", "300 dac 16000"}));
}

TEST_F(CDriveTest, AStopDuringTheChangeEndsStoppedWithTheBrakeReleased)
{
    start();
    setSpeed(300, 0);
    // 120 ms falls between the switch of direction and the release of the brake. The stop does not
    // shorten the sequence; it only replaces the speed that would be written at 300 ms.
    advance(120ms);
    onUms([&] { drive().onSetSpeed(0, 0); });
    advance(300ms);
    const std::vector<std::string> seen = writes();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "300 dac 0");
    EXPECT_EQ(seen[seen.size() - 2], "300 brake 0");
    EXPECT_TRUE(drive().isIn(UMS::CDrive::kStopped));
}

// What follows a change of direction is the last command given during it: a reversal runs
// the change once more, a stop and then a start of the same sign run on.
TEST_F(CDriveTest, TheChangeOfDirectionEndsAsTheLastCommandDuringItAsks)
{
    start();
    setSpeed(300, 0);
    advance(120ms);
    onUms([&] { drive().onSetSpeed(-300, 0); });
    advance(600ms);
    // The first change still completes and writes 16000 at 300 ms; only then does the reversal
    // begin, in the same millisecond, and its own 300 ms end at 600.
    EXPECT_EQ(writes(), (std::vector<std::string>{"0 brake 1", "0 dac 0", "100 dir 1", "100 brake 1", "250 brake 0", "250 dac 0",
                                                  "300 brake 0", "300 dac 16000", "300 brake 1", "300 dac 0", "400 dir 0",
                                                  "400 brake 1", "550 brake 0", "550 dac 0", "600 brake 0", "600 dac 16000"}));
    EXPECT_TRUE(drive().isIn(UMS::CDrive::kNoHammer));

    setSpeed(300, 0);
    advance(120ms);
    // Both commands run in one call on the drive's thread, so no tick comes between them. Only the
    // last one counts: 200 rpm gives 10750, and the sign matches the running change, so no second
    // one follows.
    onUms([&] {
        drive().onSetSpeed(0, 0);
        drive().onSetSpeed(200, 0);
    });
    advance(300ms);
    EXPECT_EQ(writes(), (std::vector<std::string>{"0 brake 1", "0 dac 0", "100 dir 1", "100 brake 1", "250 brake 0", "250 dac 0",
                                                  "300 brake 0", "300 dac 10750"}));
    EXPECT_TRUE(drive().isIn(UMS::CDrive::kNoHammer));
}

TEST_F(CDriveTest, AStopBrakesAndTheNextStartOfTheSameSignReleasesTheBrake)
{
    start();
    runAt(300);
    setSpeed(0, 0);
    EXPECT_EQ(writes(), (std::vector<std::string>{"0 dac 0", "0 brake 1"}));
    EXPECT_TRUE(drive().isIn(UMS::CDrive::kStopped));
    setSpeed(200, 0);
    // The direction is unchanged, so the timed sequence is skipped and everything is written at
    // time 0.
    EXPECT_EQ(writes(), (std::vector<std::string>{"0 dir 1", "0 brake 0", "0 dac 10750"}));
    EXPECT_TRUE(drive().isIn(UMS::CDrive::kNoHammer));
}

TEST_F(CDriveTest, BrakingHoldsTheBrakeUntilTheMeasuredSpeedIsWithinTheTolerance)
{
    start();
    runAt(800);
    // The measured speed is set by hand; the drive compares it with the commanded one to decide
    // how long to brake. With 25 rpm asked, 28 is still too fast and 27 ends the braking.
    speed.value = 800;
    setSpeed(25, 0);
    EXPECT_TRUE(drive().isIn(UMS::CDrive::kBraking));
    advance(30ms);
    speed.value = 28;
    advance(30ms);
    EXPECT_TRUE(drive().isIn(UMS::CDrive::kBraking));
    speed.value = 27;
    advance(20ms);
    EXPECT_TRUE(drive().isIn(UMS::CDrive::kNoHammer));
    // The brake is on from the command until the first check that finds 27 rpm; the speed is
    // written on entry and again on leaving.
    EXPECT_EQ(writes(), (std::vector<std::string>{"0 low 1", "0 dac 3069", "0 brake 1", "70 brake 0", "70 brake 0", "70 dac 3069"}));
}

// A still slower command while braking writes its speed at once and brakes on toward it.
TEST_F(CDriveTest, ASlowerCommandWhileBrakingBrakesTowardTheNewSpeed)
{
    start();
    runAt(800);
    speed.value = 800;
    setSpeed(400, 0);
    advance(30ms);
    log.take();
    setSpeed(25, 0);
    EXPECT_TRUE(drive().isIn(UMS::CDrive::kBraking));
    // The drive leaves the braking state and enters it again. Leaving releases the brake and
    // writes the new speed, entering writes it once more and sets the brake, so 3069 appears
    // twice.
    EXPECT_EQ(writes(), (std::vector<std::string>{"0 brake 0", "0 brake 0", "0 low 1", "0 dac 3069", "0 dac 3069", "0 brake 1"}));
}

TEST_F(CDriveTest, WithoutABrakeOutputASlowerSpeedIsOnlyWritten)
{
    // The point is removed before the start steps. Unlike a missing speed output, a missing brake
    // does not fail them.
    IOPI::IIOPointMGR::getInstance()->unregisterIOPoint("doMainMotorBrake");
    start();
    runAt(800);
    setSpeed(25, 0);
    EXPECT_TRUE(drive().isIn(UMS::CDrive::kNoHammer));
    EXPECT_EQ(writes(), (std::vector<std::string>{"0 low 1", "0 dac 3069"}));
    advance(200ms);
    EXPECT_TRUE(writes().empty());
}

TEST_F(CDriveTest, RampsStepEvery20MsAndTheDrivesSpeedFollowsThem)
{
    start();
    runAt(100);
    setSpeed(500, 20);
    std::uint32_t speedNow = 0;
    onUms([&] { speedNow = drive().getSpeed(); });
    // The first step is taken with the command itself, so the drive already stands at 120. The
    // other 19 steps up to 500 need 19 * 20 = 380 ms.
    EXPECT_EQ(speedNow, 120u);
    advance(380ms);
    std::vector<std::string> expected;
    for (int rpm = 120; rpm <= 500; rpm += 20) expected.push_back(std::to_string(rpm));
    EXPECT_EQ(references(), expected);
    EXPECT_TRUE(drive().getRamp()->isIn(UMS::CSpeedRamp::kInit));

    // Down to a slow speed the ramp ends at that speed, not at 0.
    setSpeed(300, 1);
    // From 300 the steps are 200 at once, 100 after 20 ms, and then 50, since a full step would
    // overshoot to 0.
    setSpeed(50, 100);
    advance(100ms);
    EXPECT_EQ(references(), (std::vector<std::string>{"300", "200", "100", "50"}));
    // Below 100 rpm on both ends the speed is written at once.
    setSpeed(80, 1);
    setSpeed(50, 20);
    EXPECT_EQ(references(), (std::vector<std::string>{"80", "50"}));
    EXPECT_TRUE(drive().getRamp()->isIn(UMS::CSpeedRamp::kInit));
}

TEST_F(CDriveTest, TheHammerPausesTheSpeedOutputAndRestoresIt100MsAfterItsEnd)
{
    start();
    runAt(150);
    onUms([&] { drive().startHammer(); });
    start0 = nowMs();
    EXPECT_TRUE(drive().isIn(UMS::CDrive::kHammer));
    EXPECT_EQ(writes(), (std::vector<std::string>{"0 dac 0"}));
    onUms([&] { drive().stopHammer(); });
    advance(100ms);
    // The speed from before the hammer comes back without a new command: 150 rpm is 5500 + 50 *
    // 52.5 = 8125.
    EXPECT_EQ(writes(), (std::vector<std::string>{"100 dac 8125"}));
    EXPECT_TRUE(drive().isIn(UMS::CDrive::kNoHammer));
}

TEST_F(CDriveTest, APowerDownCutsTheSpeedOutput)
{
    start();
    runAt(300);
    start0 = nowMs();
    onUms([&] { drive().onPowerDown(); });
    EXPECT_EQ(writes(), (std::vector<std::string>{"0 dac 0"}));
}

TEST_F(CDriveTest, ADacValueAboveThePointsMaximumIsNeverWritten)
{
    start();
    runAt(300);
    // Parameter 266 is the slope of the upper range, in tenths per rpm: 5500 + 900 * 70 = 68500
    // for 1000 rpm. The write is dropped, not cut to 65535, so the output keeps its former value.
    setCalibration(266, 700);
    setSpeed(1000, 1);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(linesOf("UMS_CDrive", "The DAC value 68500 exceeds the maximum 65535").size(), 1u);
}

TEST_F(CDriveTest, ConfigurationErrorsFailTheStartStepsWithAnError)
{
    struct Case {
        std::map<std::string, std::string> changes;
        bool configured;
        int initialized;
        std::string error;
    };
    // The first case passes the configure step, because its speed is only checked against the
    // output's maximum when initialising: 5500 + 1200 * 52.5 = 68500. The others are refused while
    // the configuration is read, yet the initialise step still answers 1.
    const Case cases[] = {
        {{{"MaxSpeed", "1300"}}, true, -1, "The DAC value 68500 at MaxSpeed 1300 exceeds the maximum 65535 of aoMainMotor"},
        {{{"ObservingTimeS", "1001"}}, false, 1, "UMS_CBrakeObserver: ObservingTimeS 1001 lies outside 1 to 1000"},
        {{{"RpmPerBit", "0"}}, false, 1, "UMS_CDrive: RpmPerBit must not be 0"},
        {{{"BrakeRateMs", "0"}}, false, 1, "UMS_CDrive: BrakeRateMs 0 lies outside 10 to 60000"},
    };
    for (const Case& c : cases) {
        // The file has to be in place before startUms, which reads it; stopUms at the end of the
        // loop lets the next case start from scratch.
        testing_support::writeFile(root / "UMS_CDrive1.xml", driveConfiguration(c.changes));
        lines.clear();
        const Steps steps = startUms();
        EXPECT_EQ(steps.configured, c.configured) << c.error;
        EXPECT_EQ(steps.initialized, c.initialized) << c.error;
        std::vector<std::string> errors;
        for (const auto& line : lines.lines()) {
            if (line.level == TCSI::Level::Error) errors.push_back(line.text);
        }
        // Comparing the whole list also proves that each case logs exactly one error.
        EXPECT_EQ(errors, std::vector<std::string>{c.error});
        stopUms();
    }
}

TEST_F(CDriveTest, AMissingSpeedOutputFailsTheInitialiseStep)
{
    IOPI::IIOPointMGR::getInstance()->unregisterIOPoint("aoMainMotor");
    const Steps steps = startUms();
    EXPECT_TRUE(steps.configured);
    EXPECT_EQ(steps.initialized, -1);
}

// A speed written at once stops the ramp where it stands; the next ramp starts afresh.
TEST_F(CDriveTest, ARampStoppedWhileItAcceleratesLetsTheNextRampRun)
{
    start();
    runAt(100);
    setSpeed(500, 20);
    advance(40ms);
    EXPECT_EQ(references(), (std::vector<std::string>{"120", "140", "160"}));
    setSpeed(300, 1);
    EXPECT_TRUE(drive().getRamp()->isIn(UMS::CSpeedRamp::kInit));
    advance(100ms);
    EXPECT_EQ(references(), std::vector<std::string>{"300"}) << "the stopped ramp writes nothing more";
    // The new ramp counts from the 300 rpm written at once, not from the 160 the stopped one had
    // reached: 350 immediately, 400 after 20 ms, 450 after 40 ms.
    setSpeed(450, 50);
    EXPECT_TRUE(drive().getRamp()->isIn(UMS::CSpeedRamp::kAccelerate));
    advance(60ms);
    EXPECT_EQ(references(), (std::vector<std::string>{"350", "400", "450"}));
    EXPECT_TRUE(drive().getRamp()->isIn(UMS::CSpeedRamp::kInit));
}
