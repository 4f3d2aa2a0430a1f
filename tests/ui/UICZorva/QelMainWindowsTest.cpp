// The running program with the welcome text "DEBUG" (set in the copy of the shipped data): a PC
// tool sees "Confirm Debug Mode!" in the display snapshot, equal to the unit test's golden
// picture, touches it for "Starting...", touches again and the machine goes on to its initial
// mode; key 600 then shows the machine-state pages, whose parameter page lists names with their
// live counts, and a tap on SRC gives the Service mode.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include "ui/UICUtil/DisplaySnapshot.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "messaging/ShippedQel.h"
#include "support/GoldenImage.h"
#include "support/SensorFootTesting.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives the welcome text "DEBUG" as the default of the machine controller's parameter 259.
void withDebugWelcomeText(const fs::path& data)
{
    const fs::path file = data / "MAC1.xml";
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    std::string xml = text.str();
    const std::string element = "<ID>259 </ID>";
    const std::size_t at = xml.find(element);
    ASSERT_NE(at, std::string::npos);
    xml.insert(at + element.size(), "<Def>DEBUG</Def>");
    std::ofstream(file, std::ios::binary) << xml;
}

class QelMainWindowsTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    // Whether the rectangle of the snapshot equals the same rectangle of the golden picture.
    static bool regionMatches(const std::string& pixels, const std::string& golden, int left, int top, int width, int height)
    {
        static std::map<std::string, std::vector<COLORVAL>> goldens;
        std::vector<COLORVAL>& expected = goldens[golden];
        if (expected.empty()) {
            PegPngConvert converter;
            PegBitmap* bitmap = testing_support::decodeWith(
                testing_support::readBytes(testing_support::goldenFile("ui/UICZorva", golden)), converter);
            if (bitmap == nullptr || bitmap->wWidth != 480) return false;
            expected.assign(bitmap->Pixels32(), bitmap->Pixels32() + std::size_t(bitmap->wWidth) * bitmap->wHeight);
        }
        // A golden picture of the whole display, or of the region alone.
        const int goldenTop = expected.size() == std::size_t(480) * 272 ? 0 : top;
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                if (display_snapshot::pixel(pixels, x, y) != (expected[std::size_t(y - goldenTop) * 480 + x] & PegRGBMask)) return false;
            }
        }
        return true;
    }
    // A snapshot within the time whose whole display equals the golden picture.
    bool shows(const std::string& golden, std::chrono::seconds within = 20s)
    {
        const auto until = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < until) {
            const std::optional<std::string> pixels = display_snapshot::snapshot(client);
            if (pixels && regionMatches(*pixels, golden, 0, 0, 480, 272)) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    void send(const std::string& className, const std::string& fields)
    {
        ASSERT_TRUE(client.sendMessage(3, "<" + className + " ID=\"0 \" VERSION=\"0 \">" + fields + "</" + className + ">"));
    }
    // Touches the debug confirmation once it is shown, for "Starting...". The card turns every
    // 3 s: on a busy host the touch may come late, on "Debug Mode deactivated!", whose script
    // clears the welcome text; "Starting..." then follows 3 s later.
    bool confirm()
    {
        if (!shows("welcome-debug-0s", 30s)) return false;
        EXPECT_TRUE(display_snapshot::touch(client, 240, 136));
        return shows("welcome-debug-6s", 8s);
    }
};

}  // namespace

TEST_F(QelMainWindowsTest, TheDebugWelcomeIsConfirmedByTouchesAndKey600LeadsToTheServiceMode)
{
    ASSERT_TRUE(testing_support::withoutSensorFoot(registryFile));
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "MAC=4"}, &withDebugWelcomeText));
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(client.awaitAnnounced({85}, true, 60s)) << program.output();
    ASSERT_TRUE(confirm()) << program.output();
    EXPECT_EQ(program.output().find("Switching to mode 'Sewing'"), std::string::npos) << "the machine waits for the touch";
    ASSERT_TRUE(display_snapshot::touch(client, 240, 136));
    ASSERT_TRUE(program.waitForOutput("Switching to mode 'Sewing'", 8s)) << program.output();
    ASSERT_TRUE(program.waitForOutput("qel is up", 60s)) << program.output();
    ASSERT_TRUE(program.waitForOutput("mode Sewing::Default", 30s)) << program.output();

    // Key 600: the machine-state pages; their dialog bar is the unit test's.
    send("CMsgKICKeyStateChanged", "<KeyCode>600</KeyCode><KeyPressed>1</KeyPressed>");
    send("CMsgKICKeyStateChanged", "<KeyCode>600</KeyCode><KeyPressed>0</KeyPressed>");
    const auto barShown = [&](const char* golden, int width, int tenths = 200) {
        for (int attempt = 0; attempt < tenths; ++attempt) {
            const std::optional<std::string> pixels = display_snapshot::snapshot(client);
            if (pixels && regionMatches(*pixels, golden, 0, 230, width, 42)) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    };
    // Left of the scroll keys, which the program's many observables show.
    ASSERT_TRUE(barShown("machine-state-0-bar", 300)) << program.output();
    // On a slow run the unplugged foot misses its tenth poll, and its help box ("Left KMT-Sensor
    // does not work") covers the pages: a touch would go to the box, so each one is closed first.
    std::size_t helpBoxes = 0;
    const auto closeFootHelp = [&] {
        const std::string output = program.output();
        std::size_t shown = 0;
        for (std::size_t at = output.find("KMT-Sensor does not work"); at != std::string::npos;
             at = output.find("KMT-Sensor does not work", at + 1)) {
            ++shown;
        }
        for (; helpBoxes < shown; ++helpBoxes) send("CMsgUICMessageBoxClose", "<BoxId>0</BoxId>");
    };
    // A touch that comes while the sewing screen is still being made is tried again.
    bool nextPage = false;
    for (int attempt = 0; attempt < 6 && !nextPage; ++attempt) {
        closeFootHelp();
        // Touched only while the first page's bar shows uncovered (a box may still close, and
        // the next page of an earlier touch may have come meanwhile).
        if (barShown("machine-state-0-bar", 300, 100)) {
            ASSERT_TRUE(display_snapshot::touch(client, 251, 251));
        }
        // A loaded machine draws the next page late: a touch again too soon would page past it.
        nextPage = barShown("machine-state-1", 480, 400);
    }
    ASSERT_TRUE(nextPage) << program.output();
    // The first entries carry a name and a count in black on grey: "NAME(n)".
    const std::optional<std::string> pixels = display_snapshot::snapshot(client);
    ASSERT_TRUE(pixels.has_value());
    int black = 0;
    for (int y = 4; y < 20; ++y) {
        for (int x = 10; x < 200; ++x) black += display_snapshot::pixel(*pixels, x, y) == 0 ? 1 : 0;
    }
    EXPECT_GT(black, 20) << "the first parameter's name and count";

    closeFootHelp();
    ASSERT_TRUE(display_snapshot::touch(client, 48 + 19, 230 + 3 + 18));
    EXPECT_TRUE(program.waitForOutput("Switching to mode 'Service", 30s)) << program.output();

    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(program.output()), "");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
    EXPECT_EQ(program.errors().find("Sanitizer"), std::string::npos) << program.errors();
}
