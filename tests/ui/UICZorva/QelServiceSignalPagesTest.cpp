// The running program: qel --headless on the shipped data; a PC tool enters the service mode,
// touches "4" and "n" on the display, finds the channel-lock page in the snapshot and switches
// the X lock with a touch, reading 688 back over the parameter context.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include "ui/UICUtil/DisplaySnapshot.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "messaging/ShippedQel.h"
#include "messaging/SpdTesting.h"
#include "support/GoldenImage.h"
#include "support/SensorFootTesting.h"
#include "ui/UICZorva/QelDisplayTesting.h"

namespace {

using namespace std::chrono_literals;

class QelServiceSignalPagesTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    ::testing::AssertionResult settlesOn(const std::string& golden) { return qel_display::settlesOn(client, golden); }
    bool changeModeUntilShown(int runMode, int subMode, const std::string& golden)
    {
        return qel_display::changeModeUntilShown(client, runMode, subMode, golden);
    }
    void stop()
    {
        EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(qel->output()), "");
        qel_display::endWithSigterm(*qel);
    }
};

}  // namespace

TEST_F(QelServiceSignalPagesTest, AToolTouchesItsWayToTheChannelLockAndSwitchesTheXLock)
{
    constexpr std::int32_t kLockX = 688;  // QEL_LV_CHANNEL_LOCK_X_ACTIVATED
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICW6=4,MAC=4"}));
    ASSERT_TRUE(client.awaitAnnounced({85}, true, 60s)) << qel->output();
    ASSERT_TRUE(qel->waitForOutput("qel is up", 60s)) << qel->output();
    ASSERT_TRUE(qel->waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", 60s)) << qel->output();
    ASSERT_TRUE(client.sendMessage(1, spd_testing::parameterRequest(1, kLockX, 0)));
    EXPECT_EQ(spd_testing::announcedValue(client, kLockX), "0") << qel->output();
    ASSERT_TRUE(changeModeUntilShown(2, 0, "service-running-main-menu")) << qel->output();

    const std::optional<std::string> mainMenu = display_snapshot::snapshot(client);
    ASSERT_TRUE(mainMenu.has_value());
    ASSERT_TRUE(display_snapshot::touch(client, 90, 129));
    // The signals menu stands before its tile is touched.
    ASSERT_TRUE(qel_display::settlesAwayFrom(client, *mainMenu)) << qel->output();
    ASSERT_TRUE(display_snapshot::touch(client, 288 + 42, 35 + 125 + 28));
    ASSERT_TRUE(settlesOn("service-running-channel-lock")) << qel->output();
    ASSERT_TRUE(display_snapshot::touch(client, 192 + 50, 175 + 22));
    EXPECT_EQ(spd_testing::announcedValue(client, kLockX), "1") << qel->output();
    stop();
}
