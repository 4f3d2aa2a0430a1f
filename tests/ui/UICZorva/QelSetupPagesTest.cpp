// The running program: a PC tool asks for setup's home over the message gateway, finds the home
// menu in a snapshot, touches the setup tile, the securing tile and its plus; the next start on
// the same data has the new number of securing stitches. On the lighting page the display
// brightness steps by 5, and the display calibration's main tile opens the touch calibration.
#include <gtest/gtest.h>

#include "ui/UICUtil/DisplaySnapshot.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "messaging/ShippedQel.h"
#include "support/GoldenImage.h"
#include "ui/UICZorva/QelDisplayTesting.h"

namespace {

using namespace std::chrono_literals;

constexpr std::int32_t kSecuring = 579;  // SEW_SECURING_STITCH_IN_LINE_AMOUNT_ON_DEMAND

// The time of the file's last write (the oldest time for a missing file).
std::filesystem::file_time_type lastWrite(const std::filesystem::path& file)
{
    std::error_code error;
    const auto time = std::filesystem::last_write_time(file, error);
    return error ? std::filesystem::file_time_type::min() : time;
}

class QelSetupPagesTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    // Whether within ten seconds a snapshot shows the golden picture.
    bool shows(const std::string& golden) { return qel_display::shows(client, golden); }
    bool askForHome() { return qel_display::askForSetupHome(client, *qel); }
};

}  // namespace

TEST_F(QelSetupPagesTest, TheSecuringPlusOnTheRunningMachineIsKeptForTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICW6=4,MAC=4"}));
    ASSERT_TRUE(client.awaitAnnounced({3}, false, 60s)) << qel->output();
    ASSERT_TRUE(client.awaitAnnounced({85}, true, 60s)) << qel->output();
    ASSERT_TRUE(qel->waitForOutput("qel is up", 60s)) << qel->output();
    ASSERT_TRUE(qel->waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", 60s)) << qel->output();
    ASSERT_TRUE(client.sendMessage(1, spd_testing::parameterRequest(1, kSecuring, 0)));
    EXPECT_EQ(spd_testing::announcedValue(client, kSecuring), "4") << qel->output();

    ASSERT_TRUE(askForHome()) << qel->output();
    EXPECT_TRUE(shows("setup-home-running")) << qel->output();
    // The home menu's setup tile, then the securing tile and its plus.
    ASSERT_TRUE(display_snapshot::touch(client, 240, 68));
    EXPECT_TRUE(shows("setup-page")) << qel->output();
    ASSERT_TRUE(display_snapshot::touch(client, 90, 100));
    // The securing page asks for its sub mode when it shows.
    ASSERT_TRUE(qel->waitForOutput("Switching to mode 'Setup::SettingsSewing'", 20s)) << qel->output();
    const std::filesystem::path settings = folder.root / "UserSettings.oba";
    const auto writtenBefore = lastWrite(settings);
    ASSERT_TRUE(display_snapshot::touch(client, 300, 100));
    EXPECT_EQ(spd_testing::announcedValue(client, kSecuring), "5") << qel->output();
    // Saved a second after the change.
    bool saved = false;
    for (int i = 0; i < 100 && !saved; ++i) {
        std::this_thread::sleep_for(100ms);
        saved = lastWrite(settings) > writtenBefore;
    }
    EXPECT_TRUE(saved) << qel->output();
    qel->signal(SIGKILL);
    qel->waitForExit(20s);
    qel.reset();

    const std::uint16_t port = spd_testing::freePort();
    ASSERT_TRUE(host::Registry(registryFile).writeValue32(UCSWin32::CUCSWin32MGR::settingsKey, "Port", port));
    qel = std::make_unique<testing_support::QelProcess>(
        std::vector<std::string>{"--headless", "--data", folder.root.string(), "--registry", registryFile.string()},
        std::map<std::string, std::string>{});
    spd_testing::SpdClient again;
    ASSERT_TRUE(again.connectWithin(port, 60s)) << qel->output();
    ASSERT_TRUE(again.awaitAnnounced({1}, false, 60s)) << qel->output();
    ASSERT_TRUE(qel->waitForOutput("qel is up", 60s)) << qel->output();
    ASSERT_TRUE(again.sendMessage(1, spd_testing::parameterRequest(1, kSecuring, 0)));
    EXPECT_EQ(spd_testing::announcedValue(again, kSecuring), "5") << qel->output();
    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(20s), 0) << qel->output() << qel->errors();
}

TEST_F(QelSetupPagesTest, APcToolStepsTheDisplayBrightnessAndOpensTheTouchCalibration)
{
    constexpr std::int32_t kBrightness = 75;  // QEL_DISPLAY_BRIGHTNESS
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICW6=4,MAC=4"}));
    ASSERT_TRUE(client.awaitAnnounced({3}, false, 60s)) << qel->output();
    ASSERT_TRUE(client.awaitAnnounced({85}, true, 60s)) << qel->output();
    ASSERT_TRUE(qel->waitForOutput("qel is up", 60s)) << qel->output();
    ASSERT_TRUE(qel->waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", 60s)) << qel->output();
    ASSERT_TRUE(client.sendMessage(1, spd_testing::parameterRequest(1, kBrightness, 0)));
    EXPECT_EQ(spd_testing::announcedValue(client, kBrightness), "80") << qel->output();

    ASSERT_TRUE(askForHome()) << qel->output();
    EXPECT_TRUE(shows("setup-home-running")) << qel->output();
    // Setup, machine settings, lighting, the display brightness's plus.
    ASSERT_TRUE(display_snapshot::touch(client, 240, 68));
    EXPECT_TRUE(shows("setup-page")) << qel->output();
    ASSERT_TRUE(display_snapshot::touch(client, 240, 208));
    ASSERT_TRUE(display_snapshot::touch(client, 240, 100));
    EXPECT_TRUE(shows("setup-lighting-running")) << qel->output();
    ASSERT_TRUE(display_snapshot::touch(client, 242, 124));
    EXPECT_EQ(spd_testing::announcedValue(client, kBrightness), "85") << qel->output();
    // Back to the machine settings, the display calibration, the main display's tile.
    ASSERT_TRUE(display_snapshot::touch(client, 80, 20));
    ASSERT_TRUE(display_snapshot::touch(client, 390, 100));
    ASSERT_TRUE(display_snapshot::touch(client, 120, 150));
    EXPECT_TRUE(shows("calibration-1")) << qel->output();
    qel->signal(SIGTERM);
    EXPECT_EQ(qel->waitForExit(20s), 0) << qel->output() << qel->errors();
}

// Setup's home lies over the sewing screen, which shows its busy card while setup covers it:
// reached by the sewing page's virtual function 46 or by a tool's mode request, the home menu
// shows nothing of it.
TEST_F(QelSetupPagesTest, TheHomeMenuShowsNothingOfTheSewingScreenBeneathHoweverItIsReached)
{
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICW6=4,MAC=4"}));
    ASSERT_TRUE(client.awaitAnnounced({3}, false, 60s)) << qel->output();
    ASSERT_TRUE(client.awaitAnnounced({85}, true, 60s)) << qel->output();
    ASSERT_TRUE(qel->waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", 60s)) << qel->output();
    ASSERT_TRUE(client.sendMessage(3, "SUBSCRIBE CMsgMACSystemModeChanged"));
    struct Route {
        const char* name;
        std::function<bool()> reach;
    };
    const Route routes[] = {
        {"virtual function 46 on the sewing page",
         [&] {
             return client.sendMessage(3, "<CMsgVFMVirtualFunction ID=\"0 \" VERSION=\"0 \"><FunctionId>46</FunctionId>"
                                          "</CMsgVFMVirtualFunction>") &&
                    qel_display::reported(client, 3, 160, 10s);
         }},
        {"a tool's request of mode 3 160", [&] { return askForHome(); }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        // The stitch regulator's sewing page, as at the start.
        ASSERT_TRUE(qel_display::askForModeUntil(client, 6, 6, [&] { return qel_display::reported(client, 6, 6, 5s); }))
            << qel->output();
        ASSERT_TRUE(qel_display::settles(client)) << qel->output();
        ASSERT_TRUE(route.reach()) << qel->output();
        EXPECT_TRUE(qel_display::settlesOn(client, "setup-home-running")) << qel->output();
    }
    qel_display::endWithSigterm(*qel);
}
