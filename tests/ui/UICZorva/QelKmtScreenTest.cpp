// The running program's sewing screen: qel --headless on the shipped data boots to the
// stitch-regulation page; a PC tool touches it through the display snapshot service and the
// parameter announcements show what it changed: the mode 1 tab switches the shot mode (102) and
// the page to mode 1. The presser foot (54) has no value until the machine reports it. The shot
// mode's tab sets its own stitches per inch, far above the sewing maximum, without an Error.
#include "ui/UICZorva/QelKmtTesting.h"

namespace {
class QelKmtScreenTest : public qel_kmt_testing::QelKmtTest {};
}  // namespace

TEST_F(QelKmtScreenTest, TheSewingPageShowsAfterBootAndATabChangesTheMode)
{
    ASSERT_NO_FATAL_FAILURE(bootToSewingPage("UICW6=4,MAC=4,CMsgPARParameterChanged=4"));

    // The mode 1 tab of the mode 0 page.
    const std::size_t shot = count("KMT_SHOTMODE_IS_ENABLED=1 ");
    ASSERT_TRUE(display_snapshot::touch(client, 180 + 244 + 28, 69 + 33));
    EXPECT_TRUE(announcedAgain("KMT_SHOTMODE_IS_ENABLED=1 ", shot)) << qel->output();
    EXPECT_TRUE(settlesOn("stitch-regulation-mode1")) << qel->output();
    shutDown();
}

TEST_F(QelKmtScreenTest, TheShotModeTabSetsItsStitchesPerInchWithoutAnError)
{
    ASSERT_NO_FATAL_FAILURE(bootToSewingPage("MAC=4,CMsgPARParameterChanged=4"));
    const int tabX = 180 + 244 + 28;
    // The tab of mode 2 from the start, then again after free hand (which restores the other
    // modes' value).
    for (const char* way : {"from the start", "from free hand"}) {
        if (way != std::string("from the start")) {
            const std::optional<std::string> mode2 = qel_display::settledPicture(client, [](const std::string&) { return true; });
            ASSERT_TRUE(mode2.has_value());
            const std::size_t freeHand = count("Switching to mode 'StitchRegulator::StitchRegulatorFreeHand'");
            ASSERT_TRUE(display_snapshot::touch(client, tabX, 203 + 33));
            ASSERT_TRUE(announcedAgain("Switching to mode 'StitchRegulator::StitchRegulatorFreeHand'", freeHand)) << qel->output();
            ASSERT_TRUE(qel_display::settlesAwayFrom(client, *mode2)) << "the free-hand page";
        }
        const std::size_t spi = count("KMT_SPI=2 ");
        ASSERT_TRUE(display_snapshot::touch(client, tabX, 135 + 33)) << way;
        EXPECT_TRUE(announcedAgain("KMT_SPI=2 ", spi)) << way << qel->output();
    }
    EXPECT_EQ(count("max=4.0mm"), 0U) << qel->output();
    shutDown();
}
