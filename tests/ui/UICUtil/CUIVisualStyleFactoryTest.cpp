// The visual-style factory: both registries against their transcription, and the choice of the
// look by the wallpaper that parameter 335 selects.
#include "ui/UICUtil/ResourcesTesting.h"

#include <fstream>
#include <sstream>

#include "platform/peg/L32Screen.h"
#include "platform/peg/PegMessageQueue.h"
#include "platform/peg/PegThing.h"
#include "support/BuildPaths.h"
#include "support/ImageStreams.h"
#include "ui/UICUtil/CUIBitmapStreamFactory.h"
#include "ui/UICUtil/CUIVisualStyleFactory.h"

using namespace resources_testing;
using UICUtil::CUIVisualStyleFactory;
using UIF::CUIFVisualStyleRegistry;

namespace {

class VisualStyleFactoryTest : public ResourceTest {
protected:
    // The message queue and the screen are installed before the factory is made, and stay until it
    // has been deleted.
    void SetUp() override
    {
        ResourceTest::SetUp();
        PegThing::SetMessageQueuePtr(&queue);
        PegThing::SetScreenPtr(&screen);
        ui.run([&] { factory = new CUIVisualStyleFactory; });
    }
    void TearDown() override
    {
        ui.run([&] { delete factory; });
        // Queue and screen are members of the fixture, so PEG's static pointers must not outlive
        // them.
        PegThing::SetMessageQueuePtr(nullptr);
        PegThing::SetScreenPtr(nullptr);
        ResourceTest::TearDown();
    }
    // The active registry's name ("" for none), the wallpaper's width (0 for none) and whether
    // a redraw was queued, after 335 is announced with the value.
    std::tuple<std::string, int, bool> choose(std::int32_t value)
    {
        // Empties the queue first; otherwise a message left by an earlier choice would count as a
        // redraw of this one.
        while (!queue.IsEmpty()) {
            PegMessage m;
            queue.Pop(m);
        }
        announce(UICUtil::kSkinParameter, new uici_testing::CVariant(value));
        std::tuple<std::string, int, bool> result;
        ui.run([&] {
            CUIFVisualStyleRegistry* active = CUIFVisualStyleRegistry::getActive();
            PegBitmap* picture = factory->getWallpaperBitmap()->getBitmap();
            result = {active ? active->self() : "", picture ? picture->wWidth : 0, !queue.IsEmpty()};
        });
        return result;
    }
    // A square picture with all its bytes set to 90. Its size is the mark by which a test
    // recognises which picture was chosen.
    static std::string png(int size) { return bytesOf(image_streams::pngRGBA(size, size, std::vector<std::uint8_t>(size * size * 4, 90))); }

    PegMessageQueue queue;
    L32Screen screen{PegRect(0, 0, 479, 271)};
    CUIVisualStyleFactory* factory = nullptr;
};

}  // namespace

TEST_F(VisualStyleFactoryTest, BothRegistriesMatchTheirTranscription)
{
    std::ifstream in(std::string(QEL_SOURCE_DIR) + "/tests/ui/UICUtil/golden/visual_styles.txt");
    std::stringstream golden;
    golden << in.rdbuf();
    std::string dump;
    // The golden file has to hold registry "0" followed by "1", and any intended change of a style
    // has to be made there too. If the file cannot be opened, the expected text is empty and the
    // comparison fails.
    ui.run([&] { dump = factory->getRegistry("0")->dump() + factory->getRegistry("1")->dump(); });
    EXPECT_EQ(dump, golden.str());
}

TEST_F(VisualStyleFactoryTest, TheWallpaperOfTheSelectedPreviewChoosesTheLook)
{
    const image_streams::Bytes gif =
        image_streams::gif(3, 3, {{0, 0, 0}, {255, 255, 255}}, {{0, 0, 3, 3, 0, -1, {}, std::vector<std::uint8_t>(9, 1)}});
    // Without the archive nothing is chosen and nothing redrawn.
    EXPECT_EQ(choose(0), std::make_tuple(std::string(), 0, false));
    // The parameter counts the previews, whose names end in "_": 0 means "a" and 1 means "b". The
    // wallpaper is the picture of the same name without the underscore. The widths 3, 5 and 7 tell
    // the candidates apart.
    zip("ui_wallpapers.zip", {{"a_.png", png(1)}, {"a.gif", bytesOf(gif)}, {"a.png", png(5)}, {"b_.png", png(1)}, {"b.png", png(7)}});
    EXPECT_EQ(choose(0), std::make_tuple(std::string("1"), 3, true));  // the GIF before the PNG
    // The look stays "1" and only the picture changes, which still queues a redraw.
    EXPECT_EQ(choose(1), std::make_tuple(std::string("1"), 7, true));
    EXPECT_EQ(choose(305), std::make_tuple(std::string("0"), 0, true));  // beyond the list
    // The preview exists but its wallpaper cannot be decoded, so the choice falls back to look "0"
    // without a picture. The same factory notices the replaced archive.
    zip("ui_wallpapers.zip", {{"c_.png", png(1)}, {"c.png", "not a picture"}});
    EXPECT_EQ(choose(0), std::make_tuple(std::string("0"), 0, true));
}

TEST_F(VisualStyleFactoryTest, ADisabledOkButtonUnderTheWallpaperLookOnlyHidesItsFill)
{
    ui.run([&] {
        const CUIFVisualStyleRegistry* wallpaper = factory->getRegistry("1");
        // at() throws when the set or the style is missing, so the test fails here instead of
        // checking something else.
        const auto& ok = *wallpaper->getStyleSets().at(4)->getStyles().at("ok");
        const UIF::CUIFVisualAspect& disabled = *ok.getAspects().at(1).get();
        // Defined but not set means that the aspect does speak about the fill and gives it no
        // colour. The frame colour is not even defined.
        EXPECT_TRUE(disabled.fillColor().isDefined());
        EXPECT_FALSE(disabled.fillColor().isSet());
        EXPECT_EQ(disabled.frameStyle(), 0);
        EXPECT_FALSE(disabled.frameColor().isDefined());
        // The sum is zero only if both sets, 2 and 5, are absent.
        EXPECT_EQ(wallpaper->getStyleSets().count(2) + wallpaper->getStyleSets().count(5), 0u);
        EXPECT_EQ(factory->getRegistry("0")->getStyleSets().at(0)->getStyles().count("_3d"), 0u);
    });
}
