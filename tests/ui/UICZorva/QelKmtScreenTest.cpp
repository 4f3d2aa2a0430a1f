// The running program's sewing screen: qel --headless on the shipped data boots to the
// stitch-regulation page; a PC tool touches it through the display snapshot service and the
// parameter announcements show what it changed: the mode 1 tab switches the shot mode (102) and
// the page to mode 1. The presser foot (54) has no value until the machine reports it.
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
