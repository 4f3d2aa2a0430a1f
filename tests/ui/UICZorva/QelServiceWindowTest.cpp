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

#include "commands/CommandTesting.h"
#include "messaging/ShippedQel.h"
#include "messaging/SpdTesting.h"
#include "support/GoldenImage.h"
#include "support/SensorFootTesting.h"
#include "ui/UICZorva/QelDisplayTesting.h"

namespace {

using namespace std::chrono_literals;

class QelServiceWindowTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    ::testing::AssertionResult settlesOn(const std::string& golden) { return qel_display::settlesOn(client, golden); }
    ::testing::AssertionResult displayMatches(const std::string& golden, const std::string& pixels)
    {
        return qel_display::matches(golden, pixels);
    }
    bool changeModeUntilShown(int runMode, int subMode, const std::string& golden)
    {
        return qel_display::changeModeUntilShown(client, runMode, subMode, golden);
    }
    bool reported(int runMode, int subMode, std::chrono::seconds limit)
    {
        return qel_display::reported(client, runMode, subMode, limit);
    }
    // qel in the service main menu with the debug word set, paged to the second card of "6
    // Adjustments" (the tiles "r" and "s").
    void startOnSecondAdjustmentsCard()
    {
        ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICW6=4,MAC=4,UICSrc=4,TTAVX1=4"}));
        ASSERT_TRUE(qel->waitForOutput("qel is up", 60s)) << qel->output();
        ASSERT_TRUE(qel->waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", 60s)) << qel->output();
        ASSERT_TRUE(client.sendMessage(3, "SUBSCRIBE CMsgMACSystemModeChanged"));
        using namespace command_testing;
        ASSERT_TRUE(sendCommand(script({element("CCmdPARChangeParameter", attribute("ParamName", text("QEL_WELCOME_TEXT")) +
                                                                              "<ParamValue TYPE=\"VARIANT\"><VARIANT_TYPE>4</VARIANT_TYPE>"
                                                                              "<VARIANT_VALUE>\"DEBUG\"</VARIANT_VALUE></ParamValue>")})));
        ASSERT_TRUE(changeModeUntilShown(2, 0, "service-running-main-menu")) << qel->output();
        EXPECT_TRUE(reported(2, 1, 20s)) << qel->output();
        ASSERT_TRUE(display_snapshot::touch(client, 390, 129));
        ASSERT_TRUE(display_snapshot::touch(client, 282, 244));
    }
    // Sends the script on the command context.
    bool sendCommand(const std::string& command)
    {
        return client.sendMessage(2, spd_testing::scriptRequest(command));
    }
    // Whether the parameter context announces the value within ten answers.
    bool announces(std::int32_t id, double expected)
    {
        for (int i = 0; i < 10; ++i) {
            const std::optional<std::string> value = spd_testing::announcedValue(client, id);
            if (!value) return false;
            if (std::atof(value->c_str()) == expected) return true;
        }
        return false;
    }
    // Whether within ten seconds the region of the display shows the golden picture.
    bool regionSettlesOn(int x, int y, int w, int h, const std::string& golden)
    {
        return qel_display::shows(client, golden, x, y, w, h);
    }
    void stop()
    {
        EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(qel->output()), "");
        qel_display::endWithSigterm(*qel);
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

// With the debug word set, the tool pages to the second adjustments card and touches "r": the
// page's shipped script gives its verdict (SRC_VALUE 1) and the page shows "Difference is OK".
TEST_F(QelServiceWindowTest, AToolTouchesItsWayToTheDifferenceWeightMeasurementAndSeesItsVerdict)
{
    ASSERT_NO_FATAL_FAILURE(startOnSecondAdjustmentsCard());
    ASSERT_TRUE(client.sendMessage(1, spd_testing::parameterRequest(1, 175, 0)));
    ASSERT_TRUE(display_snapshot::touch(client, 150, 70));
    EXPECT_TRUE(reported(2, 111, 20s)) << qel->output();
    EXPECT_TRUE(announces(175, 1)) << qel->output();
    EXPECT_TRUE(regionSettlesOn(190, 52, 270, 170, "service-running-difference-ok")) << qel->output();
    stop();
}

// With the emulated gauge clamped on the thread, "s" runs the shipped calibration script, which
// starts the machine's thread-tension calibration; the regulator works through its points and
// ends with SRC_VALUE_LONG 1, and the page says "Successful!".
TEST_F(QelServiceWindowTest, TheCalibrationPageRunsTheTensionCalibrationOfTheMachine)
{
    ASSERT_NO_FATAL_FAILURE(startOnSecondAdjustmentsCard());
    ASSERT_TRUE(sendCommand(command_testing::script({command_testing::element(
        "CCmdMsg", command_testing::nested("Message", "CMsgPFEChangeItemValue",
                                           command_testing::attribute("itemId", command_testing::text("TensionGaugeAttached")) +
                                               command_testing::attribute("value", "1")))})));
    ASSERT_TRUE(client.sendMessage(1, spd_testing::parameterRequest(1, 506, 0)));
    ASSERT_TRUE(display_snapshot::touch(client, 240, 70));
    EXPECT_TRUE(reported(2, 110, 20s)) << qel->output();
    bool done = false;
    for (int i = 0; i < 5 && !done; ++i) done = announces(506, 1);
    EXPECT_TRUE(done) << qel->output();
    EXPECT_TRUE(regionSettlesOn(0, 232, 300, 40, "service-running-calibration-done")) << qel->output();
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
    ASSERT_TRUE(client.sendMessage(3, "SUBSCRIBE CMsgSRCTestResponse"));
    ASSERT_TRUE(display_snapshot::touch(client, 390, 129));
    ASSERT_TRUE(display_snapshot::touch(client, 240, 188));
    // The page starts its test when it shows and the stub passes: the mode report of 82 and the
    // test's response 3 reach the tool in either order, since the script starts with the mode.
    bool shown = false;
    bool passed = false;
    const auto until = std::chrono::steady_clock::now() + 30s;
    while ((!shown || !passed) && std::chrono::steady_clock::now() < until) {
        const std::optional<std::string> message = client.readMessageOf(3, 500ms);
        if (!message) continue;
        if (qel_display::reportedMode(*message) == std::make_pair(2, 82)) shown = true;
        if (message->find("CMsgSRCTestResponse") != std::string::npos &&
            message->find("<Response>3") != std::string::npos) {
            passed = true;
        }
    }
    ASSERT_TRUE(shown) << qel->output();
    EXPECT_TRUE(qel->waitForOutput("CICSrcScriptRunner: run Script: servicescriptsstandard.zip|TestStartStopUnit.xml", 20s))
        << qel->output();
    EXPECT_TRUE(passed) << qel->output();
    EXPECT_EQ(qel->output().find("Failed to Load"), std::string::npos) << qel->output();
    EXPECT_TRUE(settlesOn("service-running-motor-test")) << qel->output();

    ASSERT_TRUE(display_snapshot::touch(client, 335 + 30, 222 + 22));
    EXPECT_TRUE(reported(2, 1, 20s)) << qel->output();
    // Back on the menu the test was started from.
    EXPECT_TRUE(settlesOn("service-running-adjustments")) << qel->output();
    stop();
}
