// The running program: qel --headless on the shipped data; a PC tool asks for the service mode
// over the message gateway, finds the service main menu in a snapshot, which has asked for
// idle, touches "6" and "m" on the display and reads the machine's new sub-mode back; started
// with --hold-ctrl the program shows the service window first.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include "ui/UICUtil/DisplaySnapshot.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "messaging/ShippedQel.h"
#include "support/GoldenImage.h"
#include "support/SensorFootTesting.h"

namespace {

using namespace std::chrono_literals;

class QelServiceWindowTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    // Whether within ten seconds the display settles (two snapshots 200 ms apart are equal) on
    // the golden picture.
    ::testing::AssertionResult settlesOn(const std::string& golden)
    {
        std::optional<std::string> last;
        ::testing::AssertionResult result = ::testing::AssertionFailure() << "the display did not settle";
        for (int attempt = 0; attempt < 50; ++attempt) {
            std::optional<std::string> pixels = display_snapshot::snapshot(client);
            if (pixels && last && *pixels == *last) {
                result = displayMatches(golden, *pixels);
                if (result) return result;
            }
            last = std::move(pixels);
            std::this_thread::sleep_for(200ms);
        }
        return result;
    }
    ::testing::AssertionResult displayMatches(const std::string& golden, const std::string& pixels)
    {
        if (pixels.size() < 480 * 272 * 4) return ::testing::AssertionFailure() << "no snapshot";
        std::vector<COLORVAL> image(480 * 272);
        std::memcpy(image.data(), pixels.data(), image.size() * 4);
        return testing_support::matchesGolden(image.data(), 480, 272, 480, testing_support::goldenFile("ui/UICZorva", golden));
    }
    // Asks for the mode until the display settles on the golden picture: a request that comes
    // while the machine still changes its mode is refused.
    bool changeModeUntilShown(int runMode, int subMode, const std::string& golden)
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            const std::string fields =
                "<RunMode>" + std::to_string(runMode) + "</RunMode><SubMode>" + std::to_string(subMode) + "</SubMode>";
            EXPECT_TRUE(client.sendMessage(3, "<CMsgMACChangeSystemMode ID=\"0 \" VERSION=\"0 \">" + fields +
                                                  "</CMsgMACChangeSystemMode>"));
            if (settlesOn(golden)) return true;
        }
        return false;
    }
    // Whether a mode report with the run mode and sub-mode comes within the time.
    bool reported(int runMode, int subMode, std::chrono::seconds limit)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            std::optional<std::string> message = client.readMessageOf(3, 500ms);
            if (!message || message->find("CMsgMACSystemModeChanged") == std::string::npos) continue;
            const auto field = [&](const std::string& name) {
                const std::size_t at = message->find("<" + name + ">");
                return at == std::string::npos ? -1 : std::atoi(message->c_str() + at + name.size() + 2);
            };
            if (field("RunMode") == runMode && field("SubMode") == subMode) return true;
        }
        return false;
    }
    void stop()
    {
        EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(qel->output()), "");
        qel->signal(SIGTERM);
        EXPECT_EQ(qel->waitForExit(20s), 0) << qel->output() << qel->errors();
        EXPECT_EQ(qel->errors().find("Sanitizer"), std::string::npos) << qel->errors();
    }
};

}  // namespace

TEST_F(QelServiceWindowTest, AToolEntersTheServiceModeAndTouchesItsWayToTheMotorTest)
{
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICW6=4,MAC=4"}));
    ASSERT_TRUE(qel->waitForOutput("qel is up", 60s)) << qel->output();
    ASSERT_TRUE(qel->waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", 60s)) << qel->output();
    ASSERT_TRUE(client.sendMessage(3, "SUBSCRIBE CMsgMACSystemModeChanged"));
    ASSERT_TRUE(changeModeUntilShown(2, 0, "service-running-main-menu")) << qel->output();
    // The main menu, shown, asked for idle.
    EXPECT_TRUE(reported(2, 1, 20s)) << qel->output();

    ASSERT_TRUE(display_snapshot::touch(client, 390, 129));
    ASSERT_TRUE(display_snapshot::touch(client, 240, 188));
    EXPECT_TRUE(reported(2, 82, 20s)) << qel->output();
    stop();
}

TEST_F(QelServiceWindowTest, HoldCtrlShowsTheServiceWindowFirst)
{
    ASSERT_NO_FATAL_FAILURE(start({"--hold-ctrl", "--trace", "SYM=4,UICW6=4"}));
    ASSERT_TRUE(qel->waitForOutput("******** Entering Service::Idle *********", 60s)) << qel->output();
    EXPECT_TRUE(settlesOn("service-running-main-menu")) << qel->output();
    stop();
}

// The motor test page in the running program: a tool touches "6" and "m", the page shows and
// the tool runs the shipped stub of its sub-mode, which passes; the technician's OK then
// returns the machine to idle.
TEST_F(QelServiceWindowTest, TheMotorTestRunsTheShippedStubAndOkReturnsToIdle)
{
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICW6=4,MAC=4,UICSrc=4"}));
    ASSERT_TRUE(qel->waitForOutput("qel is up", 60s)) << qel->output();
    ASSERT_TRUE(qel->waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", 60s)) << qel->output();
    ASSERT_TRUE(client.sendMessage(3, "SUBSCRIBE CMsgMACSystemModeChanged"));
    ASSERT_TRUE(changeModeUntilShown(2, 0, "service-running-main-menu")) << qel->output();
    EXPECT_TRUE(reported(2, 1, 20s)) << qel->output();
    ASSERT_TRUE(display_snapshot::touch(client, 390, 129));
    ASSERT_TRUE(display_snapshot::touch(client, 240, 188));
    ASSERT_TRUE(reported(2, 82, 20s)) << qel->output();
    EXPECT_TRUE(settlesOn("service-running-motor-test")) << qel->output();

    ASSERT_TRUE(client.sendMessage(3, "SUBSCRIBE CMsgSRCTestResponse"));
    ASSERT_TRUE(client.sendMessage(3, "<CMsgSRCTestCommand ID=\"0 \" VERSION=\"0 \"><Command>0</Command></CMsgSRCTestCommand>"));
    EXPECT_TRUE(qel->waitForOutput("CICSrcScriptRunner: run Script: servicescriptsstandard.zip|TestStartStopUnit.xml", 20s))
        << qel->output();
    // The stub passes: the test's response 3 reaches the tool.
    const auto passed = [&] {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            const std::optional<std::string> message = client.readMessageOf(3, 500ms);
            if (message && message->find("CMsgSRCTestResponse") != std::string::npos &&
                message->find("<Response>3") != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(passed()) << qel->output();
    EXPECT_EQ(qel->output().find("Failed to Load"), std::string::npos) << qel->output();

    ASSERT_TRUE(display_snapshot::touch(client, 335 + 30, 222 + 22));
    EXPECT_TRUE(reported(2, 1, 20s)) << qel->output();
    // Back on the menu the test was started from.
    EXPECT_TRUE(settlesOn("service-running-adjustments")) << qel->output();
    stop();
}
