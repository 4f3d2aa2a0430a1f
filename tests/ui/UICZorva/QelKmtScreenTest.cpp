// The running program's sewing screen: qel --headless on the shipped data boots to the
// stitch-regulation page; a PC tool touches it through the display snapshot service and the
// parameter announcements show what it changed: the mode 1 tab switches the shot mode (102) and
// the page to mode 1. The presser foot (54) has no value until the machine reports it.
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

class QelKmtScreenTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    ::testing::AssertionResult matches(const std::string& golden, const std::string& pixels)
    {
        if (pixels.size() < 480 * 272 * 4) return ::testing::AssertionFailure() << "no snapshot";
        std::vector<COLORVAL> image(480 * 272);
        std::memcpy(image.data(), pixels.data(), image.size() * 4);
        return testing_support::matchesGolden(image.data(), 480, 272, 480, testing_support::goldenFile("ui/UICZorva", golden));
    }
    // Whether within ten seconds the top 480 x 272 of the display settles (two snapshots 200 ms
    // apart equal) on the golden picture.
    ::testing::AssertionResult settlesOn(const std::string& golden)
    {
        std::optional<std::string> last;
        ::testing::AssertionResult result = ::testing::AssertionFailure() << "the display did not settle";
        for (int attempt = 0; attempt < 50; ++attempt) {
            std::optional<std::string> pixels = display_snapshot::snapshot(client);
            if (pixels && last && *pixels == *last) {
                result = matches(golden, *pixels);
                if (result) return result;
            }
            last = std::move(pixels);
            std::this_thread::sleep_for(200ms);
        }
        return result;
    }
    std::size_t count(const std::string& text)
    {
        const std::string output = qel->output();
        std::size_t n = 0;
        for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
        return n;
    }
    // Whether the program announces the text once more than the count within 20 s.
    bool announcedAgain(const std::string& text, std::size_t before)
    {
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (count(text) > before) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
};

}  // namespace

TEST_F(QelKmtScreenTest, TheSewingPageShowsAfterBootAndATabChangesTheMode)
{
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICW6=4,MAC=4,CMsgPARParameterChanged=4"}));
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(client.awaitAnnounced({3}, false, 60s)) << program.output();
    ASSERT_TRUE(client.awaitAnnounced({85}, true, 60s)) << program.output();
    ASSERT_TRUE(program.waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", 60s)) << program.output();
    ASSERT_TRUE(settlesOn("stitch-regulation-page")) << program.output();

    // The mode 1 tab of the mode 0 page.
    const std::size_t shot = count("KMT_SHOTMODE_IS_ENABLED=1 ");
    ASSERT_TRUE(display_snapshot::touch(client, 180 + 244 + 28, 69 + 33));
    EXPECT_TRUE(announcedAgain("KMT_SHOTMODE_IS_ENABLED=1 ", shot)) << program.output();
    EXPECT_TRUE(settlesOn("stitch-regulation-mode1")) << program.output();

    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(program.output()), "");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
}
