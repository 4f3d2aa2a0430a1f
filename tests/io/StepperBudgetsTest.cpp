// The time budgets of stepper commands: a move prepares its stepper with the trigger's window
// less 8000 µs (-8000 without a trigger) and calculates its motion time within the window, or
// within 3000 µs without a trigger; a calibration takes its ramp's time plus 10000 µs.
#include <memory>
#include <utility>
#include <vector>

#include "RampTesting.h"
#include "commands/CommandTesting.h"
#include "io/IOPI/IStepper.h"
#include "io/IOPMgr/CIOPointMGR.h"
#include "io/UHD/StepperCmdExecutors.h"
#include "io/UHD/StepperCmds.h"

using namespace command_testing;
using namespace ramp_testing;

namespace {

// A stepper that notes the steps and time budget of every motion it is asked to prepare.
class BudgetStepper : public IOPI::IStepper {
public:
    bool disable() override { return true; }
    bool enable() override { return true; }
    bool startup() override { return true; }
    std::int32_t getRangeMax() override { return 800; }
    std::int32_t getRangeMin() override { return 0; }
    bool doPrepareMotion(std::int32_t steps, std::int32_t budgetUs) override
    {
        prepared.emplace_back(steps, budgetUs);
        return true;
    }
    using IStepper::doExecuteMotion;
    bool doExecuteMotion(IOPI::IInterruptCB*) override { return true; }

    std::vector<std::pair<std::int32_t, std::int32_t>> prepared;
};

// A trigger of a window of fixed length.
class WindowTrigger : public UHD::IStepperCmdTrigger {
public:
    explicit WindowTrigger(std::int32_t windowUs) : m_windowUs(windowUs) {}
    void cancel() override {}
    void onCmdFinished(UHD::IStepperCmd*) override {}
    std::int32_t getWindowTimeUs() override { return m_windowUs; }
    bool canFire() override { return true; }
    void start(UHD::IStepperCmd*, UHD::IStepperCmdTriggerCB* callback) override { callback->onTriggered(); }

private:
    std::int32_t m_windowUs;
};

class Prepared : public UHD::IStepperCmdExecutorCB {
public:
    void onExecuted() override {}
    void onPrepared() override { ++prepared; }
    int prepared = 0;
};

class StepperBudgetsTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        IOPMgr::CIOPointMGR::create();
        IOPMgr::CIOPointMGR::getInstance()->registerIOPoint("stBudget", &stepper);
        executor = std::make_unique<UHD::CStepperCmdExecutorMove>("stBudget", false);
    }
    void TearDown() override
    {
        executor.reset();
        CommandTest::TearDown();
        IOPMgr::CIOPointMGR::destroy();
    }
    // Two steps of 1000 µs, started as late as the budget allows.
    static IOPI::CStepperRampStrategyRef asLateAsPossible()
    {
        return IOPI::CStepperRampStrategyRef(withChildren<CStepperRampStrategyAsLateAsPossible>({simpleRamp({1000, 1000})}));
    }
    std::unique_ptr<UHD::CStepperCmdMove> move(UHD::IStepperCmdTrigger* trigger)
    {
        return std::make_unique<UHD::CStepperCmdMove>(trigger, executor.get(), asLateAsPossible(), 2, &position);
    }

    BudgetStepper stepper;
    std::unique_ptr<UHD::CStepperCmdExecutorMove> executor;
    std::int32_t position = 0;
};

}  // namespace

TEST_F(StepperBudgetsTest, AMoveIsPreparedWithTheWindowLess8000UsAndWithout8000UsTooLittle)
{
    WindowTrigger window(52000);
    Prepared callback;
    const auto withWindow = move(&window);
    const auto withoutTrigger = move(nullptr);
    executor->prepare(withWindow.get(), &callback);
    executor->prepare(withoutTrigger.get(), &callback);
    EXPECT_EQ(callback.prepared, 2);
    EXPECT_EQ(stepper.prepared, (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 44000}, {2, -8000}}));
}

TEST_F(StepperBudgetsTest, CalculatedTimesFillTheWindowOr3000UsAndACalibrationAdds10000Us)
{
    WindowTrigger window(52000);
    // The ramp waits for the end of its budget: the calculated time is the budget itself.
    EXPECT_EQ(move(&window)->getCalculatedTimeUs(), 52000);
    EXPECT_EQ(move(nullptr)->getCalculatedTimeUs(), 3000);
    // A calibration's ramp runs without a budget to wait for.
    UHD::CStepperCmdCalibrate calibration(nullptr, executor.get(), asLateAsPossible(), 0, 2, &position);
    EXPECT_EQ(calibration.getCalculatedTimeUs(), 12000);
    UHD::CStepperCmdCalibrate overWindow(&window, executor.get(), asLateAsPossible(), 0, 2, &position);
    EXPECT_EQ(overWindow.getCalculatedTimeUs(), 12000);
}
