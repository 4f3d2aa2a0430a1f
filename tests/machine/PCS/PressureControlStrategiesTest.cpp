// The pressure-control strategies: the registry and its sets, the feed-dog windows and the
// elasticity measurement, the three thickness, setting and controller variants with the
// figures their arithmetic must give, the life-cycle order and the step traces.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "machine/PCS/CPCSStrategyRegistry.h"
#include "machine/PCS/FabricThicknessStrategies.h"
#include "machine/PCS/PressureControllerStrategies.h"
#include "machine/PCS/PressureSettingStrategies.h"
#include "machine/PCS/Registrations.h"
#include "machine/PCS/TraceChannel.h"
#include "messaging/MessagingTesting.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "support/BuildPaths.h"
#include "support/TraceLineCollector.h"
#include "support/XmlenvTesting.h"

namespace {

using PCS::CBaseFabricThickness;

// A strategy whose load answers as told and that counts its loads and its deletion.
class FakeThickness : public PCSI::IPCSFabricThickness {
public:
    // loadsAsked must point to a live counter, as it is incremented without a check; deleted may
    // be null when the deletion is of no interest.
    FakeThickness(bool loads, int* loadsAsked, bool* deleted = nullptr) : m_loads(loads), m_loadsAsked(loadsAsked), m_deleted(deleted) {}
    ~FakeThickness() override
    {
        if (m_deleted != nullptr) *m_deleted = true;
    }
    bool loadConfiguration() override
    {
        // Counted before the answer is given, so a refused load counts too.
        ++*m_loadsAsked;
        return m_loads;
    }
    bool calculate(const PCSI::CFabricThicknessInput&, PCSI::CFabricThicknessResult&) override { return true; }

private:
    bool m_loads;
    int* m_loadsAsked;
    bool* m_deleted;
};

// Reads the shipped stored object of the strategy into it: configured, as after the system's
// configuration step.
template <class Strategy>
void loadShipped(Strategy& strategy)
{
    // The file name is the strategy's own name followed by 1, so a renamed strategy needs its
    // stored object renamed as well.
    std::ifstream file(std::string(QEL_SOURCE_DIR) + "/data/PCS/" + strategy.getName() + "1.xml");
    std::stringstream text;
    text << file.rdbuf();
    // A failed ASSERT returns from this helper only; the calling test or prepare() carries on with
    // its next statement.
    ASSERT_EQ(testing_support::fromXmlenvDocument(text.str(), strategy), 1) << strategy.getName();
    ASSERT_TRUE(strategy.isConfigured());
}

// The strategy configured from its shipped object, initialised and started.
template <class Strategy>
void prepare(Strategy& strategy)
{
    // The order matters: start() on a strategy that was not initialised is a failed check, as the
    // death test below shows.
    loadShipped(strategy);
    strategy.initialize({});
    strategy.start();
}

// Angle comes before speed here, while fill() takes speed before angle. Both are numbers that
// convert silently, so a swapped pair would compile.
PCSI::CFabricThicknessInput sample(float distance, float angle, std::int32_t speed = 0, bool flag = false, float position = 0.0F,
                                   bool moving = false)
{
    PCSI::CFabricThicknessInput input;
    input.fill(distance, speed, angle, flag, position, moving);
    return input;
}

class PressureControlTest : public messaging_testing::MessagingTest {};

TEST_F(PressureControlTest, TheRegistryHoldsThreeCompleteSetsByName)
{
    // This test fills the shared instance; the tests after it build registries of their own, so
    // their fakes never replace the real strategies.
    PCS::registerPCSClasses();
    PCS::CPCSStrategyRegistry& registry = PCS::CPCSStrategyRegistry::instance();
    for (const char* name : {"Constant", "Floating", "Regulation"}) {
        const PCS::CPCSStrategySetRef set = registry.find(name);
        ASSERT_FALSE(set.isNull()) << name;
        EXPECT_TRUE(set->isComplete()) << name;
        EXPECT_STREQ(dynamic_cast<PCS::CBasePCSStrategy*>(set->getPressureController())->getStrategyName(), name);
        EXPECT_STREQ(dynamic_cast<PCS::CBasePCSStrategy*>(set->getFabricThickness())->getStrategyName(), name);
    }
    // An unknown name gives a null reference rather than a new set, and the lookup is
    // case-sensitive.
    EXPECT_TRUE(registry.find("Other").isNull());
    EXPECT_TRUE(registry.find("constant").isNull());
}

TEST_F(PressureControlTest, RegisteringAgainReplacesTheStrategyAndReleasesTheFirst)
{
    PCS::CPCSStrategyRegistry registry;
    int loads = 0;
    bool firstDeleted = false;
    // The registry owns what it is given: registering a second strategy under the same name
    // deletes the first at once.
    registry.registerFabricThickness("Constant", new FakeThickness(true, &loads, &firstDeleted));
    // No deletion flag is passed here. The registry is declared first and so destroyed last, when
    // firstDeleted no longer exists, and this strategy is still held then.
    auto* second = new FakeThickness(true, &loads);
    registry.registerFabricThickness("Constant", second);
    EXPECT_TRUE(firstDeleted);
    EXPECT_EQ(registry.find("Constant")->getFabricThickness(), second);
    // One strategy is enough for find() to return a set, but not for the set to be complete.
    EXPECT_FALSE(registry.find("Constant")->isComplete());
}

TEST_F(PressureControlTest, LoadingStopsAtTheFirstSetThatFails)
{
    PCS::CPCSStrategyRegistry registry;
    int constant = 0;
    int floating = 0;
    int regulation = 0;
    // Registered in the reverse of the expected loading order. If loading followed registration,
    // Regulation would be asked first and its count would be 1 instead of 0.
    registry.registerFabricThickness("Regulation", new FakeThickness(true, &regulation));
    registry.registerFabricThickness("Floating", new FakeThickness(false, &floating));
    registry.registerFabricThickness("Constant", new FakeThickness(true, &constant));
    EXPECT_FALSE(registry.loadConfigurationAll());
    EXPECT_EQ(constant, 1);
    EXPECT_EQ(floating, 1);
    EXPECT_EQ(regulation, 0);
}

TEST(PressureControlDeathTest, StartingBeforeInitialisationIsAFailedCheck)
{
    // In this style the child process runs the test again from its start instead of continuing
    // from a fork, which matters when other threads may exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PCS::CPCSPressureSettingStratConstant strategy;
    EXPECT_DEATH(strategy.start(), "Assertion failed");
}

TEST_F(PressureControlTest, TheFeedDogWindowsFollowAngleSpeedAndFlag)
{
    PCS::CPCSFabricThicknessStratConstant strategy;
    loadShipped(strategy);
    CBaseFabricThickness::CFeedDogWindow window(&strategy.getBaseConfig());
    window.updateWindowEnds();
    struct Case {
        std::int32_t speed;
        float angle;
        bool flag;
        bool inWindow;
        bool up;
    };
    // At speed 0 the down window spans the zero angle, as both 300 and 30 lie in it. The flag
    // keeps 150 inside a window but stops it counting as up. At 600 both windows begin later, at
    // 329 and 161.6, so 300 and 160 fall out while 330 and 162 stay in.
    for (const Case& c : {Case{0, 300, false, true, false}, Case{0, 30, false, true, false}, Case{0, 100, false, false, false},
                          Case{0, 150, false, true, true}, Case{0, 150, true, true, false}, Case{600, 300, false, false, false},
                          Case{600, 330, false, true, false}, Case{600, 160, false, false, false},
                          Case{600, 162, false, true, true}}) {
        EXPECT_EQ(window.check(c.speed, c.angle, c.flag), c.inWindow) << c.speed << " rpm at " << c.angle;
        // Answers for the sample last given to check(), so it has to follow that call.
        EXPECT_EQ(window.isInUpWindow(), c.up) << c.speed << " rpm at " << c.angle;
    }
    EXPECT_FLOAT_EQ(window.downBegin(600), 329.0F);
    EXPECT_FLOAT_EQ(window.upBegin(600), 161.6F);
}

TEST_F(PressureControlTest, RisesAreAcceptedInsideTheBandAndGiveTheElasticity)
{
    PCS::CPCSFabricThicknessStratConstant strategy;
    loadShipped(strategy);
    CBaseFabricThickness::CFabElastCurrentMsrm measurement(&strategy.getBaseConfig());
    // One down sample at 2.0 followed by one up sample makes a pair; the second call tells whether
    // the rise between them was accepted.
    auto pair = [&](float rise) {
        measurement.addSample(2.0F, false);
        return measurement.addSample(2.0F + rise, true);
    };
    EXPECT_FALSE(pair(1.0F)) << "no pair before the first reset";
    measurement.reset();
    EXPECT_TRUE(pair(1.0F));
    EXPECT_FALSE(pair(1.25F));
    EXPECT_FALSE(pair(-0.2F));
    // Only the rise of 1.0 was accepted, since 1.25 and -0.2 lie outside the band. One sample is
    // too few, so elasticity stays at 0 and the relative deviation at 1.
    measurement.update();
    EXPECT_FLOAT_EQ(measurement.getElasticity(), 0.0F) << "the default while too few samples are held";
    EXPECT_FLOAT_EQ(measurement.getRelativeDeviation(), 1.0F);

    measurement.reset();
    for (int i = 0; i < 5; ++i) pair(1.05F);
    measurement.update();
    EXPECT_NEAR(measurement.getElasticity(), 0.0F, 1e-5);
    EXPECT_NEAR(measurement.getRelativeDeviation(), 0.0F, 1e-5);
    // The rises alternate 0.425, 0.625, 0.425, 0.625, 0.425, which sum to 2.525 and have a mean of
    // 0.505. They push out the five rises of 1.05, so the elasticity becomes 1 - 0.505 / 1.05,
    // about 0.519.
    for (int i = 0; i < 5; ++i) pair(i % 2 == 0 ? 0.425F : 0.625F);
    EXPECT_EQ(measurement.getSampleCount(), 5u) << "only the last five are kept";
    measurement.update();
    EXPECT_NEAR(measurement.getElasticity(), 1.0F - 0.505F / 1.05F, 1e-5);
}

TEST_F(PressureControlTest, ThicknessVariantsEstimateFromTheWindows)
{
    PCS::CPCSFabricThicknessStratRegulation regulation;
    prepare(regulation);
    PCSI::CFabricThicknessResult result;
    // Rises with mean 1.05 and a standard deviation of 0.1: elasticity 0, tolerance 0.1.
    for (float rise : {0.95F, 1.15F, 0.95F, 1.15F, 1.05F}) {
        regulation.calculate(sample(2.0F, 300), result);
        regulation.calculate(sample(2.0F + rise, 150), result);
    }
    regulation.calculate(sample(2.0F, 300), result);
    EXPECT_FLOAT_EQ(result.getSteadyThickness(), 2.0F);
    EXPECT_TRUE(result.getUpdated());
    // The rise over the steady 2.0 is 1.3. Taking the expected rise of 1.05 and the tolerance of
    // 0.1 from 3.3 leaves 2.15.
    regulation.calculate(sample(3.3F, 150), result);
    EXPECT_NEAR(result.getThickness(), 2.15F, 1e-4);
    regulation.calculate(sample(2.0F, 300), result);
    // A rise of 1.1 exceeds 1.05 by only 0.05, which is within the tolerance, so the thickness
    // stays at the steady 2.0.
    regulation.calculate(sample(3.1F, 150), result);
    EXPECT_NEAR(result.getThickness(), 2.0F, 1e-4);
    regulation.calculate(sample(3.1F, 100), result);
    EXPECT_FALSE(result.getUpdated()) << "outside both windows";

    PCS::CPCSFabricThicknessStratFloating floating;
    prepare(floating);
    // Speed 10 is the last at which a down sample sets the thickness. At 11 it moves only the
    // steady thickness, and the up sample that follows brings the thickness to 2.0, midway between
    // 1.5 and 2.5.
    floating.calculate(sample(1.5F, 300, 10), result);
    EXPECT_FLOAT_EQ(result.getThickness(), 1.5F);
    floating.calculate(sample(2.5F, 300, 11), result);
    EXPECT_FLOAT_EQ(result.getThickness(), 1.5F) << "above speed 10 a down sample leaves it";
    EXPECT_FLOAT_EQ(result.getSteadyThickness(), 2.5F);
    floating.calculate(sample(2.5F, 150, 11), result);
    EXPECT_FLOAT_EQ(result.getThickness(), 2.0F);

    PCS::CPCSFabricThicknessStratConstant constant;
    prepare(constant);
    // The result still holds 2.0 from the floating variant, so the expected 0 shows that this
    // variant writes the thickness itself. The distance goes to the steady thickness, and the
    // stepper's position and flag are passed through.
    constant.calculate(sample(3.0F, 300, 0, false, -2.5F, true), result);
    EXPECT_FLOAT_EQ(result.getThickness(), 0.0F);
    EXPECT_FLOAT_EQ(result.getSteadyThickness(), 3.0F);
    EXPECT_FLOAT_EQ(result.getStepperPosition(), -2.5F);
    EXPECT_TRUE(result.getStepperFlag());
}

TEST_F(PressureControlTest, TheCorrectionInterpolatesBetweenItsPoints)
{
    using Correction = PCS::CBasePressureSetting::CThicknessCorrection;
    using Point = Correction::CThicknToPressurePoint;
    struct Case {
        std::vector<std::pair<float, std::int32_t>> points;
        float thickness;
        std::int32_t correction;
    };
    const std::vector<std::pair<float, std::int32_t>> line{{1.0F, 0}, {3.0F, 2000}};
    const std::vector<std::pair<float, std::int32_t>> same{{2.0F, 500}, {2.0F, 900}};
    // Halfway along the line, 2.0 gives 1000; beyond either end the nearest point's correction
    // holds. Two points at one thickness leave no slope to divide by: at that thickness the later
    // one counts, below it the first. Fewer than two points give 0, even exactly at the single
    // point's thickness.
    for (const Case& c : {Case{line, 2.0F, 1000}, Case{line, 0.5F, 0}, Case{line, 4.0F, 2000}, Case{line, 3.0F, 2000},
                          Case{same, 2.0F, 900}, Case{same, 1.0F, 500}, Case{{{1.0F, 700}}, 1.0F, 0}, Case{{}, 1.0F, 0}}) {
        Correction correction;
        for (const auto& [thickness, pressure] : c.points) correction.points().push_back(new Point(thickness, pressure));
        EXPECT_EQ(correction.getCorrection(c.thickness), c.correction) << c.points.size() << " points at " << c.thickness;
    }
}

TEST_F(PressureControlTest, SettingVariantsLimitAndSmoothThePressure)
{
    PCSI::CFabricThicknessResult thin;
    thin.fill(sample(0.0F, 300), 0.0F, 0.0F, true);
    PCSI::CPressureSettingResult result;
    auto step = [&](PCS::CBasePressureSetting& strategy, std::int32_t nominal) {
        PCSI::CPressureSettingInput input;
        input.fill(nominal, thin);
        strategy.calculate(input, result);
        return result.getPressure();
    };

    PCS::CPCSPressureSettingStratConstant constant;
    prepare(constant);
    // The configuration is changed in place, and the new limit applies to the next calculation
    // without another start().
    constant.getBaseConfig().pressureMax = 22000;
    EXPECT_EQ(step(constant, 25000), 22000);
    constant.getBaseConfig().smoothingCount = 3;
    // start() begins the average afresh, so the 22000 from the step above is not in it. The means
    // then run over 3000, over 3000 and 4000, over the first three, and finally over 4000, 8000
    // and 9000, which is 7000.
    constant.start();
    std::vector<std::int32_t> smoothed;
    for (std::int32_t pressure : {3000, 4000, 8000, 9000}) smoothed.push_back(step(constant, pressure));
    EXPECT_EQ(smoothed, (std::vector<std::int32_t>{3000, 3500, 5000, 7000}));
    constant.getBaseConfig().smoothingCount = 2;
    constant.start();
    step(constant, -2);
    // The mean of -2 and -3 is -2.5; rounding down would give -3.
    EXPECT_EQ(step(constant, -3), -2) << "the mean is truncated toward zero";

    PCS::CPCSPressureSettingStratRegulation regulation;
    prepare(regulation);
    EXPECT_EQ(step(regulation, 1000), 3000) << "at least the spring's force";

    PCS::CPCSPressureSettingStratFloating floating;
    prepare(floating);
    EXPECT_EQ(step(floating, 9000), 3203) << "the nominal pressure is not used";
}

TEST_F(PressureControlTest, TheSpringParametersOverrideTheStoredSpring)
{
    PCS::CPCSPressureControllerStratConstant controller;
    loadShipped(controller);
    const PCS::CSharedGeneralConfig& spring = controller.getSharedConfig();
    EXPECT_FLOAT_EQ(spring.getSpringMinPressure(), 3.0F);
    // The figure is 3.0 + 0.635 * (2.0 + 3.0): the spring's minimum plus its rate times the sum of
    // both arguments.
    EXPECT_NEAR(controller.getPressureOnFabric(2.0F, 3.0F), 6.175F, 1e-5);
    messaging_testing::Worker tst = worker("TST");
    auto& sender = makeOn<PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender>(tst);
    MSGI::IMsgChannel::startMessaging();
    // Parameter 332 arrives in thousandths of the configured unit: 4500 replaces the stored 3.0 by
    // 4.5.
    tst.run([&] { sender.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(332, new PARI::CVariant(4500)))); });
    // Waits for the message to be handled before the value is read. The reference taken above
    // shows the change without being fetched again.
    tst.flush();
    EXPECT_FLOAT_EQ(spring.getSpringMinPressure(), 4.5F);
    // The last parameters are static, so they outlast this test's objects. Dropping them brings
    // back the stored value here and keeps the override from later tests.
    PARI::CMsgPARParameterChanged::resetLastParameters();
    EXPECT_FLOAT_EQ(spring.getSpringMinPressure(), 3.0F);
}

TEST_F(PressureControlTest, ControllerVariantsTurnTheDeviationIntoACorrection)
{
    PCS::CPCSPressureControllerStratFloating floating;
    loadShipped(floating);
    auto& pid = floating.getStrategyImpl();
    struct Case {
        float deviation;
        float correction;
    };
    // The proportional factor is 0.77: 0.5 gives 0.385, while 5.0 would give 3.85 and is limited
    // to 2.99, with the same limit for negative values. A deviation of 0.05 falls in the dead band
    // and gives 0.
    for (const Case& c : {Case{0.5F, 0.385F}, Case{1.0F, 0.77F}, Case{5.0F, 2.99F}, Case{-5.0F, -2.99F}, Case{0.05F, 0.0F}}) {
        // Without a reset, the previous case's deviation would enter the derivative and its
        // integral the sum.
        pid.reset();
        EXPECT_NEAR(pid.control(c.deviation, 0), c.correction, 1e-5) << c.deviation;
        EXPECT_FLOAT_EQ(pid.integral, 0.0F) << "no time passed, or outside the anti-windup level";
    }
    pid.reset();
    pid.control(0.5F, 0);
    // The call at time 0 only sets the starting point. The 100000 that pass until this one count
    // as 0.1 in the integral, which grows by 0.011 * 0.1 * 0.5 = 0.00055.
    const float withTime = pid.control(0.5F, 100000);
    EXPECT_NEAR(pid.integral, 0.011F * 0.1F * 0.5F, 1e-6);
    EXPECT_NEAR(withTime, 0.385F + pid.integral, 1e-5) << "no derivative for an unchanged deviation";

    PCS::CPCSPressureControllerStratRegulation regulation;
    loadShipped(regulation);
    regulation.getStrategyImpl().reset();
    regulation.getStrategyImpl().control(0.5F, 0);
    // Time does pass here, unlike in the cases above, so the integral remaining at 0 is due to the
    // small deviation alone.
    regulation.getStrategyImpl().control(0.05F, 100000);
    EXPECT_FLOAT_EQ(regulation.getStrategyImpl().integral, 0.0F) << "inside the integral dead band";

    PCS::CPCSPressureControllerStratConstant constant;
    loadShipped(constant);
    // This variant ignores 0.5 entirely and turns 2.0 into a tenth of itself.
    EXPECT_FLOAT_EQ(constant.getStrategyImpl().control(0.5F, 0), 0.0F);
    EXPECT_NEAR(constant.getStrategyImpl().control(2.0F, 0), 0.2F, 1e-6);
}

TEST_F(PressureControlTest, TheControllerStepActsOnlyWhileTheActuatorHoldsStill)
{
    messaging_testing::Worker pfp = worker("PFP");
    PCS::CPCSPressureControllerStratConstant& controller = makeOn<PCS::CPCSPressureControllerStratConstant>(pfp);
    pfp.run([&] { prepare(controller); });
    // Builds the chain that a real step would receive, from sample to thickness to setting to
    // controller input, and returns the position asked of the stepper.
    auto step = [&](std::int32_t pressure, float steady, float position, bool moving) {
        PCSI::CFabricThicknessResult thickness;
        thickness.fill(sample(steady, 300, 0, false, position, moving), steady, 0.0F, true);
        PCSI::CPressureSettingResult setting;
        setting.setPressure(pressure);
        PCSI::CPressureControllerInput input;
        input.fill(setting, thickness);
        PCSI::CPressureControllerResult result;
        controller.calculate(input, result);
        return result.getStepperPosition();
    };
    // 4 N asked on 2 mm: raised to the minimum 2 * 0.6 + 5 = 6.2 N.
    const float moved = step(4000, 2.0F, -3.0F, false);
    EXPECT_NEAR(controller.getRequiredPressure(), 6.2F, 1e-5);
    EXPECT_NEAR(controller.getPressureOnFabricValue(), 3.0F + 0.635F * 3.0F, 1e-5);
    // The fabric bears 4.905 N, so 1.295 N are lacking; divided by the rate of 0.635 that is a
    // distance of about 2.039. One tenth of it is applied, which takes the position from -3.0 to
    // about -3.204.
    EXPECT_NEAR(moved, -3.0F - 0.1F * (6.2F - 4.905F) / 0.635F, 1e-4);
    controller.getBaseConfig().controlFactor = 0.5F;
    // 7 N lies above the minimum of 6.2 N, so the share added by controlFactor becomes visible:
    // 7.0 + 0.635 * 2.0 * 0.5 = 7.635.
    step(7000, 2.0F, -3.0F, false);
    EXPECT_NEAR(controller.getRequiredPressure(), 7.0F + 0.635F * 2.0F * 0.5F, 1e-5);
    // Even with 20 N asked, a moving actuator gets its own position back, and the correction reads
    // 0 instead of keeping the previous step's value.
    EXPECT_FLOAT_EQ(step(20000, 2.0F, -3.0F, true), -3.0F) << "the actuator moves";
    EXPECT_FLOAT_EQ(controller.getDistanceCorrection(), 0.0F);
}

TEST_F(PressureControlTest, TraceThreeTracesEveryThirdStepFromTheFirst)
{
    testing_support::TraceLineCollector lines;
    TCSI::setTraceController(&lines);
    PCS::traceChannel().setLevel(TCSI::Level::Info);
    PCS::CPCSPressureSettingStratConstant strategy;
    loadShipped(strategy);
    // The trace interval is set through the stored form: the strategy is written out, its Trace
    // value changed from 0 to 3, and the text read into a fresh strategy.
    const std::string text = testing_support::toXmlenvDocument(strategy);
    std::string traced = text;
    const std::size_t at = traced.find("<Trace>0 </Trace>");
    ASSERT_NE(at, std::string::npos) << text;
    // 17 is the length of the text searched for, so a change to that text must change this number
    // too.
    traced.replace(at, 17, "<Trace>3 </Trace>");
    PCS::CPCSPressureSettingStratConstant three;
    ASSERT_EQ(testing_support::fromXmlenvDocument(traced, three), 1);
    three.initialize({});
    three.start();
    PCSI::CFabricThicknessResult thin;
    PCSI::CPressureSettingResult result;
    std::vector<int> tracedSteps;
    for (int i = 1; i <= 8; ++i) {
        // Cleared before each step, so a line found afterwards belongs to this step alone.
        lines.clear();
        PCSI::CPressureSettingInput input;
        input.fill(4000 + i, thin);
        three.calculate(input, result);
        if (!lines.texts("PCS").empty()) tracedSteps.push_back(i);
    }
    EXPECT_EQ(tracedSteps, (std::vector<int>{1, 4, 7}));
    PCS::traceChannel().resetLevel();
    // The fixture's collector goes back in before lines is destroyed at the end of the test.
    TCSI::setTraceController(&traces);
}

}  // namespace
