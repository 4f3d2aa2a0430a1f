// The shaft's published parameters: the position in degrees and the two bits of the absolute
// position while the drive does not drive toward a window, and the measured speed.
#include <gtest/gtest.h>

#include "UmsTesting.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "machine/UMS/CSpeedMeasuring.h"

using namespace ums_testing;

namespace {

class ShaftParametersTest : public FakePointsTest {
protected:
    void registerPoints() override
    {
        FakePointsTest::registerPoints();
        registerPoint("eDI_AbsoluteMachinePosition", &absolute);
    }
    void start()
    {
        probe = &makeOn<param_system_testing::ChangedProbe>(tst, std::vector<std::int32_t>{146, 147, 151, 158});
        const Steps steps = startUms();
        ASSERT_EQ(steps.initialized, 1);
        tst.flush();
    }
    std::vector<std::string> published()
    {
        tst.flush();
        std::vector<std::string> seen = probe->seen();
        std::vector<std::string> fresh(seen.begin() + static_cast<std::ptrdiff_t>(m_read), seen.end());
        m_read = seen.size();
        return fresh;
    }
    void sendDriveState(std::int32_t state)
    {
        if (m_drive == nullptr) m_drive = &makeOn<UMSI::CMsgUMSDriveState::CMsgUMSDriveStateSender>(tst);
        tst.run([&] { m_drive->send(state); });
        settle();
    }
    // Turns the shaft at the speed for the time, a tick's worth of counts every 10 ms.
    void runAt(std::int32_t rpm, std::chrono::milliseconds time)
    {
        speed.value = std::abs(rpm);
        forward.value = rpm > 0 ? 1 : 0;
        for (auto ms = 0ms; ms < time; ms += 10ms) {
            m_counts += rpm * 144.0 / 60.0 / 100.0;
            const auto whole = static_cast<std::int32_t>(m_counts);
            m_counts -= whole;
            position.turnBy(whole);
            advance(10ms);
        }
    }
    std::int32_t lastSpeed()
    {
        MMU::CRcPtrConst<PARI::CParameter> last = PARI::CMsgPARParameterChanged::getLastParameter(158);
        return last.get() != nullptr ? last->getValue(PARI::CParameter::Temp, true)->getLong() : -1;
    }

    SettableInput absolute{3};
    param_system_testing::ChangedProbe* probe = nullptr;

private:
    UMSI::CMsgUMSDriveState::CMsgUMSDriveStateSender* m_drive = nullptr;
    std::size_t m_read = 0;
    double m_counts = 0.0;
};

}  // namespace

TEST_F(ShaftParametersTest, ThePositionIsPublishedInDegreesWhileTheDriveDoesNotMove)
{
    position.position = 36;
    start();
    // Once at the start, then every 100 ms from the first drive state other than 1, and only
    // what changed.
    EXPECT_EQ(published(), (std::vector<std::string>{"151=9.00000000e+01 ", "146=1 ", "147=1 ", "158=0 "}));
    position.moveTo(72);
    absolute.value = 4;
    advance(200ms);
    EXPECT_TRUE(published().empty());
    sendDriveState(0);
    advance(100ms);
    EXPECT_EQ(published(), (std::vector<std::string>{"151=1.80000000e+02 ", "146=0 ", "147=0 "}));
    advance(200ms);
    EXPECT_TRUE(published().empty());
    absolute.value = 2;
    advance(100ms);
    EXPECT_EQ(published(), std::vector<std::string>{"147=1 "});
    sendDriveState(1);
    position.moveTo(108);
    advance(200ms);
    EXPECT_TRUE(published().empty());
    // A second state other than 1 keeps one update running.
    sendDriveState(0);
    sendDriveState(0);
    advance(100ms);
    EXPECT_EQ(published(), std::vector<std::string>{"151=2.70000000e+02 "});
}

TEST_F(ShaftParametersTest, TheSpeedIsMeasuredInRealRpmInBothDirections)
{
    start();
    published();
    runAt(300, 2000ms);
    EXPECT_EQ(lastSpeed(), 300);
    // A change within 2 rpm (301 measures as 300 to 302) is not published again. The probe
    // takes what was published on its own thread: published() waits for it.
    published();
    runAt(301, 1600ms);
    EXPECT_EQ(published(), std::vector<std::string>{});
    runAt(-450, 2400ms);
    EXPECT_EQ(lastSpeed(), 450);
    runAt(0, 1600ms);
    EXPECT_EQ(lastSpeed(), 0);
}

// A run-out that ends in a crawl of 1 or 2 rpm lies within the dead band of the stand: the
// stand is published all the same, so that nothing shows the crawl for good.
TEST_F(ShaftParametersTest, TheStandIsPublishedAfterACrawlWithinTheDeadBand)
{
    start();
    runAt(300, 2000ms);
    runAt(2, 1600ms);
    const std::int32_t crawl = lastSpeed();
    EXPECT_GT(crawl, 0);
    EXPECT_LE(crawl, 2);
    runAt(0, 1600ms);
    EXPECT_EQ(lastSpeed(), 0);
    published();
    runAt(0, 1600ms);
    EXPECT_EQ(published(), std::vector<std::string>{});
}

TEST_F(ShaftParametersTest, ASpeedAbove5000RpmIsTracedAndDropped)
{
    start();
    UMS::traceChannel().setLevel(TCSI::Level::Info);
    runAt(300, 2000ms);
    // Seventy window entries in one interval: far too fast to be true.
    speed.value = 300;
    onUms([&] {
        for (int i = 0; i < 70; ++i) ums->getSpeedMsgHandler()->getMeasuring()->onWindow("MMP_SpeedMeasuring", true, 1, 0, nullptr);
    });
    runAt(300, 800ms);
    UMS::traceChannel().resetLevel();
    EXPECT_EQ(linesOf("UMS", "Wrong Speed value: ").size(), 1u);
    EXPECT_EQ(lastSpeed(), 300);
}
