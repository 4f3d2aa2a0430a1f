// How the sewing run control stops the shaft after a failed run set: softly in the wide
// window, then, half a second later, slowly at 55 rpm into the needle-up window.
#include "RunControlTesting.h"

#include "machine/USC/CUpperShaftControlSWC.h"

namespace {

using namespace run_control_testing;
using SewingStopControl = USC::CUpperShaftControlSWC;

class SewingStopsTest : public RunControlTest {
protected:
    SewingStopControl& control()
    {
        if (m_control == nullptr) m_control = &createAs<SewingStopControl>(0);
        return *m_control;
    }
    void with(std::function<void(SewingStopControl&)> action) { on<SewingStopControl>(control(), std::move(action)); }
    bool isIn(SewingStopControl::State state)
    {
        bool in = false;
        with([&](SewingStopControl& c) { in = c.isIn(state); });
        return in;
    }
    // From stop through the start set into running at the pedal's demand; the journal emptied.
    void running()
    {
        control();
        readyAndStopped();
        sensor(MSSI::eStartFC, 50);
        condition("USC_Default", true);
        ASSERT_TRUE(isIn(SewingStopControl::kSpeed));
        tap->take();
    }
    void backToStop()
    {
        drive(0);
        ASSERT_TRUE(isIn(SewingStopControl::kStop));
        tap->take();
    }

private:
    SewingStopControl* m_control = nullptr;
};

}  // namespace

TEST_F(SewingStopsTest, AFailedRunSetStopsSoftlyInTheWideWindowThenPositionsSlowlyToNeedleUp)
{
    publishBool(39, false);
    running();
    condition("USC_Default", false);
    EXPECT_TRUE(isIn(SewingStopControl::kPosCondFailed));
    EXPECT_EQ(tap->take({"move"}), std::vector<std::string>{"move USCT_BigWindow 1 0 0 25"});
    // The drive's soft-stop answer, then half a second.
    drive(0, 5);
    EXPECT_TRUE(isIn(SewingStopControl::kWaitCond));
    step(49);
    EXPECT_TRUE(tap->take({"move"}).empty());
    step(2);
    EXPECT_EQ(tap->take({"move"}), std::vector<std::string>{"move USC_NeedleStopTop 0 0 0 55"});
    with([](SewingStopControl& c) { EXPECT_EQ(c.getNeedleStopWindow(), "USC_NeedleStopTop"); });
    backToStop();
}
