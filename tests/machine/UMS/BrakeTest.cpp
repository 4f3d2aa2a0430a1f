// The brake pulse control on the recording brake output and the brake observer's heat
// accounting, both as the drive owns them.
#include <gtest/gtest.h>

#include "UmsTesting.h"
#include "machine/UMS/CBrakeObserver.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "machine/UMS/CBrakePWM.h"
#include "support/XmlenvTesting.h"

using namespace ums_testing;

namespace {

class BrakeTest : public FakePointsTest {
protected:
    void SetUp() override
    {
        FakePointsTest::SetUp();
        const Steps steps = startUms();
        ASSERT_EQ(steps.initialized, 1);
        log.take();
    }
    UMS::CBrakePWM& pwm() { return *drive().getBrakePWM(); }
    UMS::CBrakeObserver& observer() { return *drive().getBrakeObserver(); }
    // The brake writes since the last call, in ms from the given start.
    std::vector<std::string> brakeWrites(std::int64_t from)
    {
        std::vector<std::string> kept;
        for (const std::string& entry : log.take()) {
            const std::size_t at = entry.find(" brake ");
            if (at != std::string::npos) kept.push_back(std::to_string(std::stoll(entry) - from) + entry.substr(at));
        }
        return kept;
    }
    // The brake time of every slot, summed now.
    std::int32_t brakeTime()
    {
        std::int32_t sum = 0;
        onUms([&] {
            observer().onTimer();
            sum = observer().getSum();
        });
        return sum;
    }
};

}  // namespace

TEST_F(BrakeTest, BelowFullDutyEachPhaseLastsOneStepMore)
{
    const std::int64_t start = nowMs();
    onUms([&] { pwm().startBrake(50); });
    advance(240ms);
    EXPECT_EQ(brakeWrites(start), (std::vector<std::string>{"0 brake 1", "60 brake 0", "120 brake 1", "180 brake 0", "240 brake 1"}));
    // The observer is told 10 ms for every step the brake was on: 60 ms a cycle.
    EXPECT_EQ(brakeTime(), 120);
    // A stop in the on phase releases the brake at once.
    onUms([&] { pwm().stopBrake(); });
    EXPECT_EQ(brakeWrites(start), (std::vector<std::string>{"240 brake 0"}));
    EXPECT_TRUE(pwm().isIn(UMS::CBrakePWM::kNotBraking));
}

TEST_F(BrakeTest, AtFullDutyTheBrakeStaysOnWithoutTimerOrObserver)
{
    const std::int64_t start = nowMs();
    onUms([&] { pwm().startBrake(100); });
    advance(300ms);
    onUms([&] { pwm().stopBrake(); });
    EXPECT_EQ(brakeWrites(start), (std::vector<std::string>{"0 brake 1", "300 brake 0"}));
    EXPECT_EQ(brakeTime(), 0);
}

TEST_F(BrakeTest, TheBrakeOverheatsOnceTheObservedSumExceedsTheLimit)
{
    exceptions();
    onUms([&] {
        const std::string text = "<root>\r\n<UMS_CBrakeObserver ID=\"1\" VERSION=\"1\">\r\n<MaxBrakeTimeMs>100 </MaxBrakeTimeMs>\r\n"
                                 "<ObservingTimeS>3 </ObservingTimeS>\r\n<Log>0 </Log>\r\n</UMS_CBrakeObserver>\r\n</root>\r\n";
        EXPECT_EQ(testing_support::fromXmlenvDocument(text, observer()), 1);
    });
    auto& drive = makeOn<UMSI::CMsgUMSDriveState::CMsgUMSDriveStateSender>(tst);
    // Slots of one second: 50, 50, then 1 more; exactly the limit is no overheat.
    const std::pair<std::int32_t, bool> seconds[] = {{50, false}, {50, false}, {1, true}};
    for (const auto& second : seconds) {
        onUms([&] {
            observer().addBrakeTime(second.first);
            observer().onTimer();
            EXPECT_EQ(observer().isOverheated(), second.second) << observer().getSum();
        });
    }
    ASSERT_TRUE(exceptions().waitFor(1));
    // Every drive state while overheated reports it again.
    tst.run([&] { drive.send(std::int32_t(1)); });
    settle();
    ASSERT_TRUE(exceptions().waitFor(2));
    // The first second leaves the window (51 ms in it): no longer overheated; the next excess
    // reports again.
    onUms([&] {
        observer().onTimer();
        EXPECT_FALSE(observer().isOverheated());
        observer().addBrakeTime(100);
        observer().onTimer();
        EXPECT_TRUE(observer().isOverheated());
    });
    ASSERT_TRUE(exceptions().waitFor(3));
    EXPECT_EQ(exceptionTexts(), (std::vector<std::string>(3, "28 Brake OverHeat")));
    EXPECT_EQ(linesOf("UMS_CBrakeObserver", "Main Motor Blocked: Brake Overheat").size(), 3u);
}
