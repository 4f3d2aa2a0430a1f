// The needle-stop toggle of the manual speed sensor on its own, on the stepped tick: the
// kickback key held for "WaitToggleStopMs" asks for one toggle, a shorter hold for none, a hold
// time of 0 never.
#include "SpeedSensorTesting.h"

using namespace mss_testing;

namespace {

using Toggle = MSSKZ2::CManualSpeedSensor::CChangeNeedleStopPosition;

class NeedleStopToggleTest : public SpeedSensorTest {
protected:
    Toggle& toggle() { return *sensor().getNeedleStopToggle(); }
    std::vector<std::string> toggled()
    {
        tst.flush();
        return toggles->take();
    }
};

TEST_F(NeedleStopToggleTest, HeldForTheHoldTimeTheKeyAsksForOneToggle)
{
    ASSERT_TRUE(start());
    onMss([&] { toggle().setWaitToggleStopMs(2000); });
    onMss([&] { toggle().press(); });
    tick(1990ms);
    EXPECT_TRUE(toggled().empty());
    tick(20ms);
    EXPECT_EQ(toggled(), std::vector<std::string>{"toggle"});
    tick(3000ms);
    EXPECT_TRUE(toggled().empty()) << "once per hold";
    onMss([&] { toggle().release(); });
    EXPECT_TRUE(toggled().empty());

    // Released early: nothing, and the next hold counts from its own press.
    onMss([&] { toggle().press(); });
    tick(1500ms);
    onMss([&] { toggle().release(); });
    onMss([&] { toggle().press(); });
    tick(1500ms);
    EXPECT_TRUE(toggled().empty());
    tick(510ms);
    EXPECT_EQ(toggled(), std::vector<std::string>{"toggle"});
    onMss([&] { toggle().release(); });
}

TEST_F(NeedleStopToggleTest, AHoldTimeOfZeroOrLessNeverToggles)
{
    ASSERT_TRUE(start());
    for (const std::int32_t ms : {0, -5}) {
        onMss([&] { toggle().setWaitToggleStopMs(ms); });
        onMss([&] { toggle().press(); });
        tick(3000ms);
        onMss([&] { toggle().release(); });
        EXPECT_TRUE(toggled().empty()) << ms;
    }
}

}  // namespace
