// The thread-tension manager in a running system: it makes the handler and the dynamic tension
// on its thread, reads their configuration, calibrates the emulated stepper in the calibrate
// step, and from then on a PC tool's change of QEL_THREAD_TENSION on the parameter controller
// moves the stepper to the position of the tension.
#include <gtest/gtest.h>

#include "PacTool.h"
#include "TensionTesting.h"
#include "machine/TTAVX1/CThreadingRegulationMGR.h"
#include "machine/TTAVX1/Parameters.h"

using namespace tension_testing;

namespace {

class ThreadTensionSystemTest : public TensionTest {
protected:
    void addMoreManagers() override
    {
        add<TTAVX1::CThreadingRegulationMGR, TTAI::IThreadTensionAdjustmentMGR>(&TTAI::IThreadTensionAdjustmentMGR::setInstance);
    }
    TTAVX1::CThreadingRegulationMGR& manager()
    {
        return static_cast<TTAVX1::CThreadingRegulationMGR&>(*TTAI::IThreadTensionAdjustmentMGR::findInstance());
    }
    bool reaches(std::int32_t steps)
    {
        return eventually([&] { return stepperSteps() == steps; });
    }
};

}  // namespace

TEST_F(ThreadTensionSystemTest, TheManagerCalibratesTheStepperBeforeTheSystemRuns)
{
    ASSERT_NE(manager().getHandler(), nullptr);
    ASSERT_NE(manager().getDynamicThreadTension(), nullptr);
    EXPECT_TRUE(manager().getHandler()->isCalibrated());
    // From two turns down against the stop, then to the tension 0.0.
    EXPECT_TRUE(reaches(0));
    EXPECT_EQ(manager().getHandler()->getPosition(), 0);
}

TEST_F(ThreadTensionSystemTest, AToolsChangeOfTheTensionMovesTheStepperToItsPosition)
{
    spd_testing::SpdClient client;
    ASSERT_TRUE(client.connectWithin(port()));
    PacTool tool(client);
    ASSERT_TRUE(tool.listen(300));
    EXPECT_EQ(tool.answer(), "4 300 0.000000");
    ASSERT_TRUE(tool.change(300, 5));
    EXPECT_EQ(tool.answer(), "4 300 5.000000");
    EXPECT_EQ(tool.answer(), "4 300 5.000000");
    EXPECT_TRUE(reaches(1200)) << stepperSteps();
    // A tension below the minimum goes to the minimum, approached from below.
    ASSERT_TRUE(tool.change(511, 3));
    ASSERT_TRUE(tool.change(300, 1));
    // The dynamic tension passes the request on, then the set announces what it stored.
    EXPECT_EQ(tool.answer(), "4 300 1.000000");
    EXPECT_EQ(tool.answer(), "4 300 3.000000");
    EXPECT_TRUE(reaches(600)) << stepperSteps();
    EXPECT_EQ(TTAVX1::lastNumber(300), 3.0);
}
