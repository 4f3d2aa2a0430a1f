// The manual speed sensor on settable inputs and the stepped tick: the key start with the foot
// control unplugged, the pedal start, regulation and stop with it plugged in, the kickbacks,
// the run control's commands and the hold timer across state changes.
#include "SpeedSensorTesting.h"

using namespace mss_testing;

namespace {

using Strings = std::vector<std::string>;

class UnpluggedTest : public SpeedSensorTest {
protected:
    void SetUp() override
    {
        SpeedSensorTest::SetUp();
        connected.value = 0;
        slider.value = 128;
    }
};

TEST_F(UnpluggedTest, TheKeyHeldForTheHoldTimeStartsAtTheSliderSpeedAndASecondPressStops)
{
    ASSERT_TRUE(start());
    activate();
    EXPECT_EQ(sent(), Strings{"0 0"});
    EXPECT_TRUE(isIn(Sensor::kStop));
    // Held too short: nothing. The pedal counts as fully pressed, so the slider alone sets
    // the speed: 128 of 255 is 50 %.
    press(32);
    tick(1980ms);
    press(33);
    tick(100ms);
    EXPECT_TRUE(sent().empty());
    press(32);
    tick(1980ms);
    EXPECT_TRUE(sent().empty());
    tick(40ms);
    EXPECT_EQ(sent(), Strings{"2 50"});
    press(33);
    // A second press stops; the sensor waits in moving for the run control's stop.
    press(32);
    EXPECT_EQ(sent(), Strings{"0 0"});
    EXPECT_TRUE(isIn(Sensor::kWaitStop));
    result(1);
    EXPECT_TRUE(isIn(Sensor::kWaitStop));
    result(8);
    EXPECT_TRUE(isIn(Sensor::kStop));
}

TEST_F(UnpluggedTest, InEmbroideryTheKeyHoldIs200Ms)
{
    ASSERT_TRUE(start());
    activate();
    sent();
    auto& modes = makeOn<MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedSender>(tst);
    tst.run([&] { modes.send(std::int32_t{1}, std::int32_t{0}); });
    tst.flush();
    press(32);
    tick(180ms);
    EXPECT_TRUE(sent().empty());
    tick(40ms);
    EXPECT_EQ(sent(), Strings{"2 50"});
}

class ZeroHoldTest : public UnpluggedTest {
    std::string sensorText() override { return sensorWith("WaitButtonStartMs", "0 "); }
};

TEST_F(ZeroHoldTest, AHoldOfZeroStartsInTheNextStep)
{
    ASSERT_TRUE(start());
    activate();
    sent();
    press(32);
    EXPECT_EQ(sent(), Strings{"2 50"});
}

// A plugged-in foot control, a slider at its top and the security active.
class PluggedTest : public SpeedSensorTest {
protected:
    // Activated, the pedal rested for the 500 ms it must.
    void ready()
    {
        ASSERT_TRUE(start());
        activate();
        ASSERT_EQ(sent(), Strings{"0 0"});
        tick(500ms);
        ASSERT_TRUE(isIn(Sensor::kIdle));
    }
};

TEST_F(PluggedTest, ThePedalStartsOnlyOnceTheSecurityIsActiveRegulatesAndStops)
{
    ready();
    setPedal(140);
    EXPECT_TRUE(sent().empty()) << "held back until the security is active";
    armSecurity();
    tick(20ms);
    EXPECT_EQ(sent(), Strings{"1 49"});
    setPedal(175);
    EXPECT_EQ(sent(), Strings{"3 100"});
    setPedal(200);
    EXPECT_TRUE(sent().empty()) << "the same percent";
    setPedal(0);
    EXPECT_EQ(sent(), Strings{"0 0"});
    EXPECT_TRUE(isIn(Sensor::kWaitStopFC));
    // Back to forward before the run control stopped: a change.
    setPedal(140);
    EXPECT_EQ(sent(), Strings{"3 49"});
}

TEST_F(PluggedTest, APressBeforeThePedalRestedStartsNothing)
{
    ASSERT_TRUE(start());
    armSecurity();
    activate();
    sent();
    tick(200ms);
    setPedal(140);
    tick(600ms);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(isIn(Sensor::kWaitNullpass));
    setPedal(0);
    tick(500ms);
    setPedal(140);
    EXPECT_EQ(sent(), Strings{"1 49"});
}

TEST_F(PluggedTest, AfterAStopResultThePedalMustRestAgainButNotAfterAStopWithoutZero)
{
    ready();
    armSecurity();
    setPedal(140);
    sent();
    result(0);
    EXPECT_TRUE(isIn(Sensor::kWaitInactive));
    setPedal(175);
    EXPECT_TRUE(sent().empty());
    setPedal(0);
    EXPECT_TRUE(isIn(Sensor::kIdle));
    setPedal(140);
    EXPECT_EQ(sent(), Strings{"1 49"});
    result(8);
    EXPECT_TRUE(isIn(Sensor::kIdle));
    setPedal(175);
    EXPECT_EQ(sent(), Strings{"1 100"});
}

TEST_F(PluggedTest, AKickedBackPedalAsksForAKickbackAfter150MsAndRestEndsIt)
{
    ready();
    armSecurity();
    pedal.value = 45;
    tick(200ms);
    tick(150ms);
    EXPECT_EQ(sent(), Strings{"6 1"});
    setPedal(0);
    EXPECT_EQ(sent(), Strings{"6 0"});
    result(0);
    EXPECT_TRUE(isIn(Sensor::kIdle));
}

TEST_F(PluggedTest, TheKickbackWaitsExactly150MsFromThePedalsKickback)
{
    ready();
    armSecurity();
    pedal.value = 45;
    for (int i = 0; i < 30 && !isIn(Sensor::kWaitKickback); ++i) tick(10ms);
    ASSERT_TRUE(isIn(Sensor::kWaitKickback));
    tick(140ms);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(isIn(Sensor::kWaitKickback));
    tick(20ms);
    EXPECT_EQ(sent(), Strings{"6 1"});
    setPedal(0);
    result(0);
}

class KickbackKeyCodeTest : public PluggedTest {
    std::string sensorText() override { return sensorWith("KickBackKeyCode", "9 "); }
};

TEST_F(KickbackKeyCodeTest, AKickedBackPedalReportsTheKeyInsteadOfAKickback)
{
    ready();
    armSecurity();
    // Back at rest within the wait: one press and release when the wait ends.
    pedal.value = 45;
    tick(200ms);
    pedal.value = 0;
    tick(200ms);
    tst.flush();
    EXPECT_EQ(keys->take(), (Strings{"9 pressed", "9 released"}));
    // Held longer: pressed until the pedal rests.
    setPedal(45);
    tick(200ms);
    tst.flush();
    EXPECT_EQ(keys->take(), Strings{"9 pressed"});
    setPedal(0);
    tst.flush();
    EXPECT_EQ(keys->take(), Strings{"9 released"});
    EXPECT_TRUE(sent().empty());
}

TEST_F(PluggedTest, TheKeyShowsTheBoxUnlessTheRunControlLetsItRunWithTheFootControl)
{
    ready();
    press(32);
    press(33);
    tst.flush();
    EXPECT_EQ(boxes->take(), Strings{"Footcontrol connected"});
    EXPECT_EQ(closes->take(), Strings{"close"});
    EXPECT_TRUE(sent().empty());
    // Started with 7 (while active: an abort), the key runs the machine at the slider speed.
    result(7);
    EXPECT_EQ(sent(), Strings{"-1 0"});
    press(32);
    tick(2020ms);
    EXPECT_EQ(sent(), Strings{"2 100"});
}

TEST_F(PluggedTest, AfterResult9NothingStartsUntilResult10)
{
    ready();
    armSecurity();
    result(9);
    setPedal(140);
    press(30);
    EXPECT_TRUE(sent().empty());
    setPedal(0);
    result(10);
    setPedal(140);
    EXPECT_EQ(sent(), Strings{"1 49"});
}

TEST_F(UnpluggedTest, AConnectionChangeEndsAKeyHoldAndItsTimeOutNeverEndsANewerHold)
{
    ASSERT_TRUE(start());
    activate();
    sent();
    press(32);
    tick(1500ms);
    connected.value = 1;
    tick(200ms);
    connected.value = 0;
    tick(200ms);
    EXPECT_EQ(sent(), (Strings{"0 0", "0 0"}));
    ASSERT_TRUE(isIn(Sensor::kStop));
    // A new hold from 1900 ms: the first one's end at 2000 ms does not start the machine.
    press(32);
    tick(1900ms);
    EXPECT_TRUE(sent().empty());
    tick(200ms);
    EXPECT_EQ(sent(), Strings{"2 50"});
}

TEST_F(UnpluggedTest, TheKickbackKeyAsksForAKickbackAndTogglesTheStopPositionAfter2000Ms)
{
    ASSERT_TRUE(start());
    activate();
    sent();
    press(30);
    EXPECT_EQ(sent(), (Strings{"6 1", "6 0"}));
    result(0);
    press(31);
    for (const auto& [heldMs, toggles] : {std::pair{1980, 0u}, std::pair{2020, 1u}, std::pair{5000, 1u}}) {
        press(30);
        tick(std::chrono::milliseconds(heldMs));
        press(31);
        result(0);
        tst.flush();
        EXPECT_EQ(this->toggles->take().size(), toggles) << heldMs;
    }
}

TEST_F(UnpluggedTest, AKeyPressedWhileTheSecurityIsInactiveReachesTheSensorOnceItIsActive)
{
    ASSERT_TRUE(start());
    activate();
    sent();
    onMss([this] { sensor().getStartStopKeys()->onStateEntered(32); });
    tick(2100ms);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(isIn(Sensor::kStop));
    armSecurity();
    onMss([] {});
    EXPECT_TRUE(isIn(Sensor::kButtonPressed));
    tick(2020ms);
    EXPECT_EQ(sent(), Strings{"2 50"});
    // Released before the security was active: only the release arrives.
    armSecurity(false);
    onMss([this] { sensor().getStartStopKeys()->onStateEntered(32); });
    onMss([this] { sensor().getStartStopKeys()->onStateLeft(33); });
    armSecurity();
    onMss([] {});
    EXPECT_TRUE(sent().empty());
}

class MissingPointTest : public SpeedSensorTest {
    std::string sensorText() override { return sensorWith("IOPointFCConnect", "diNoSuchPoint"); }
};

TEST_F(MissingPointTest, AConfiguredPointThatDoesNotExistFailsTheConfigurationWithAnError)
{
    EXPECT_FALSE(start());
    EXPECT_EQ(linesOf("MSSKZ2"), Strings{"The configured point \"diNoSuchPoint\" is not a digital input (IOPointFCConnect)"});
}

}  // namespace

TEST_F(UnpluggedTest, AfterResult9TheKeyStartsNothingUntilResult10)
{
    ASSERT_TRUE(start());
    activate();
    sent();
    result(9);
    press(32);
    tick(2100ms);
    press(33);
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(isIn(Sensor::kStop));
    result(10);
    press(32);
    tick(2020ms);
    EXPECT_EQ(sent(), Strings{"2 50"});
}
