// The pressure-control strategies' base and records: the life cycle a strategy asserts, its
// counted lifetime, and what the records copy.
#include <gtest/gtest.h>

#include "interfaces/PCSI/IPCS.h"
#include "support/ScopedOSService.h"

using namespace PCSI;

namespace {

// A thickness strategy that takes every sample and counts its deletions and resets.
class Strategy : public IPCSFabricThickness {
public:
    // The counter belongs to the test, so it can still be read after the strategy is gone. The
    // flag decides whether loadConfiguration succeeds.
    explicit Strategy(int& deleted, bool configurable = true) : m_deleted(deleted), m_configurable(configurable) {}
    ~Strategy() override { ++m_deleted; }
    bool loadConfiguration() override
    {
        // The base is told the same result that is returned; start() asserts on it.
        setConfigured(m_configurable);
        return m_configurable;
    }
    bool calculate(const CFabricThicknessInput& input, CFabricThicknessResult& result) override
    {
        // The measured values are fixed, while the sample's own data comes from the input.
        result.fill(input, 1.5F, 1.25F, true);
        return true;
    }
    int resets = 0;

private:
    // Private here, yet the base can still call it through its virtual function.
    void resetCalculation() override { ++resets; }
    int& m_deleted;
    bool m_configurable;
};

}  // namespace

TEST(PressureControlTest, AStrategyIsDeletedOnceWithItsLastReference)
{
    ScopedOSService os;
    int deleted = 0;
    {
        MMU::CRcPtr<IPCS> first(new Strategy(deleted));
        MMU::CRcPtr<IPCS> second(first);
        // The second pointer still holds the strategy, so nothing is deleted until the inner block
        // ends and drops it.
        first = nullptr;
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 1);
}

TEST(PressureControlTest, AStrategyStartsOnlyInitialisedAndConfigured)
{
    int deleted = 0;
    Strategy strategy(deleted);
    // A death test runs its statement in a child process, so the failed start leaves this strategy
    // and its reset count untouched.
    EXPECT_DEATH(strategy.start(), "Assertion failed! \\(");
    strategy.initialize(SYMI::CConfirmationTokenPtr());
    EXPECT_TRUE(strategy.isInitialized());
    // Initialised but not configured is still not enough.
    EXPECT_DEATH(strategy.start(), "Assertion failed! \\(");
    ASSERT_TRUE(strategy.loadConfiguration());
    strategy.start();
    EXPECT_TRUE(strategy.isStarted());
    EXPECT_EQ(strategy.resets, 2);

    // Here the order is turned round, configuration before initialisation, and only the failed
    // configuration is left to stop the start.
    Strategy unread(deleted, false);
    EXPECT_FALSE(unread.loadConfiguration());
    unread.initialize(SYMI::CConfirmationTokenPtr());
    EXPECT_DEATH(unread.start(), "Assertion failed! \\(");
}

TEST(PressureControlTest, TheRecordsCarryTheSampleThroughTheThreeStages)
{
    ScopedOSService os;
    // 100 gives 250, a factor of 2.5, while 1 gives 2 and not 2.5: the fraction is lost.
    EXPECT_EQ(CFabricThicknessInput::machineAngle(100), 250.0F);
    EXPECT_EQ(CFabricThicknessInput::machineAngle(1), 2.0F);

    CFabricThicknessInput input;
    EXPECT_EQ(input.getStepperPosition(), 0.0F);
    EXPECT_FALSE(input.getStepperFlag());
    // In order: distance, speed, angle, speed flag, stepper position, stepper flag. The float
    // values are exact in binary, so they can be compared with ==.
    input.fill(2.5F, 800, 250.0F, true, 42.0F, true);
    EXPECT_EQ(input.getDistance(), 2.5F);
    EXPECT_EQ(input.getSpeed(), 800);
    EXPECT_EQ(input.getAngle(), 250.0F);
    EXPECT_TRUE(input.getSpeedFlag());
    EXPECT_EQ(input.getStepperPosition(), 42.0F);
    EXPECT_TRUE(input.getStepperFlag());

    CFabricThicknessResult thickness;
    thickness.fill(input, 0.0F, 0.0F, false);
    EXPECT_EQ(thickness.getStepperPosition(), 42.0F);
    EXPECT_TRUE(thickness.getStepperFlag());
    // The result takes over the sample's time stamp and sets none of its own.
    EXPECT_EQ(thickness.getTimeStamp(), input.getTimeStamp());
    EXPECT_EQ(thickness.getSpeed(), 800);
    EXPECT_FALSE(thickness.getUpdated());

    CPressureSettingInput settingInput;
    EXPECT_EQ(settingInput.getNominalPressure(), 0);
    // The whole thickness result goes in, so the sample's speed of 800 can still be read at this
    // stage.
    settingInput.fill(1200, thickness);
    EXPECT_EQ(settingInput.getNominalPressure(), 1200);
    EXPECT_EQ(settingInput.getFabricThicknessResult().getSpeed(), 800);

    CPressureSettingResult setting;
    EXPECT_EQ(setting.getPressure(), 0);
    setting.setPressure(900);
    CPressureControllerInput controllerInput;
    // The pressure comes from the setting's 900, not from the nominal 1200, and the stepper
    // position 42 arrives through the thickness result.
    controllerInput.fill(setting, thickness);
    EXPECT_EQ(controllerInput.getPressure(), 900);
    EXPECT_EQ(controllerInput.getFabricThicknessResult().getStepperPosition(), 42.0F);

    CPressureControllerResult target;
    EXPECT_EQ(target.getStepperPosition(), 0.0F);
}
