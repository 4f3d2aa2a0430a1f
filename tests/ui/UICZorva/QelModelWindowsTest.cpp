// The running program on the shipped data, in sewing without the sensor foot: a PC tool raises
// the lubrication reminder by a script, finds the card of the unit test's golden picture in a
// snapshot and taps OK, after which 254 is announced 0; it switches the bobbin winder on and
// taps plus twice, 5 each; it asks for run mode 5 and taps the three crosses, after which 273 is
// announced true and the display asks for the initial mode. With two profiles in the data,
// choosing the second over the link gives its stitch density.
#include "support/BuildPaths.h"
#include <gtest/gtest.h>

#include "ui/UICUtil/DisplaySnapshot.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "../../machine/ShaftScripts.h"
#include "commands/CommandTesting.h"
#include "messaging/ShippedQel.h"
#include "support/GoldenImage.h"
#include "support/QelProcess.h"
#include "support/SensorFootTesting.h"

namespace qel_model_windows {

using namespace std::chrono_literals;
using namespace command_testing;

class QelModelWindowsTest : public testing::Test, protected spd_testing::ShippedQel {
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
        for (int y = top; y < top + height; ++y) {
            for (int x = left; x < left + width; ++x) {
                if (display_snapshot::pixel(pixels, x, y) != (expected[std::size_t(y) * 480 + x] & PegRGBMask)) return false;
            }
        }
        return true;
    }
    bool shows(const std::string& golden, int left, int top, int width, int height, std::chrono::seconds within = 30s)
    {
        const auto until = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < until) {
            const std::optional<std::string> pixels = display_snapshot::snapshot(client);
            if (pixels && regionMatches(*pixels, golden, left, top, width, height)) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // Whether the point of the snapshot turns black within the time.
    bool blackAt(int x, int y, std::chrono::seconds within = 30s)
    {
        const auto until = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < until) {
            const std::optional<std::string> pixels = display_snapshot::snapshot(client);
            if (pixels && display_snapshot::pixel(*pixels, x, y) == 0) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // Changes a parameter by a script of the PC tool (VARIANT_TYPE 1 bool, 2 long).
    bool change(const std::string& name, int type, const std::string& value)
    {
        const std::string command = element("CCmdPARChangeParameter", attribute("ParamName", text(name)) +
                                                                          "<ParamValue TYPE=\"VARIANT\"><VARIANT_TYPE>" +
                                                                          std::to_string(type) + "</VARIANT_TYPE><VARIANT_VALUE>" +
                                                                          value + "</VARIANT_VALUE></ParamValue>");
        if (!client.sendMessage(2, spd_testing::scriptRequest(script({command})))) return false;
        return shaft_scripts::succeeded(client.readMessageOf(2, 30s).value_or(""));
    }
    // Waits until the output holds the line more often than it did.
    bool announcedAgain(const std::string& line, std::size_t before, std::chrono::seconds within = 30s)
    {
        const auto until = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < until) {
            if (testing_support::occurrences(qel->output(), line) > before) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    std::size_t count(const std::string& line) { return testing_support::occurrences(qel->output(), line); }
};

}  // namespace qel_model_windows

using qel_model_windows::QelModelWindowsTest;
using namespace std::chrono_literals;

TEST_F(QelModelWindowsTest, TheLubricationCardTheBobbinWindowAndTheCalibrationWorkOverTheLink)
{
    ASSERT_TRUE(testing_support::withoutSensorFoot(registryFile));
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "CMsgPARParameterChanged=4,UUIWin32=4,MSB=4"}));
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(client.awaitAnnounced({2}, false, 60s)) << program.output();
    ASSERT_TRUE(client.awaitAnnounced({85}, true, 60s)) << program.output();
    ASSERT_TRUE(program.waitForOutput("mode Sewing::Default", 60s)) << program.output();

    // The lubrication card: its buttons as in the unit test's golden; OK sets 254 back to 0.
    const std::string lubricated = "QEL_STITCHES_OVER_LUBRICATION=0 ";
    const std::size_t before = count(lubricated);
    ASSERT_TRUE(change("QEL_STITCHES_OVER_LUBRICATION", 2, "1 ")) << program.output();
    ASSERT_TRUE(shows("maintenance-lubrication", 316, 220, 164, 52)) << program.output();
    ASSERT_TRUE(display_snapshot::touch(client, 433, 246));
    EXPECT_TRUE(announcedAgain(lubricated, before)) << program.output();

    // The bobbin winder: plus twice, 5 each, from the shipped 600.
    ASSERT_TRUE(change("QEL_BOBBIN_WINDER_IS_ACTIVATED", 1, "1")) << program.output();
    ASSERT_TRUE(shows("bobbin-winder-speed", 140, 125, 8, 8)) << program.output();
    ASSERT_TRUE(display_snapshot::touch(client, 159, 142));
    ASSERT_TRUE(announcedAgain("QEL_BOBBIN_WINDER_SPEED=605 ", 0)) << program.output();
    ASSERT_TRUE(display_snapshot::touch(client, 159, 142));
    EXPECT_TRUE(announcedAgain("QEL_BOBBIN_WINDER_SPEED=610 ", 0)) << program.output();
    ASSERT_TRUE(change("QEL_BOBBIN_WINDER_IS_ACTIVATED", 1, "0")) << program.output();

    // Run mode 5: three taps on the crosses record the calibration, and the display asks the
    // machine controller for the initial mode over the bus (which the controller takes only
    // while it still chooses the start-up mode, so the machine stays in run mode 5 here).
    const std::size_t initialModes = count("MsgEnterInitialMode");
    ASSERT_TRUE(client.sendMessage(3, "<CMsgMACChangeSystemMode ID=\"0 \" VERSION=\"0 \"><RunMode>5</RunMode><SubMode>0</SubMode>"
                                      "</CMsgMACChangeSystemMode>"));
    const std::pair<int, int> crosses[] = {{40, 40}, {439, 135}, {239, 231}};
    ASSERT_TRUE(blackAt(40, 40)) << program.output();
    const std::size_t beeps = count("CAudioOutputDriver: sound");
    for (const auto& [x, y] : crosses) {
        ASSERT_TRUE(blackAt(x, y)) << x << ", " << y << program.output();
        ASSERT_TRUE(display_snapshot::touch(client, x, y));
    }
    EXPECT_TRUE(announcedAgain("CAudioOutputDriver: sound", beeps + 2)) << "a beep for each point" << program.output();
    EXPECT_TRUE(announcedAgain("SRC_CALIBRATION_PDC_DONE=1 ", 0)) << program.output();
    EXPECT_GE(count("mode UICalibration::"), 1u) << program.output();
    EXPECT_TRUE(announcedAgain("MsgEnterInitialMode", initialModes)) << "the initial mode asked for" << program.output();

    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(program.output()), "");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
}

// A tool's box opened and closed over the lubrication card: once the box is gone, the display
// shows again what it showed before the box.
TEST_F(QelModelWindowsTest, WhatAClosedBoxUncoversIsDrawnAgain)
{
    ASSERT_TRUE(testing_support::withoutSensorFoot(registryFile));
    ASSERT_NO_FATAL_FAILURE(start());
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(client.awaitAnnounced({2}, false, 60s)) << program.output();
    ASSERT_TRUE(program.waitForOutput("mode Sewing::Default", 60s)) << program.output();
    ASSERT_TRUE(change("QEL_STITCHES_OVER_LUBRICATION", 2, "1 ")) << program.output();
    ASSERT_TRUE(shows("maintenance-lubrication", 316, 220, 164, 52)) << program.output();
    std::optional<std::string> before;
    for (int i = 0; i < 100; ++i) {
        std::optional<std::string> now = display_snapshot::snapshot(client);
        if (now && before && *now == *before) break;
        before = now;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(before.has_value());
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(client.sendMessage(3, "<CMsgUICMessageBoxShow ID=\"0 \" VERSION=\"0 \"><BoxType>2 </BoxType>"
                                          "<Text>\"Please wait.\"</Text></CMsgUICMessageBoxShow>"));
        bool covered = false;
        for (int i = 0; i < 100 && !covered; ++i) {
            const std::optional<std::string> now = display_snapshot::snapshot(client);
            covered = now && *now != *before;
            if (!covered) std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(covered) << "the box shows" << program.output();
        ASSERT_TRUE(client.sendMessage(3, "<CMsgUICMessageBoxClose ID=\"0 \" VERSION=\"0 \"><BoxId>0</BoxId></CMsgUICMessageBoxClose>"));
        // Within a second, not after the next redraw of something else.
        bool uncovered = false;
        for (int i = 0; i < 20 && !uncovered; ++i) {
            std::this_thread::sleep_for(50ms);
            const std::optional<std::string> now = display_snapshot::snapshot(client);
            uncovered = now && *now == *before;
        }
        EXPECT_TRUE(uncovered) << "round " << round << ": the display shows again what the box covered";
    }
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
}

// The bobbin window's close button and its OK close it; it stays closed while the winder stays
// on, and switching the winder on again opens a fresh one.
TEST_F(QelModelWindowsTest, TheBobbinWindowsCloseAndOkCloseItUntilTheWinderIsSwitchedOnAgain)
{
    ASSERT_TRUE(testing_support::withoutSensorFoot(registryFile));
    ASSERT_NO_FATAL_FAILURE(start());
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(client.awaitAnnounced({2}, false, 60s)) << program.output();
    ASSERT_TRUE(client.awaitAnnounced({85}, true, 60s)) << program.output();
    ASSERT_TRUE(program.waitForOutput("mode Sewing::Default", 60s)) << program.output();
    // An empty bobbin: the simulated winder fills none and so never throws its switch off.
    ASSERT_TRUE(client.sendMessage(3, "<CMsgPFEChangeItemValue ID=\"0 \" VERSION=\"0 \"><itemId>\"BobbinWinderFillLevel\"</itemId>"
                                      "<value>0</value></CMsgPFEChangeItemValue>"));
    ASSERT_EQ(client.readMessageOf(3, 20s).value_or("").rfind("OK", 0), 0u);
    // The sewing screen as it stands once two snapshots in a row agree.
    std::optional<std::string> sewing;
    for (int i = 0; i < 100; ++i) {
        std::optional<std::string> now = display_snapshot::snapshot(client);
        if (now && sewing && *now == *sewing) break;
        sewing = now;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(sewing.has_value());
    // Where the window's plus button lies, the sewing screen shows again once it is closed.
    const auto showsSewing = [&](std::chrono::milliseconds within) {
        const auto sewingThere = [&](const std::string& now) {
            for (int y = 125; y < 133; ++y) {
                for (int x = 140; x < 148; ++x) {
                    if (display_snapshot::pixel(now, x, y) != display_snapshot::pixel(*sewing, x, y)) return false;
                }
            }
            return true;
        };
        const auto until = std::chrono::steady_clock::now() + within;
        do {
            const std::optional<std::string> now = display_snapshot::snapshot(client);
            if (now && sewingThere(*now)) return true;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < until);
        return false;
    };
    const std::pair<int, int> buttons[] = {{403 + 24, -1 + 22}, {337 + 41, 213 + 26}};
    for (const auto& [x, y] : buttons) {
        ASSERT_TRUE(change("QEL_BOBBIN_WINDER_IS_ACTIVATED", 1, "1")) << program.output();
        ASSERT_TRUE(shows("bobbin-winder-speed", 140, 125, 8, 8)) << x << program.output();
        ASSERT_TRUE(display_snapshot::touch(client, x, y));
        EXPECT_TRUE(showsSewing(10s)) << "closed by the button at " << x << ", " << y << program.output();
        std::this_thread::sleep_for(1s);
        EXPECT_TRUE(showsSewing(0ms)) << "it stays closed";
        ASSERT_TRUE(change("QEL_BOBBIN_WINDER_IS_ACTIVATED", 1, "0")) << program.output();
    }
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
}

namespace qel_model_windows {

// The shipped profiles replaced by two in the copy of the data: "Standard" and "Fine" with a
// stitch density of 12.
void withTwoProfiles(const std::filesystem::path& data)
{
    const std::filesystem::path file = data / "UICZorva1.xml";
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    std::string xml = text.str();
    for (const auto& [one, two] : {std::pair<std::string, std::string>{"<Def SIZE=\"3\">\"Standard\" \"Quilting\" \"Heavy\"</Def>",
                                                                      "<Def SIZE=\"2\">\"Standard\" \"Fine\"</Def>"},
                                  {"<Def SIZE=\"3\">10 12 8 </Def>", "<Def SIZE=\"2\">10 12 </Def>"},
                                  {"<Def SIZE=\"3\">300 350 250 </Def>", "<Def SIZE=\"2\">300 350 </Def>"},
                                  {"<Def SIZE=\"3\">1200 900 800 </Def>", "<Def SIZE=\"2\">1200 900 </Def>"},
                                  {"<Def SIZE=\"3\">0.5 0.45 0.6</Def>", "<Def SIZE=\"2\">0.5 0.45</Def>"}}) {
        const std::size_t at = xml.find(one);
        ASSERT_NE(at, std::string::npos) << one;
        xml.replace(at, one.size(), two);
    }
    std::ofstream(file, std::ios::binary) << xml;
}

}  // namespace qel_model_windows

TEST_F(QelModelWindowsTest, ChoosingTheSecondProfileOverTheLinkAppliesItsStitchDensity)
{
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "CMsgPARParameterChanged=4"}, &qel_model_windows::withTwoProfiles));
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(client.awaitAnnounced({2}, false, 60s)) << program.output();
    ASSERT_TRUE(program.waitForOutput("mode StitchRegulator::", 60s)) << program.output();
    ASSERT_TRUE(program.waitForOutput("QEL_PROFILE_NAMES=\"Standard\"\"Fine\"", 10s)) << program.output();
    ASSERT_TRUE(announcedAgain("KMT_SPI=10 ", 0)) << program.output();
    ASSERT_TRUE(change("QEL_PROFILE_IDX", 2, "1 ")) << program.output();
    EXPECT_TRUE(announcedAgain("KMT_SPI=12 ", 0)) << program.output();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
}
