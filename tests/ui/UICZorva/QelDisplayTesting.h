// What the whole-program screen tests ask of a running qel's display: the snapshot against a
// golden picture once it has settled, and the setup window's home page asked for.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/peg/PegPngConvert.h"
#include "platform/peg/PegTypes.h"
#include "support/GoldenImage.h"
#include "support/QelProcess.h"
#include "ui/UICUtil/DisplaySnapshot.h"

namespace qel_display {

// The whole 480 x 272 snapshot against the golden picture of the screen tests.
inline ::testing::AssertionResult matches(const std::string& golden, const std::string& pixels)
{
    if (pixels.size() < 480 * 272 * 4) return ::testing::AssertionFailure() << "no snapshot";
    std::vector<COLORVAL> image(480 * 272);
    std::memcpy(image.data(), pixels.data(), image.size() * 4);
    return testing_support::matchesGolden(image.data(), 480, 272, 480, testing_support::goldenFile("ui/UICZorva", golden));
}

// Whether within ten seconds a snapshot shows the golden picture in the area (the whole
// display unless given).
inline bool shows(spd_testing::SpdClient& client, const std::string& golden, int x = 0, int y = 0, int w = 480, int h = 272)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        const std::optional<std::string> pixels = display_snapshot::snapshot(client);
        if (pixels && pixels->size() >= 480 * 272 * 4) {
            std::vector<COLORVAL> image(480 * 272);
            std::memcpy(image.data(), pixels->data(), image.size() * 4);
            if (testing_support::matchesGolden(image.data() + y * 480 + x, w, h, 480, testing_support::goldenFile("ui/UICZorva", golden))) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// Whether within the time a snapshot shows the area as the golden picture of the whole
// display shows it (the title of a page, say, to know the page before a touch on it).
inline bool showsAreaOf(spd_testing::SpdClient& client, const std::string& golden, int x, int y, int w, int h,
                        std::chrono::seconds within = std::chrono::seconds(30))
{
    std::vector<COLORVAL> expected;
    PegPngConvert converter;
    if (PegBitmap* bitmap = testing_support::decodeWith(testing_support::readBytes(testing_support::goldenFile("ui/UICZorva", golden)),
                                                        converter)) {
        if (bitmap->wWidth == 480 && bitmap->wHeight == 272) expected.assign(bitmap->Pixels32(), bitmap->Pixels32() + 480 * 272);
    }
    if (expected.empty()) return false;
    const auto until = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < until) {
        const std::optional<std::string> pixels = display_snapshot::snapshot(client);
        bool same = pixels && pixels->size() >= 480 * 272 * 4;
        for (int row = y; same && row < y + h; ++row) {
            for (int column = x; same && column < x + w; ++column) {
                same = display_snapshot::pixel(*pixels, column, row) == (expected[std::size_t(row) * 480 + column] & PegRGBMask);
            }
        }
        if (same) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Whether golden pictures are being written (QEL_UPDATE_GOLDEN=1).
inline bool updatingGoldens()
{
    const char* update = std::getenv("QEL_UPDATE_GOLDEN");
    return update && std::string(update) == "1";
}

// The pixels of an area of the display (rows of w pixels, 4 bytes each) once two snapshots
// 200 ms apart agree there, within six seconds; the last seen otherwise.
inline std::string settledArea(spd_testing::SpdClient& client, int x, int y, int w, int h)
{
    std::string last;
    for (int attempt = 0; attempt < 30; ++attempt) {
        const std::optional<std::string> pixels = display_snapshot::snapshot(client);
        if (!pixels || pixels->size() < 480 * 272 * 4) continue;
        std::string part;
        for (int row = y; row < y + h; ++row) part += pixels->substr(std::size_t(row * 480 + x) * 4, std::size_t(w) * 4);
        if (part == last) return part;
        last = std::move(part);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return last;
}

// The display's picture once, within ten seconds, two snapshots 200 ms apart are equal and the
// picture is one that `accept` takes; none otherwise.
template <class Accept>
std::optional<std::string> settledPicture(spd_testing::SpdClient& client, Accept accept)
{
    std::optional<std::string> last;
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::optional<std::string> pixels = display_snapshot::snapshot(client);
        if (pixels && last && *pixels == *last && accept(*pixels)) return pixels;
        last = std::move(pixels);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return std::nullopt;
}

// Whether within ten seconds the display settles: two snapshots 200 ms apart are equal.
inline bool settles(spd_testing::SpdClient& client)
{
    return settledPicture(client, [](const std::string&) { return true; }).has_value();
}

// Whether within ten seconds the display leaves the picture `before` and settles on another.
inline bool settlesAwayFrom(spd_testing::SpdClient& client, const std::string& before)
{
    return settledPicture(client, [&before](const std::string& pixels) { return pixels != before; }).has_value();
}

// Whether within ten seconds the display settles (two snapshots 200 ms apart are equal) on the
// golden picture. While goldens are written, a display still showing `before` (the screen
// before the one asked for) is not taken for the new golden.
inline ::testing::AssertionResult settlesOn(spd_testing::SpdClient& client, const std::string& golden,
                                            const std::optional<std::string>& before = std::nullopt)
{
    std::optional<std::string> last;
    ::testing::AssertionResult result = ::testing::AssertionFailure() << "the display did not settle";
    for (int attempt = 0; attempt < 50; ++attempt) {
        std::optional<std::string> pixels = display_snapshot::snapshot(client);
        if (pixels && last && *pixels == *last && !(before && updatingGoldens() && *pixels == *before)) {
            result = matches(golden, *pixels);
            if (result) return result;
        }
        last = std::move(pixels);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return result;
}

// The request of a system mode, as a tool sends it on id 3.
inline std::string modeRequest(int runMode, int subMode)
{
    return "<CMsgMACChangeSystemMode ID=\"0 \" VERSION=\"0 \"><RunMode>" + std::to_string(runMode) + "</RunMode><SubMode>" +
           std::to_string(subMode) + "</SubMode></CMsgMACChangeSystemMode>";
}

// Asks for the mode until shown() holds, at most `attempts` times: a request that comes while
// the machine still changes its mode is refused.
template <class Shown>
bool askForModeUntil(spd_testing::SpdClient& client, int runMode, int subMode, Shown shown, int attempts = 10)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        EXPECT_TRUE(client.sendMessage(3, modeRequest(runMode, subMode)));
        if (shown()) return true;
    }
    return false;
}

// Asks for the mode until the display settles on the golden picture.
inline bool changeModeUntilShown(spd_testing::SpdClient& client, int runMode, int subMode, const std::string& golden)
{
    // The screen before, once it has settled (a slide-in still under way is no screen of its own).
    std::optional<std::string> before;
    for (int attempt = 0; attempt < 50 && updatingGoldens(); ++attempt) {
        std::optional<std::string> pixels = display_snapshot::snapshot(client);
        if (pixels && before && *pixels == *before) break;
        before = std::move(pixels);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return askForModeUntil(client, runMode, subMode, [&] { return bool(settlesOn(client, golden, before)); });
}

// Asks for the setup window's home page (3/160) until the window is built.
inline bool askForSetupHome(spd_testing::SpdClient& client, testing_support::QelProcess& qel)
{
    return askForModeUntil(client, 3, 160, [&] { return qel.waitForOutput("CUIWinSetup: screen built", std::chrono::seconds(2)); });
}

// Ends the program as a user would (SIGTERM): it exits with 0 and no sanitizer spoke.
inline void endWithSigterm(testing_support::QelProcess& qel)
{
    qel.signal(SIGTERM);
    EXPECT_EQ(qel.waitForExit(std::chrono::seconds(20)), 0) << qel.output() << qel.errors();
    EXPECT_EQ(qel.errors().find("Sanitizer"), std::string::npos) << qel.errors();
}

// The run mode and sub-mode of a mode report (CMsgMACSystemModeChanged), if the message is one.
inline std::optional<std::pair<int, int>> reportedMode(const std::string& message)
{
    if (message.find("CMsgMACSystemModeChanged") == std::string::npos) return std::nullopt;
    const auto field = [&](const std::string& name) {
        const std::size_t at = message.find("<" + name + ">");
        return at == std::string::npos ? -1 : std::atoi(message.c_str() + at + name.size() + 2);
    };
    return std::make_pair(field("RunMode"), field("SubMode"));
}

// Whether a mode report (CMsgMACSystemModeChanged, subscribed by the test) with the run mode
// and sub-mode comes within the time.
inline bool reported(spd_testing::SpdClient& client, int runMode, int subMode, std::chrono::seconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        std::optional<std::string> message = client.readMessageOf(3, std::chrono::milliseconds(500));
        if (message && reportedMode(*message) == std::make_pair(runMode, subMode)) return true;
    }
    return false;
}

}  // namespace qel_display
