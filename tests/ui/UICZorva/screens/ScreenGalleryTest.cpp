// The gallery description built over the shipped pictures (the build's "ui_graphics.zip"), read by
// the display's bitmap stream factory from a data root, its widgets put into their states, and
// compared with a golden picture and a golden tree dump.
#include "ui/UICZorva/screens/ScreenTesting.h"
#include "ui/UICUtil/ResourcesTesting.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/BuildPaths.h"
#include "support/GoldenImage.h"
#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UICZorva/screens/GalleryScreen.h"
#include "ui/UICZorva/screens/ScreenDump.h"
#include "ui/UIF/CUIFCardDeck.h"
#include "ui/UIF/CUIFClickable.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"

using namespace screen_testing;

namespace {

const std::filesystem::path& screensFolder()
{
    static const std::filesystem::path folder = std::filesystem::path(QEL_SOURCE_DIR) / "tests/ui/UICZorva/screens";
    return folder;
}


// The display's factory lives on the UI worker (its receivers need a worker thread); the kit
// and the widgets on the test's thread, as in the other screen tests.
class ScreenGalleryTest : public resources_testing::ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        std::filesystem::copy_file(std::filesystem::path(QEL_SHIPPED_DATA_DIR) / "ui_graphics.zip", root / "ui_graphics.zip");
        ui.run([&] { factory = new UICUtil::CUIBitmapStreamFactory; });
        PegThing::SetScreenPtr(&screen);
        PegThing::SetMessageQueuePtr(&queue);
        PegThing::SetPresentationManagerPtr(&presentation);
        presentation.SetColor(PegRGB(255, 255, 255));
        UIF::CUIFLoadableBitmapProvider::freeAll();
    }
    void TearDown() override
    {
        content.release();
        settle();
        PegThing::DeleteDestroyed();
        UIF::CUIFLoadableBitmapProvider::freeAll();
        PegThing::SetPresentationManagerPtr(nullptr);
        PegThing::SetMessageQueuePtr(nullptr);
        PegThing::SetScreenPtr(nullptr);
        UIF::CUIFPendingArea::flushInvalidArea();
        ui.run([&] { delete factory; });
        ResourceTest::TearDown();
    }
    void settle()
    {
        presentation.Execute();
        UIF::CUIFPendingArea::flushInvalidArea();
    }

    static constexpr int kWidth = 480;
    static constexpr int kHeight = 272;
    UICUtil::CUIBitmapStreamFactory* factory = nullptr;
    L32Screen screen{PegRect(0, 0, kWidth - 1, kHeight - 1)};
    PegMessageQueue queue;
    PegPresentationManager presentation{PegRect(0, 0, kWidth - 1, kHeight - 1)};
    CScreenContent content{galleryScreen()};
};

}  // namespace

TEST_F(ScreenGalleryTest, EveryKindAndLookFormOnPixelsAndInTheDump)
{
    ASSERT_TRUE(content.build(&presentation, nullptr)) << testing::PrintToString(traces.texts("UICZorva"));
    settle();
    // "release" clears style bit 0x0008 (click on press): that key clicks on release.
    EXPECT_EQ(content.find("keyPressed")->Style() & 0x0008, 0);
    EXPECT_NE(content.find("tileNormal")->Style() & 0x0008, 0);
    content.find("tileSelected")->getPresentationModel()->setSelected(true);
    content.find("tileDisabled")->getPresentationModel()->setEnabled(false);
    content.find("greyed")->getPresentationModel()->setEnabled(false);
    content.find("ownDisabled")->getPresentationModel()->setEnabled(false);
    dynamic_cast<UIF::CUIFClickable*>(content.find("tilePressed"))->press();
    dynamic_cast<UIF::CUIFClickable*>(content.find("keyPressed"))->press();
    dynamic_cast<UIF::CUIFCardDeck*>(content.find("pages"))->getModel()->setValue(1);
    settle();
    presentation.Redraw(presentation.mReal);
    EXPECT_TRUE(testing_support::matchesGolden(screen.GetDrawingRow(0), kWidth, kHeight, kWidth,
                                               screensFolder() / "golden" / "gallery.png"));
    EXPECT_TRUE(testing_support::matchesGoldenText(dumpScreen(content.getBuilt()), "ui/UICZorva/screens", "gallery.txt"));
}
