// The current observer on a settable current input (4095 = 3300 mV) and the stepped tick: the
// limits with their warm-up and cool-down, the block reported again at each drive start, the
// published mean current, the sampling rate switch and the power evaluator.
#include "UmsTesting.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "machine/UMS/CCurrentObserver.h"

using namespace ums_testing;

namespace {

using Observer = UMS::CCurrentObserver;

// A settable input whose scale runs against the current: with the slope of −3746 a lower raw value
// means more current. The test body changes the value while the drive's own thread samples it, so
// both counters are atomic.
class CurrentInput : public IOPI::IAnalogInput {
public:
    bool startup() override { return true; }
    bool enable() override { return true; }
    bool disable() override { return true; }
    std::int32_t getRangeMax() override { return 4095; }
    std::int32_t getRangeMin() override { return 0; }
    bool getValue(std::int32_t& v, std::int32_t) override
    {
        ++reads;
        v = value;
        return true;
    }
    // Starts at an idle current: 2740 is 2208 mV, about 531 mA and far below both limits.
    std::atomic<std::int32_t> value{2740};
    std::atomic<int> reads{0};
};

// The raw value of a voltage: the first one that converts to it.
std::int32_t rawOf(std::int32_t millivolts)
{
    // Rounds the division up, for millivolts of zero or more. 960 mV gives 1192, which converts
    // back to 960; rounding down would give 1191, which is only 959 mV.
    return (millivolts * 4095 + 3299) / 3300;
}

class CurrentObserverTest : public FakePointsTest {
protected:
    void registerPoints() override
    {
        FakePointsTest::registerPoints();
        registerPoint("aiMainMotorCurrent", &current);
        registerPoint("doMainMotorSpeedLow", static_cast<IOPI::IDigitalOutput*>(&speedLow));
    }
    void SetUp() override
    {
        FakePointsTest::SetUp();
        const Steps steps = startUms();
        // A fatal failure here makes the test framework skip the test body, so no test goes on
        // with a drive that did not start.
        ASSERT_TRUE(steps.configured);
        ASSERT_EQ(steps.initialized, 1);
        exceptions();
    }
    Observer& observer() { return *ums->getCurrentObserver(); }
    // The state is read on the drive's thread; the local captured by reference relies on onUms
    // returning only after the lambda has run.
    bool isIn(Observer::State state)
    {
        bool in = false;
        onUms([&] { in = observer().isIn(state); });
        return in;
    }
    // Holds the current at the raw value until the observer is in the state (at most 1 s).
    std::int64_t holdUntil(std::int32_t raw, Observer::State state)
    {
        current.value = raw;
        // Looks before each step, so a state already reached costs no time, and one reached later
        // is seen at most one 10 ms step late. The tests' margins around the 3 s and 6 s limits
        // allow for that step. The raw value stays set afterwards.
        for (int i = 0; i < 100 && !isIn(state); ++i) advance(10ms);
        EXPECT_TRUE(isIn(state)) << "state " << state << " not reached in 1 s at the raw value " << raw;
        return nowMs();
    }

    CurrentInput current;
    RecordingOutput speedLow{"speedLow", log, clock()};
};

TEST_F(CurrentObserverTest, ACurrentOverTheLimitForTheWarmUpBlocksTheDriveAndTheCoolDownEndsIt)
{
    // 960 mV: −3746 × 960 / 1000 + 8802 = 5206 mA, over 5200.
    holdUntil(rawOf(960), Observer::kWarmUp);
    advance(2980ms);
    EXPECT_TRUE(isIn(Observer::kWarmUp));
    advance(30ms);
    EXPECT_TRUE(isIn(Observer::kOverCurrent));
    // The report arrives through another thread, so it is awaited before the texts are compared.
    ASSERT_TRUE(exceptions().waitFor(1));
    EXPECT_EQ(exceptionTexts(), std::vector<std::string>{"28 Current overflow or Overheat"});
    EXPECT_EQ(linesOf("UMS", "Main Motor Blocked"), std::vector<std::string>{"Main Motor Blocked: Current overflow or Overheat"});
    EXPECT_FALSE(CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(38));
    // One sample over the limit in the cool-down starts it again from zero.
    holdUntil(2740, Observer::kCoolDown);
    // 4 s pass here and 5.98 s after the excursion. A cool-down that kept its earlier time would
    // be over after 6 s in total and fail the check below.
    advance(4000ms);
    holdUntil(rawOf(960), Observer::kOverCurrent);
    const std::int64_t again = holdUntil(2740, Observer::kCoolDown);
    advance(5980ms);
    EXPECT_TRUE(isIn(Observer::kCoolDown)) << nowMs() - again;
    advance(40ms);
    EXPECT_TRUE(isIn(Observer::kIdle));
    // Falling back from the cool-down into the over-current state raised no second exception.
    EXPECT_EQ(exceptions().seen().size(), 1u);
}

TEST_F(CurrentObserverTest, AShortExcursionReturnsToIdleWithoutAReport)
{
    holdUntil(rawOf(960), Observer::kWarmUp);
    advance(2000ms);
    holdUntil(2740, Observer::kIdle);
    holdUntil(rawOf(960), Observer::kWarmUp);
    // Both excursions together last 4 s, over the 3 s warm-up, so time carried over from the first
    // would already have blocked the drive.
    advance(2000ms);
    EXPECT_TRUE(isIn(Observer::kWarmUp)) << "a fresh warm-up";
    EXPECT_TRUE(linesOf("UMS", "Main Motor Blocked").empty());
}

TEST_F(CurrentObserverTest, EveryDriveStartWhileBlockedReportsTheBlockAgain)
{
    auto& states = makeOn<UMSI::CMsgUMSDriveState::CMsgUMSDriveStateSender>(tst);
    const auto driveStarts = [&] {
        tst.run([&] { states.send(std::int32_t{1}); });
        settle();
    };
    // Drive starts while idle and during the warm-up must neither report anything nor restart the
    // warm-up. Of the two exceptions expected, one comes from the block itself and one from the
    // start made while blocked.
    driveStarts();
    holdUntil(rawOf(960), Observer::kWarmUp);
    driveStarts();
    advance(3010ms);
    ASSERT_TRUE(isIn(Observer::kOverCurrent));
    driveStarts();
    ASSERT_TRUE(exceptions().waitFor(2));
    EXPECT_TRUE(isIn(Observer::kOverCurrent));
    EXPECT_EQ(linesOf("UMS", "Main Motor Blocked").size(), 2u);
}

class LowSpeedCurrentTest : public CurrentObserverTest {
    std::string driveText() override { return driveConfiguration({{"LowSpeedLowCurrent", "1"}}); }
};

TEST_F(LowSpeedCurrentTest, InTheLowSpeedRangeTheLowerLimitHolds)
{
    // 1000 mV is 5056 mA: under 5200, over 3500.
    current.value = rawOf(1000);
    advance(200ms);
    EXPECT_TRUE(isIn(Observer::kIdle));
    onUms([&] { drive().onSetSpeed(50, 0); });
    // Long enough for the low speed range to be reached, yet well short of the 3 s warm-up, so the
    // state checked is still the warm-up.
    advance(400ms);
    ASSERT_TRUE(drive().isLowSpeedRange());
    EXPECT_TRUE(isIn(Observer::kWarmUp));
}

TEST_F(CurrentObserverTest, OverCurrentControlSamplesEvery10Ms)
{
    for (const auto& [start, reads] : {std::pair{true, 10}, std::pair{false, 1}}) {
        auto& control = makeOn<UMSI::CMsgUMSOverCurrentControl::CMsgUMSOverCurrentControlSender>(tst);
        // The init-capture makes a copy because C++17 does not let a lambda capture a structured
        // binding directly.
        tst.run([&, start = start] { control.send(start); });
        settle();
        // Cleared only after the switch has settled, so the count covers 100 ms at the new rate:
        // 10 reads at 10 ms, 1 read at 100 ms.
        current.reads = 0;
        advance(100ms);
        EXPECT_EQ(current.reads, reads) << start;
    }
}

class PublishedCurrentTest : public CurrentObserverTest {
    // Millivolts equal to the raw value and 1 mA less per millivolt: mA = 8802 − raw.
    std::string currentText() override
    {
        std::string text = shipped("UMS_CCurrentObserverConfig1.xml");
        // If the shipped text no longer holds the searched string, find returns npos and replace
        // throws, so the test cannot run on unchanged values.
        text.replace(text.find("-3746"), 5, "-1000");
        text.replace(text.find("<ReferenceVoltageMV>3300"), 24, "<ReferenceVoltageMV>4095");
        return text;
    }
};

TEST_F(PublishedCurrentTest, TheMeanIsPublishedWhenItMovesByMoreThan50MilliAmps)
{
    const auto mean = [this](std::int32_t raw) {
        onUms([&] {
            // Fills the whole ring with one value, so the mean equals that value and nothing of
            // the previous call remains in it.
            for (int i = 0; i < Observer::kRingSize; ++i) observer().evaluateCurrent(raw);
        });
        std::int32_t published = 0;
        onUms([&] { published = observer().getPublishedCurrent(); });
        return published;
    };
    EXPECT_EQ(mean(1000), 7802);
    EXPECT_EQ(mean(950), 7802) << "50 mA more";
    // The comparison is with the last published value, not the last mean: 7853 is 1 mA above the
    // unpublished 7852 but 51 above 7802.
    EXPECT_EQ(mean(949), 7853) << "51 mA more";
    const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(320);
    ASSERT_NE(last.get(), nullptr);
    EXPECT_EQ(last->getValue(PARI::CParameter::Temp, true)->getLong(), 7853);
}

TEST_F(CurrentObserverTest, ThePowerFollowsTheSpeedAndTheMeanCurrent)
{
    auto& speeds = makeOn<PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender>(tst);
    tst.run([&] { speeds.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(158, new PARI::CVariant(std::int32_t{600})))); });
    double power = 0;
    onUms([&] {
        Observer::CPowerEvaluator& evaluator = *observer().getPowerEvaluator();
        // The 2000 mA given here is the 2.0 in the formula below, and the 600 sent as parameter
        // 158 is its speed: 62.84 × 8.33 × 1.47 / 39.2 = 19.63.
        evaluator.start(2000);
        evaluator.evaluatePower();
        power = evaluator.getLastPower();
    });
    // 2 × 3.142 × 600 / 60 × 8.33 × (2.0 − 0.53) / 39.2
    EXPECT_NEAR(power, 19.63, 0.01);
    const MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(152);
    ASSERT_NE(last.get(), nullptr);
    EXPECT_NEAR(last->getValue(PARI::CParameter::Temp, true)->getFloat(), 19.63, 0.01);
}

}  // namespace
