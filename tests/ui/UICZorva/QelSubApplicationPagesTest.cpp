// The running program: qel --headless on the shipped data boots to the stitch-regulation mode
// and shows its sewing page; a PC tool asks for the setup, the stitch-regulation and the service
// mode over the message gateway, and each snapshot of the display shows the page of that
// sub-application, while the trace shows setup left without a second initialise of the sewing
// one, then the service one taking over.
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
#include "ui/UICZorva/screens/CUIWinService.h"
#include "ui/UICZorva/QelDisplayTesting.h"

namespace {

using namespace std::chrono_literals;

class QelSubApplicationPagesTest : public testing::Test, protected spd_testing::ShippedQel {
protected:
    // Whether a snapshot within ten seconds shows the colour in the page's corner.
    bool pageShown(std::uint32_t colour)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::optional<std::string> pixels = display_snapshot::snapshot(client);
            if (pixels && display_snapshot::pixel(*pixels, 5, 5) == colour) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    ::testing::AssertionResult settlesOn(const std::string& golden) { return qel_display::settlesOn(client, golden); }
    // Asks for the mode until the page is shown: a request that comes while the machine still
    // changes its mode is refused.
    bool changeMode(int runMode, int subMode, std::uint32_t colour)
    {
        return changeModeUntil(runMode, subMode, [&] { return pageShown(colour); });
    }
    template <class Shown>
    bool changeModeUntil(int runMode, int subMode, Shown shown)
    {
        return qel_display::askForModeUntil(client, runMode, subMode, shown);
    }
    // The whole display as the snapshot shows it, against the golden picture.
    ::testing::AssertionResult displayMatches(const std::string& golden)
    {
        const std::optional<std::string> pixels = display_snapshot::snapshot(client);
        if (!pixels) return ::testing::AssertionFailure() << "no snapshot";
        return displayMatches(golden, *pixels);
    }
    ::testing::AssertionResult displayMatches(const std::string& golden, const std::string& snapshot)
    {
        const std::optional<std::string> pixels = snapshot;
        // The top 480 x 272: the display.
        if (pixels->size() < 480 * 272 * 4) return ::testing::AssertionFailure() << "no snapshot";
        std::vector<COLORVAL> image(480 * 272);
        std::memcpy(image.data(), pixels->data(), image.size() * 4);
        return testing_support::matchesGolden(image.data(), 480, 272, 480, testing_support::goldenFile("ui/UICZorva", golden));
    }
    int count(const std::string& text)
    {
        const std::string output = qel->output();
        int n = 0;
        for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
        return n;
    }
};

}  // namespace

TEST_F(QelSubApplicationPagesTest, EachRunModeShowsThePageOfItsSubApplication)
{
    ASSERT_NO_FATAL_FAILURE(start({"--trace", "UICW6=4,MAC=4"}));
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(client.awaitAnnounced({3}, false, 60s)) << program.output();
    ASSERT_TRUE(client.awaitAnnounced({85}, true, 60s)) << program.output();
    ASSERT_TRUE(program.waitForOutput("qel is up", 60s)) << program.output();
    ASSERT_TRUE(program.waitForOutput("Switching to mode 'StitchRegulator::StitchRegulatorKMTSewing'", 60s)) << program.output();
    EXPECT_TRUE(settlesOn("stitch-regulation-page")) << program.output();
    EXPECT_EQ(count("CUISubAppKMT: initialise"), 1) << program.output();

    ASSERT_TRUE(changeModeUntil(3, 0, [&] { return program.waitForOutput("CUIWinSetup: screen built", 2s); }))
        << program.output() << program.errors();
    EXPECT_TRUE(settlesOn("setup-page")) << program.output();
    EXPECT_TRUE(program.waitForOutput("CUISubAppKMT: enter setup", 20s)) << program.output();
    EXPECT_EQ(count("CUISubAppSetup: initialise"), 1);

    ASSERT_TRUE(changeModeUntil(6, 6, [&] { return bool(settlesOn("stitch-regulation-page")); })) << program.output();
    EXPECT_TRUE(program.waitForOutput("CUISubAppKMT: exit setup", 20s)) << program.output();
    EXPECT_EQ(count("CUISubAppSetup: deinitialise"), 1) << program.output();
    EXPECT_EQ(count("CUISubAppKMT: initialise"), 1) << program.output();

    ASSERT_TRUE(changeMode(2, 1, UICZorva::CUIWinService::kColor)) << program.output();
    EXPECT_TRUE(program.waitForOutput("CUISubAppService: initialise", 20s)) << program.output();
    EXPECT_TRUE(displayMatches("service-page"));
    EXPECT_EQ(count("CUISubAppKMT: deinitialise"), 1) << program.output();
    const std::string output = program.output();
    EXPECT_LT(output.find("CUISubAppSetup: deinitialise"), output.find("CUISubAppService: initialise"));

    EXPECT_EQ(testing_support::errorsBesidesTheSensorFoot(program.output()), "");
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
    EXPECT_EQ(program.errors().find("Sanitizer"), std::string::npos) << program.errors();
}
