// The running program: a PC tool puts qel --headless (shipped data) into the sub-mode CutThread
// and sees the system-mode window's card in a snapshot of the display, equal to the unit test's
// golden picture; in PairingWirelessFootControl it presses the pedal of a new wireless foot
// control and hears the display accept it under its ID; back in Sewing the window is gone. With
// the welcome text "DEBUG", function 39 (sent as the display's buttons send it) toggles the
// machine-state pages through the UI's action delegator.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include "DisplaySnapshot.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "commands/CSI/CCommandScriptInterpreter.h"
#include "commands/CommandTesting.h"
#include "messaging/ShippedQel.h"
#include "support/GoldenImage.h"
#include "support/SensorFootTesting.h"

namespace {

using namespace command_testing;
using namespace std::chrono_literals;

std::string gatewayMessage(const std::string& className, const std::string& fields)
{
    return "<" + className + " ID=\"0 \" VERSION=\"0 \">" + fields + "</" + className + ">";
}

// A rectangle of a golden picture of the unit tests.
struct Region {
    const char* golden;
    int left, top, width, height;
};
// Inside its transparent border the cut-thread card covers the display, as the wallpaper does
// in a sub-mode without a card; the machine-state pages show their dialog bar (left of the
// scroll keys, which the program's many observables show).
constexpr Region kCutThreadCard{"system-mode-151", 1, 1, 478, 270};
constexpr Region kWallpaperOnly{"system-mode-no-card", 0, 0, 480, 272};
constexpr Region kMachineStateBar{"machine-state-0-bar", 0, 230, 300, 42};

class QelSystemModeWindowTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    // Whether within the given tenths of a second the rectangle of a snapshot equals (or, with
    // shown false, differs from) the same rectangle of the system-mode window's golden picture.
    bool windowShown(bool shown, const Region& region, int tenths = 100)
    {
        for (int attempt = 0; attempt < tenths; ++attempt) {
            const std::optional<std::string> pixels = display_snapshot::snapshot(client);
            if (pixels && matches(*pixels, region) == shown) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    static bool matches(const std::string& pixels, const Region& region)
    {
        PegPngConvert converter;
        PegBitmap* golden = testing_support::decodeWith(
            testing_support::readBytes(testing_support::goldenFile("ui/UICZorva", region.golden)), converter);
        if (golden == nullptr || golden->wWidth != 480) return false;
        // A golden picture of the whole display, or of the region alone.
        const int goldenTop = golden->wHeight == 272 ? 0 : region.top;
        for (int y = region.top; y < region.top + region.height; ++y) {
            for (int x = region.left; x < region.left + region.width; ++x) {
                if (display_snapshot::pixel(pixels, x, y) != (golden->Pixels32()[(y - goldenTop) * 480 + x] & PegRGBMask)) return false;
            }
        }
        return true;
    }
    void send(const std::string& className, const std::string& fields = "")
    {
        ASSERT_TRUE(client.sendMessage(3, gatewayMessage(className, fields)));
    }
    // Asks for the mode until the window is shown or gone as it should be: a request that
    // comes while the machine still changes its mode is refused.
    bool changeMode(int runMode, int subMode, bool windowThen, const Region& region = kCutThreadCard)
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            send("CMsgMACChangeSystemMode",
                 "<RunMode>" + std::to_string(runMode) + "</RunMode><SubMode>" + std::to_string(subMode) + "</SubMode>");
            if (windowShown(windowThen, region, 30)) return true;
        }
        return false;
    }
    // The next text of the class on the gateway within 20 s.
    std::optional<std::string> next(const std::string& className)
    {
        const auto until = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < until) {
            std::optional<std::string> text = client.readMessageOf(3, 500ms);
            if (text && text->rfind("<" + className + " ", 0) == 0) return text;
        }
        return std::nullopt;
    }
};

}  // namespace

TEST_F(QelSystemModeWindowTest, TheWindowOfThePairingModeAcceptsTheNewPedalAndDebugFunction39ShowsTheMachineState)
{
    ASSERT_TRUE(testing_support::withoutSensorFoot(registryFile));
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "MAC=4"}));
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(program.waitForOutput("Switching to mode 'Sewing'", 60s)) << program.output();
    ASSERT_TRUE(client.awaitAnnounced({2, 3}, false, 60s)) << program.output();
    ASSERT_TRUE(client.awaitAnnounced({85}, true, 60s)) << program.output();
    ASSERT_TRUE(program.waitForOutput("qel is up", 60s)) << program.output();
    ASSERT_TRUE(windowShown(false, kCutThreadCard));

    ASSERT_TRUE(client.sendMessage(3, "SUBSCRIBE CMsgWFCAcceptNewFootControl"));
    ASSERT_EQ(client.readMessageOf(3, 20s), std::optional<std::string>("OK"));
    ASSERT_TRUE(changeMode(0, 151, true)) << program.output();
    // The pairing mode has no card: the window shows the wallpaper alone.
    ASSERT_TRUE(changeMode(0, 159, true, kWallpaperOnly)) << program.output();
    send("CMsgWFCNewFootControlPedalPressed", "<ID>\"FC-42\"</ID>");
    const std::optional<std::string> accepted = next("CMsgWFCAcceptNewFootControl");
    ASSERT_TRUE(accepted.has_value()) << program.output();
    EXPECT_NE(accepted->find("<ID>\"FC-42\"</ID>"), std::string::npos) << *accepted;
    EXPECT_NE(accepted->find("<Accept>1"), std::string::npos) << *accepted;

    ASSERT_TRUE(changeMode(0, 0, false)) << program.output();
    // The sewing screen is back (its second showing) before the help key is pressed.
    const auto sewingShowings = [&] {
        const std::string output = program.output();
        int n = 0;
        for (std::size_t at = output.find("mode Sewing::Default"); at != std::string::npos; at = output.find("mode Sewing::Default", at + 1)) ++n;
        return n;
    };
    for (int attempt = 0; attempt < 300 && sewingShowings() < 2; ++attempt) std::this_thread::sleep_for(100ms);
    ASSERT_GE(sewingShowings(), 2) << program.output();

    // The welcome text "DEBUG" puts the machine-state page on function 39.
    const std::string debug =
        script({element("CCmdPARTextToParameterChanged", attribute("ParamName", text("QEL_WELCOME_TEXT")) + attribute("Text", text("DEBUG")))});
    ASSERT_TRUE(client.sendMessage(2, spd_testing::scriptRequest(debug)));
    const std::optional<std::string> ran = client.readMessageOf(2, 30s);
    ASSERT_TRUE(ran.has_value()) << program.output();
    EXPECT_NE(ran->find(CSI::CCommandScriptInterpreter::kSucceeded), std::string::npos) << *ran;
    send("CMsgVFMVirtualFunction", "<FunctionId>39</FunctionId>");
    EXPECT_TRUE(windowShown(true, kMachineStateBar)) << program.output();
    send("CMsgVFMVirtualFunction", "<FunctionId>39</FunctionId>");
    EXPECT_TRUE(windowShown(false, kMachineStateBar)) << program.output();

    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(program.output()), "");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
}
