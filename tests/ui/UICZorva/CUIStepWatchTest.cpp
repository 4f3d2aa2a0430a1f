// The UI manager's watch of its open steps, on the stepped message timers: a step whose token a
// holder keeps is reported once after five seconds and again when it is confirmed; a step
// confirmed or failed in time passes its answer on and is never reported.
#include "ui/UICI/UICITesting.h"

#include "support/TraceLineCollector.h"
#include "ui/UICZorva/CUIStepWatch.h"
#include "ui/UICZorva/TraceChannel.h"

namespace {

using UICZorva::CUIStepWatch;

class CUIStepWatchTest : public uici_testing::UIFrameTest {
protected:
    void SetUp() override
    {
        UIFrameTest::SetUp();
        TCSI::setTraceController(&lines);
        ui.run([&] { watch = new CUIStepWatch; });
    }
    void TearDown() override
    {
        ui.run([&] { delete watch; });
        TCSI::setTraceController(nullptr);
        UIFrameTest::TearDown();
    }
    // The time moves on by the milliseconds, the timer's expiries served.
    void advanceMs(int milliseconds)
    {
        for (int ms = 0; ms < milliseconds; ms += 100) {
            step(10);
            ui.flush();
        }
    }
    std::vector<std::string> reports() { return lines.texts("UICW6"); }

    testing_support::TraceLineCollector lines;
    CUIStepWatch* watch = nullptr;
};

}  // namespace

TEST_F(CUIStepWatchTest, AHeldStepIsReportedOnceAfterFiveSecondsAndAgainWhenConfirmed)
{
    ui_testing::StepDone held;
    ui_testing::StepDone quick;
    ui_testing::StepDone failing;
    SYMI::CConfirmationTokenPtr heldToken = watch->watch("initialise", held.token());
    SYMI::CConfirmationTokenPtr quickToken = watch->watch("enter run mode", quick.token());
    SYMI::CConfirmationTokenPtr failingToken = watch->watch("prepare terminate", failing.token());
    quickToken = nullptr;
    EXPECT_TRUE(quick.done);
    failingToken->fail();
    EXPECT_TRUE(failing.failed);
    failingToken = nullptr;
    EXPECT_FALSE(failing.done);

    advanceMs(4900);
    EXPECT_TRUE(reports().empty());
    EXPECT_FALSE(held.done);
    advanceMs(6000);
    EXPECT_EQ(reports(), std::vector<std::string>{"UIC: the initialise step is still not confirmed after 5000 ms"});
    EXPECT_EQ(watch->openSteps(), 1u);

    heldToken = nullptr;
    EXPECT_TRUE(held.done);
    EXPECT_FALSE(held.failed);
    EXPECT_EQ(reports().back(), "UIC: the initialise step is confirmed after more than 5000 ms");
    advanceMs(2000);
    EXPECT_EQ(reports().size(), 2u);
    EXPECT_EQ(watch->openSteps(), 0u);
}
