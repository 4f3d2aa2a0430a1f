// The running program on the shipped data with the sewing UI's test screen: nothing makes an
// embroidery control, a catalogue for one or a memory-stick device, so the embroidery module
// may be calibrated, and the screen shows it so before, while and after setup (run mode 3) is
// entered.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "ui/UICSew/QelSewTestScreen.h"

namespace {

using namespace std::chrono_literals;

constexpr int kQelCalibrateAdvisorKey[] = {250, 247};
// A point of the calibrate-allowed field on the advisor page beside its label, and its two
// colours.
constexpr int kQelCalibrateField[] = {326, 168};
constexpr std::uint32_t kQelCalibrateAllowedColour = 0x60C060;
constexpr std::uint32_t kQelCalibrateNotAllowedColour = 0xA0A0A0;

class QelCalibrateAllowedTest : public sew_testing::QelSewTestScreen {
protected:
    // The field's colour in the next snapshot that shows it in one of its two colours.
    std::optional<std::uint32_t> calibrateField()
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::optional<std::string> pixels = top();
            if (pixels) {
                const std::uint32_t colour = display_snapshot::pixel(*pixels, kQelCalibrateField[0], kQelCalibrateField[1]);
                if (colour == kQelCalibrateAllowedColour || colour == kQelCalibrateNotAllowedColour) return colour;
            }
            std::this_thread::sleep_for(100ms);
        }
        return std::nullopt;
    }
    // Sends the request as a PC tool does until the program traces the line.
    bool request(const std::string& message, const char* done)
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            EXPECT_TRUE(client.sendMessage(3, message));
            if (qel->waitForOutput(done, 2s)) return true;
        }
        return false;
    }
};

TEST_F(QelCalibrateAllowedTest, TheTestScreenShowsCalibrationAllowedAroundSetup)
{
    ASSERT_NO_FATAL_FAILURE(startTestScreen(false, "UICSew=4,UICEby=4,UICW6=4"));
    testing_support::QelProcess& program = *qel;
    ASSERT_TRUE(firstPage()) << program.output();
    ASSERT_TRUE(display_snapshot::touch(client, kQelCalibrateAdvisorKey[0], kQelCalibrateAdvisorKey[1]));
    EXPECT_EQ(calibrateField(), kQelCalibrateAllowedColour) << program.output();
    // Setup's home lies over the test screen while run mode 3 lasts.
    ASSERT_TRUE(request("<CMsgMACChangeSystemMode ID=\"0 \" VERSION=\"0 \"><RunMode>3</RunMode><SubMode>160</SubMode>"
                        "</CMsgMACChangeSystemMode>",
                        "CUIWinSetup: screen built"))
        << program.output();
    ASSERT_TRUE(request("<CMsgMACChangeToPreviousSystemMode ID=\"0 \" VERSION=\"0 \"></CMsgMACChangeToPreviousSystemMode>",
                        "CUISubAppKMT: exit setup"))
        << program.output();
    EXPECT_EQ(calibrateField(), kQelCalibrateAllowedColour) << program.output();
    // Nothing embroidery-made came to life.
    EXPECT_EQ(program.output().find("CUICEbyControl"), std::string::npos) << program.output();
    EXPECT_EQ(program.output().find("CUICSewUSBStickDevice"), std::string::npos) << program.output();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(20s), 0) << program.output() << program.errors();
}

}  // namespace
