// The hammer observer on the recording points and the walking shaft, on the stepped tick: a
// shaft standing in "UMS_ObserveHammer" while the drive idles at 200 rpm is hammered through
// the brake until it leaves the window or the hammering times out; forbidding stops it. The
// pulsers' own patterns and registers, and the configuration errors.
#include "UmsTesting.h"

#include <cstring>

#include "machine/UMS/CHammerObserver.h"
#include "machine/UMS/HammerPulsers.h"

using namespace ums_testing;

namespace {

using Observer = UMS::CHammerObserver;

std::string hammerConfiguration(const std::string& inUse, const std::string& pulser)
{
    std::string text = driveConfiguration();
    const std::size_t from = text.find("<HammerObserver");
    const std::size_t to = text.find("</HammerObserver>") + std::strlen("</HammerObserver>");
    text.replace(from, to - from,
                 "<HammerObserver v=\"UMS_CHammerObserver\">\r\n<InUse>" + inUse +
                     " </InUse>\r\n<TimeoutMs>50 </TimeoutMs>\r\n<TimeoutHammerMs>3000 </TimeoutHammerMs>\r\n" + pulser +
                     "</HammerObserver>");
    return text;
}

std::string pulserOf(const std::string& type, const std::string& own = "")
{
    return "<Pulser v=\"" + type + "\">\r\n" + own + "<IntervalMs>43 </IntervalMs>\r\n<WeightMs>15 </WeightMs>\r\n</Pulser>\r\n";
}

// The recording points with a way to tick a pulser by hand.
class PulserTest : public FakePointsTest {
protected:
    // The writes of the named output over the pulser's first ticks from its start, each tick
    // handed to it at once (the message timer's own ticks come on the same thread and cannot
    // come between them).
    std::string pulses(UMS::IPulser& pulser, const std::string& output, int ticks)
    {
        std::string values;
        onUms([&] {
            pulser.start();
            log.take();
            MSGI::CMsgTimer tick;
            for (int i = 0; i < ticks; ++i) pulser.receive(tick);
            for (const std::string& entry : log.take()) {
                if (entry.find(" " + output + " ") != std::string::npos) values += entry.back();
            }
        });
        return values;
    }
};

class HammerObserverTest : public PulserTest {
protected:
    std::string driveText() override { return hammerConfiguration("1", pulserOf("UMS_CPulseByBrake")); }
    // The drive idling at 200 rpm with the shaft at position 0.
    void SetUp() override
    {
        PulserTest::SetUp();
        const Steps steps = startUms();
        ASSERT_TRUE(steps.configured);
        ASSERT_EQ(steps.initialized, 1);
        exceptions();
        onUms([&] { drive().onSetSpeed(200, 0); });
        advance(400ms);
        ASSERT_TRUE(isIn(Observer::kOutWindow));
        log.take();
    }
    Observer& observer() { return *drive().getHammerObserver(); }
    bool isIn(Observer::State state)
    {
        bool in = false;
        onUms([&] { in = observer().isIn(state); });
        return in;
    }
    // Steps on until the hammer starts; the time it took.
    std::int64_t untilHammer()
    {
        const std::int64_t from = nowMs();
        for (int i = 0; i < 30 && !isIn(Observer::kHammer); ++i) advance(10ms);
        return nowMs() - from;
    }
    void moveTo(std::int32_t p)
    {
        position.moveTo(p);
        settle();
        settle();
    }
    // The brake writes since the last look.
    std::string brakeWrites()
    {
        std::string values;
        for (const std::string& entry : log.take()) {
            if (entry.find(" brake ") != std::string::npos) values += entry.back();
        }
        return values;
    }
};

TEST_F(HammerObserverTest, AShaftStandingInTheWindowIsHammeredUntilItLeaves)
{
    moveTo(60);
    ASSERT_TRUE(isIn(Observer::kIdle));
    // A position that moved by one count only updates the last position.
    advance(40ms);
    moveTo(61);
    advance(20ms);
    EXPECT_TRUE(isIn(Observer::kIdle));
    EXPECT_LE(untilHammer(), 60) << "the first check, a tick late at most";
    ASSERT_TRUE(isIn(Observer::kHammer));
    // The counter is advanced before it is tested: off for two ticks, on for three.
    EXPECT_EQ(pulses(*observer().getPulser(), "brake", 10), "0111001110");
    moveTo(100);
    EXPECT_TRUE(isIn(Observer::kOutWindow));
    EXPECT_EQ(brakeWrites(), "0");
    advance(3100ms);
    EXPECT_TRUE(linesOf("UMS_CHammerobserver", "Main Motor Blocked").empty());
}

TEST_F(HammerObserverTest, HammeringForTheTimeOutBlocksTheDriveOnce)
{
    moveTo(60);
    untilHammer();
    ASSERT_TRUE(isIn(Observer::kHammer));
    advance(2980ms);
    EXPECT_TRUE(isIn(Observer::kHammer));
    advance(40ms);
    EXPECT_TRUE(isIn(Observer::kHammerTimeOut));
    ASSERT_TRUE(exceptions().waitFor(1));
    EXPECT_EQ(exceptionTexts(), std::vector<std::string>{"28 Blocked in HammerMode"});
    EXPECT_EQ(linesOf("UMS_CHammerobserver", "Main Motor Blocked"),
              std::vector<std::string>{"Main Motor Blocked: Blocked in Hammer Mode"});
    EXPECT_FALSE(CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(38));
    advance(3000ms);
    EXPECT_EQ(exceptions().seen().size(), 1u);
    moveTo(100);
    EXPECT_TRUE(isIn(Observer::kOutWindow));
}

TEST_F(HammerObserverTest, ForbiddingStopsTheHammerAndPermittingObservesAgain)
{
    auto& forbid = makeOn<UMSI::CMsgUMSHammerForbid::CMsgUMSHammerForbidSender>(tst);
    moveTo(60);
    untilHammer();
    ASSERT_TRUE(isIn(Observer::kHammer));
    log.take();
    tst.run([&] { forbid.send(true); });
    settle();
    EXPECT_TRUE(isIn(Observer::kForbiddenObserve));
    EXPECT_EQ(brakeWrites(), "0");
    tst.run([&] { forbid.send(false); });
    settle();
    settle();
    EXPECT_TRUE(isIn(Observer::kObserve));
}

TEST_F(HammerObserverTest, AReverseOrSlowCommandEndsTheObservation)
{
    for (const std::int32_t speed : {-300, 50}) {
        // From a standing drive to 200 rpm, as at the start.
        onUms([&] { drive().onSetSpeed(0, 0); });
        advance(400ms);
        onUms([&] { drive().onSetSpeed(200, 0); });
        advance(400ms);
        ASSERT_TRUE(isIn(Observer::kObserve)) << speed;
        onUms([&] { drive().onSetSpeed(speed, 0); });
        advance(400ms);
        EXPECT_TRUE(isIn(Observer::kDeactivated)) << speed;
    }
}

// Braking is no idling: the observation ends with the command, not when the braking does.
TEST_F(HammerObserverTest, ASlowerCommandThatBrakesEndsTheObservationAtOnce)
{
    ASSERT_TRUE(isIn(Observer::kObserve));
    speed.value = 200;
    onUms([&] { drive().onSetSpeed(50, 0); });
    ASSERT_TRUE(drive().isIn(UMS::CDrive::kBraking));
    EXPECT_TRUE(isIn(Observer::kDeactivated));
}

TEST_F(HammerObserverTest, ExactlyOneHundredRpmCountsAsHighSpeed)
{
    for (const std::int32_t speed : {99, 100, 101}) {
        // From a standing drive to 200 rpm, as at the start.
        onUms([&] { drive().onSetSpeed(0, 0); });
        advance(400ms);
        onUms([&] { drive().onSetSpeed(200, 0); });
        advance(400ms);
        ASSERT_TRUE(isIn(Observer::kObserve)) << speed;
        onUms([&] { drive().onSetSpeed(speed, 0); });
        advance(400ms);
        EXPECT_EQ(isIn(Observer::kObserve), speed >= 100) << speed;
    }
}

class FpgaPulserTest : public FakePointsTest {
protected:
    std::string driveText() override { return hammerConfiguration("1", pulserOf("UMS_CPulseByFpga")); }
    void registerPoints() override
    {
        FakePointsTest::registerPoints();
        for (RecordingOutput* output : {&mode, &intervalL, &intervalH, &weightL, &weightH}) {
            registerPoint(outputName(*output), static_cast<IOPI::IDigitalOutput*>(output));
        }
    }
    std::string outputName(RecordingOutput& output)
    {
        return &output == &mode ? "doPWMHammerMode5" : &output == &intervalL ? "doPWMHammerIntervalL"
             : &output == &intervalH ? "doPWMHammerIntervalH" : &output == &weightL ? "doPWMHammerWeightL" : "doPWMHammerWeightH";
    }
    RecordingOutput mode{"mode", log, clock()};
    RecordingOutput intervalL{"intervalL", log, clock(), 255};
    RecordingOutput intervalH{"intervalH", log, clock(), 255};
    RecordingOutput weightL{"weightL", log, clock(), 255};
    RecordingOutput weightH{"weightH", log, clock(), 255};
};

TEST_F(FpgaPulserTest, TheRegistersHoldTheIntervalAndTheWeightInCounts)
{
    EXPECT_EQ(UMS::CPulseByFpga::registerValueOf(43), 692u);
    EXPECT_EQ(UMS::CPulseByFpga::registerValueOf(15), 241u);
    const Steps steps = startUms();
    ASSERT_EQ(steps.initialized, 1);
    EXPECT_EQ(intervalL.last, 180u);
    EXPECT_EQ(intervalH.last, 2u);
    EXPECT_EQ(weightL.last, 241u);
    EXPECT_EQ(weightH.last, 0u);
    EXPECT_TRUE(drive().getHammerObserver()->isInUse());
}

class EnablePulserTest : public PulserTest {
protected:
    std::string driveText() override
    {
        return hammerConfiguration("1", pulserOf("UMS_CPulseByDigitalOutEnable",
                                                 "<DigitalOut>doHammer</DigitalOut>\r\n<Enable>doHammerEnable</Enable>\r\n"
                                                 "<DelayMs>10 </DelayMs>\r\n"));
    }
    void registerPoints() override
    {
        PulserTest::registerPoints();
        registerPoint("doHammer", static_cast<IOPI::IDigitalOutput*>(&output));
        registerPoint("doHammerEnable", static_cast<IOPI::IDigitalOutput*>(&enable));
    }
    RecordingOutput output{"out", log, clock()};
    RecordingOutput enable{"enable", log, clock()};
};

TEST_F(EnablePulserTest, TheOutputFollowsTheEnableAfterTheDelayAndTheDriveCutsItsSpeedMeanwhile)
{
    const Steps steps = startUms();
    ASSERT_EQ(steps.initialized, 1);
    onUms([&] { drive().onSetSpeed(200, 0); });
    advance(400ms);
    position.moveTo(60);
    settle();
    settle();
    log.take();
    bool hammering = false;
    for (int i = 0; i < 30 && !hammering; ++i) {
        advance(10ms);
        onUms([&] { hammering = drive().getHammerObserver()->isIn(UMS::CHammerObserver::kHammer); });
    }
    ASSERT_TRUE(hammering);
    EXPECT_TRUE(drive().isIn(UMS::CDrive::kHammer));
    log.take();
    // The first tick ends the delay; from 20 ms on (the delay and one period at max) the
    // counter is tested before it is advanced: max for two ticks, min for three.
    EXPECT_EQ(pulses(*drive().getHammerObserver()->getPulser(), "out", 8), "1100011");
    EXPECT_EQ(enable.last, 1u);
    position.moveTo(100);
    settle();
    settle();
    EXPECT_EQ(output.last, 0u);
    EXPECT_EQ(enable.last, 0u);
    EXPECT_TRUE(drive().isIn(UMS::CDrive::kPostHammer));
}

class HammerConfigurationTest : public FakePointsTest {
protected:
    void configure(const std::string& inUse, const std::string& pulser)
    {
        testing_support::writeFile(root / "UMS_CDrive1.xml", hammerConfiguration(inUse, pulser));
    }
};

TEST_F(HammerConfigurationTest, AnUnknownPulserFailsTheConfigurationAndInUseWithoutOneStaysPassive)
{
    configure("1", pulserOf("UMS_CPulseByMagic"));
    EXPECT_FALSE(startUms().configured);
    EXPECT_EQ(linesOf("UMS_CHammerobserver", "UMS_CHammerObserver: unknown"),
              std::vector<std::string>{"UMS_CHammerObserver: unknown Pulser UMS_CPulseByMagic"});
    stopUms();
    configure("1", "");
    const Steps steps = startUms();
    EXPECT_TRUE(steps.configured);
    EXPECT_EQ(steps.initialized, 1);
    EXPECT_FALSE(drive().getHammerObserver()->isInUse());
    EXPECT_EQ(linesOf("UMS_CHammerobserver", "UMS_CHammerObserver: InUse").size(), 2u) << "one for each start";
}

}  // namespace
