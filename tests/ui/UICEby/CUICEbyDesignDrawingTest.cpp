// The combined design drawn through a view: thread colours, the three cached pictures, needle
// points at zoom 1, punch and stone layers against golden dumps; previews encoded as the
// thumbnail parameter; and the artistic view with its SVG export on the stepped tick.
#include "SnapshotTesting.h"

#include <array>
#include <set>

#include "platform/peg/L32Screen.h"
#include "platform/peg/PegBmpConvert.h"
#include "platform/peg/PegThing.h"
#include "support/GoldenImage.h"
#include "ui/UICEby/CUICEbyCombinedDesignModels.h"
#include "ui/UICEby/CUICEbyViewMapping.h"

using namespace combined_testing;
using testing_support::MemoryStopLayer;
using UICEby::CUICEbyViewMapping;

namespace {

// The screen, the panel and the golden pictures are all 120 pixels square. At one pixel per four
// units that shows 480 units, so a 0..400 design covers pixels 10..110 and keeps a margin.
constexpr int kPanelSide = 120;
// The background must differ from the 200 grey of unselected designs and from the thread colours
// used here, because the tests tell what was drawn by colour alone.
constexpr COLORVAL kPanelGrey = PegRGB(230, 230, 230);

COLORVAL rgbOf(const UIF::CUIFColor& colour)
{
    std::uint8_t r = 0, g = 0, b = 0;
    colour.getRGB(r, g, b);
    return PegRGB(r, g, b);
}

// Draws into an in-memory screen and judges the result by its pixels: a test adds designs with
// layerOf(), paints inside paint(), then asks coloursDrawn() or matches(). Previews bypass the
// screen and are unpacked by decoded().
class CUICEbyDesignDrawingTest : public CombinedDesignFilesTest {
protected:
    void SetUp() override
    {
        CombinedDesignFilesTest::SetUp();
        // The screen pointer is static and so shared by all Peg things. It has to be set before
        // the first paint, and TearDown clears it because the screen is a member that goes away
        // with the fixture.
        PegThing::SetScreenPtr(&screen);
    }
    void TearDown() override
    {
        PegThing::SetScreenPtr(nullptr);
        CombinedDesignFilesTest::TearDown();
    }
    // A design with one stop layer of that thread colour and description: a zigzag in 0..400,
    // raised by dy.
    MemoryStopLayer& layerOf(std::uint8_t r, std::uint8_t g, std::uint8_t b, const std::string& description = "", float dy = 0)
    {
        // Carries the layer's address out of the lambda. Each call adds a new design, so the
        // second call makes the design that selectDesign(1) picks.
        MemoryStopLayer* made = nullptr;
        on([&] {
            MemoryStopLayer& layer = engine->designs.add().addLayer();
            layer.thread.red = r;
            layer.thread.green = g;
            layer.thread.blue = b;
            layer.thread.description = description;
            layer.add(0, dy).add(400, 100 + dy).add(0, 200 + dy).add(400, 300 + dy).add(0, 400 + dy);
            made = &layer;
        });
        return *made;
    }
    // The square panel showing design units 0..400 (zoom 0.25) unless a zoom is given.
    CUICEbyViewMapping view(std::int32_t screenSpan = 1, std::int32_t modelSpan = 4, std::int32_t shift = 0) const
    {
        // The two spans form the scale: 1 to 4 puts unit 400 at pixel 60 + (400 - 200) / 4 = 110,
        // while 1 to 1 shows units 140..260. The shift moves only the X centre, which gives an
        // unequal mapping at the same zoom.
        CUICEbyViewMapping mapping;
        mapping.setScreenSpanX(screenSpan);
        mapping.setScreenSpanY(screenSpan);
        mapping.setModelSpanX(modelSpan);
        mapping.setModelSpanY(modelSpan);
        mapping.setModelCenterX(200 + shift);
        mapping.setModelCenterY(200);
        mapping.setScreenCenterX(kPanelSide / 2);
        mapping.setScreenCenterY(kPanelSide / 2);
        return mapping;
    }
    template <class Draw>
    void paint(Draw draw)
    {
        on([&] {
            // Drawing happens between BeginDraw and EndDraw. The fill comes first and wipes the
            // previous picture, so a colour found afterwards was put there by this draw call.
            screen.BeginDraw(&panel);
            panel.Rectangle(panel.mReal, PegColor(kPanelGrey, kPanelGrey, CF_FILL), 1);
            draw();
            screen.EndDraw();
        });
    }
    std::set<COLORVAL> coloursDrawn() const
    {
        std::set<COLORVAL> all;
        // The mask drops the bits that are not colour, so pixels compare equal to PegRGB values.
        // The result is a set, hence count() gives 0 or 1 and says nothing about how many pixels
        // have the colour.
        for (int y = 0; y < kPanelSide; ++y)
            for (int x = 0; x < kPanelSide; ++x) all.insert(screen.GetDrawingRow(y)[x] & PegRGBMask);
        return all;
    }
    ::testing::AssertionResult matches(const std::string& name) const
    {
        return testing_support::matchesGolden(screen.GetDrawingRow(0), kPanelSide, kPanelSide, kPanelSide, testing_support::goldenFile("ui/UICEby", name));
    }
    // The picture of a preview parameter, decoded by the kit's BMP converter (null when it fails).
    PegBitmap* decoded(const MMU::CRcPtr<PARI::CParameter>& preview)
    {
        // Every unexpected shape of the parameter ends in null, so a test needs one ASSERT_NE
        // before it touches the picture.
        if (preview.isNull()) return nullptr;
        const PARI::CVariant* value = preview->getValue(PARI::CParameter::Temp, true);
        if (value == nullptr || !value->isByteArray()) return nullptr;
        const BTI::CByteArray& bytes = value->getByteArray();
        // Built with an explicit size because picture data contains zero bytes, which would end a
        // plain C string early.
        const std::string text(reinterpret_cast<const char*>(bytes.getConstData()), bytes.getSize());
        // Three letters in front of the data name the format. They are checked here and cut off
        // below, so that the converter receives the bare BMP.
        if (text.substr(0, 3) != "bmp") return nullptr;
        // Kept in a member so that it outlives this call. The next decode replaces it, so a test
        // must finish with one picture before it decodes another.
        converter = std::make_unique<PegBmpConvert>();
        return testing_support::decodeWith(std::vector<std::uint8_t>(text.begin() + 3, text.end()), *converter);
    }

    // The rectangles include their right and bottom edges, hence the - 1: 0..119 is 120 pixels.
    L32Screen screen{PegRect(0, 0, kPanelSide - 1, kPanelSide - 1)};
    PegThing panel{PegRect(0, 0, kPanelSide - 1, kPanelSide - 1)};
    std::unique_ptr<PegBmpConvert> converter;
};

}  // namespace

TEST_F(CUICEbyDesignDrawingTest, APreviewIsADecodableBmpOfWhiteWithTheLayerColourInside)
{
    layerOf(100, 50, 20);
    MMU::CRcPtr<PARI::CParameter> preview;
    // A width of 0 makes the given height of 50 drop out too: the picture expected below is 110 x
    // 110.
    on([&] { preview = combined->renderDesignBitmap(0, 50, nullptr, true); });
    ASSERT_FALSE(preview.isNull());
    EXPECT_EQ(preview->getId(), 44);
    PegBitmap* picture = decoded(preview);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->wWidth, 110);
    ASSERT_EQ(picture->wHeight, 110);
    const COLORVAL* pixels = picture->Pixels32();
    // The first and last pixels are opposite corners; both white means that the design stays clear
    // of them.
    EXPECT_EQ(pixels[0] & PegRGBMask, PegRGB(255, 255, 255));
    EXPECT_EQ(pixels[110 * 110 - 1] & PegRGBMask, PegRGB(255, 255, 255));
    bool layerColour = false;
    // One pixel of the exact thread colour is enough, as the position of the stitches is not at
    // issue here.
    for (int i = 0; i < 110 * 110; ++i) layerColour = layerColour || (pixels[i] & PegRGBMask) == PegRGB(100, 50, 20);
    EXPECT_TRUE(layerColour);
}

TEST_F(CUICEbyDesignDrawingTest, AnEmptyDesignIsWhiteAndOnlyPicturesThatFitTheByteArrayAreMade)
{
    MMU::CRcPtr<PARI::CParameter> empty;
    MMU::CRcPtr<PARI::CParameter> delete120;
    MMU::CRcPtr<PARI::CParameter> tooLarge;
    MMU::CRcPtr<PARI::CParameter> raw;
    on([&] {
        empty = combined->renderDesignBitmap(110, 110, nullptr, true);
        delete120 = combined->renderDesignBitmap(120, 120, nullptr, true);
        // This one is over the limit: 160 * 160 * 3 = 76800 bytes of pixels, 54 of BMP headers and
        // 3 letters of format make the 76857 in the message. At 120 x 120 the same sum is 43257,
        // which fits.
        tooLarge = combined->renderDesignBitmap(160, 160, nullptr, true);
        raw = combined->renderDesignBitmap(40, 30, nullptr, false);
    });
    PegBitmap* picture = decoded(empty);
    ASSERT_NE(picture, nullptr);
    // Checked before delete120 is decoded, since that replaces the converter.
    for (int i = 0; i < 110 * 110; ++i) ASSERT_EQ(picture->Pixels32()[i] & PegRGBMask, PegRGB(255, 255, 255)) << i;
    ASSERT_NE(decoded(delete120), nullptr);
    EXPECT_EQ(converter->GetBitmapPointer(0)->wWidth, 120);
    EXPECT_TRUE(tooLarge.isNull());
    const std::vector<std::string> texts = lines.texts("UICEby");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "CUICEbyCombinedDesign: a preview of 160 x 160 needs 76857 bytes, more than a thumbnail holds"),
              texts.end());
    ASSERT_FALSE(raw.isNull());
    const BTI::CByteArray& bytes = raw->getValue(PARI::CParameter::Temp, true)->getByteArray();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.getConstData()), 3), "peg");
    // The unencoded form takes four bytes a pixel, so 40 x 30 gives 13 + 4800 = 4813 bytes, the
    // three letters included.
    EXPECT_EQ(bytes.getSize(), 13 + 40 * 30 * 4);
}

// (thread colour, colour drawn): dark threads as they are, near-white ones 50 lightness darker.
TEST_F(CUICEbyDesignDrawingTest, ThreadColoursAreDrawnAsTheyAreOrDarkenedWhenNearlyWhite)
{
    // The expected colour is worked out with the colour class itself, so the test does not depend
    // on how lightness is rounded.
    UIF::CUIFColor darkened(250, 250, 250);
    darkened.adjustLightness(-50);
    const std::vector<std::pair<std::array<std::uint8_t, 3>, COLORVAL>> cases = {
        {{100, 50, 20}, PegRGB(100, 50, 20)},
        {{220, 220, 230}, PegRGB(220, 220, 230)},
        {{250, 250, 250}, rgbOf(darkened)},
    };
    for (const auto& [thread, drawn] : cases) {
        SCOPED_TRACE(int(thread[0]));
        // Without this the layers of earlier cases would be drawn as well and their colours would
        // mix into the set.
        on([&] { engine->designs.designs.clear(); });
        layerOf(thread[0], thread[1], thread[2]);
        paint([&] { combined->draw(&panel, view(), false, false); });
        EXPECT_EQ(coloursDrawn().count(drawn), 1U);
        // Only a darkened thread gets this second check: its own colour must be gone, not merely
        // joined by the darker one.
        if (drawn != PegRGB(thread[0], thread[1], thread[2])) {
            EXPECT_EQ(coloursDrawn().count(PegRGB(thread[0], thread[1], thread[2])), 0U);
        }
    }
}

TEST_F(CUICEbyDesignDrawingTest, WithADesignSelectedTheOthersAreGreyAndAllGreyMakesEveryLayerGrey)
{
    layerOf(100, 50, 20);
    // Lowered by 50 units so that the two zigzags do not cover each other and both colours can
    // show.
    layerOf(20, 60, 140, "", 50);
    on([&] { combined->selectDesign(1); });
    paint([&] { combined->draw(&panel, view(), false, false); });
    std::set<COLORVAL> drawn = coloursDrawn();
    EXPECT_EQ(drawn.count(PegRGB(200, 200, 200)), 1U);
    EXPECT_EQ(drawn.count(PegRGB(20, 60, 140)), 1U);
    EXPECT_EQ(drawn.count(PegRGB(100, 50, 20)), 0U);
    paint([&] { combined->draw(&panel, view(), false, true); });
    drawn = coloursDrawn();
    // Comparing the whole set also rules out blended shades at the edges of lines, and shows that
    // the selected design loses its colour too.
    EXPECT_EQ(drawn, (std::set<COLORVAL>{kPanelGrey, PegRGB(200, 200, 200)}));
}

TEST_F(CUICEbyDesignDrawingTest, AFourthViewPushesTheOldestCachedPictureOutAndAKnownViewIsCopied)
{
    layerOf(100, 50, 20);
    paint([&] {
        // Four different views go through three places: shift 0 is dropped, which leaves 10 at the
        // front and 30 at the back.
        for (std::int32_t shift : {0, 10, 20, 30}) combined->draw(&panel, view(1, 4, shift), true, false);
    });
    on([&] {
        auto& cached = combined->getCachedDrawings();
        // An ASSERT inside the lambda leaves only the lambda, which is enough to keep front() and
        // back() from being called on an empty list.
        ASSERT_EQ(cached.size(), 3U);
        EXPECT_TRUE(cached.front()->getMapping() == view(1, 4, 10));
        EXPECT_TRUE(cached.back()->getMapping() == view(1, 4, 30));
    });
    // Shift 20 is still held, so drawing it must neither add nor drop a picture.
    paint([&] { combined->draw(&panel, view(1, 4, 20), true, false); });
    EXPECT_EQ(coloursDrawn().count(PegRGB(100, 50, 20)), 1U);
    on([&] { EXPECT_EQ(combined->getCachedDrawings().size(), 3U); });
}

TEST_F(CUICEbyDesignDrawingTest, AtZoomOneTheCacheIsBypassedAndStitchesGetNeedlePoints)
{
    on([&] {
        MemoryStopLayer& layer = engine->designs.add().addLayer();
        layer.thread.red = 100;
        layer.thread.green = 50;
        layer.thread.blue = 20;
        // The points stay within 160..240 because at one unit per pixel the panel shows only
        // 140..260.
        layer.add(160, 160).add(240, 180).add(160, 200).add(240, 220, 0, false).add(170, 240);
    });
    // Caching is asked for here, so the empty list below is due to the zoom and not to the
    // argument.
    paint([&] { combined->draw(&panel, view(1, 1, 0), true, false); });
    on([&] { EXPECT_TRUE(combined->getCachedDrawings().empty()); });
    EXPECT_TRUE(matches("design-needle-points"));
}

TEST_F(CUICEbyDesignDrawingTest, APunchLayerShowsOnlyMarksAndAStoneLayerOnlyFilledCircles)
{
    layerOf(0, 0, 200, "<punch");
    paint([&] { combined->draw(&panel, view(), false, false); });
    EXPECT_TRUE(matches("design-punch-layer"));
    // The punch design has to go first, or it would appear in the stone picture and add its blue
    // to the colour set.
    on([&] { engine->designs.designs.clear(); });
    layerOf(0, 120, 0, "<stone SS16");
    paint([&] { combined->draw(&panel, view(), false, false); });
    EXPECT_TRUE(matches("design-stone-layer"));
    EXPECT_EQ(coloursDrawn(), (std::set<COLORVAL>{kPanelGrey, PegRGB(0, 120, 0)}));
}

TEST_F(CUICEbyDesignDrawingTest, SevenHundredMillisecondsAfterAChangeTheArtisticViewIsOnAndTheDesignExported)
{
    layerOf(100, 50, 20);
    on([&] { combined->notifyChanged(true, 0); });
    // The wait counts from the change: not over after 60 steps, over after 80 in all.
    step(60);
    ui.flush();
    EXPECT_FALSE(CUICEbyCombinedDesign::isArtisticView());
    step(20);
    ui.flush();
    EXPECT_TRUE(CUICEbyCombinedDesign::isArtisticView());
    // No hoop is attached yet, so the artistic view comes on but nothing is exported.
    EXPECT_FALSE(std::filesystem::exists(file("EBYDesign.svg")));
    attachHoop(13);
    on([&] { combined->notifyChanged(true, 0); });
    // A change switches the artistic view off at once; it returns only after a new full wait.
    EXPECT_FALSE(CUICEbyCombinedDesign::isArtisticView());
    step(80);
    ui.flush();
    EXPECT_TRUE(CUICEbyCombinedDesign::isArtisticView());
    EXPECT_EQ(bytesOf("EBYDesign.svg").substr(0, 25), "<svg coordinates=\"5\" outl");
    EXPECT_EQ(engine->designs.svgExports, 1);
    // The flag is read through the class and is not tied to this combination, so it is put back
    // for the tests that follow.
    on([&] { combined->setArtisticView(false); });
}

TEST_F(CUICEbyDesignDrawingTest, TheCombinationsDrawerFitsTheSelectedDesignIntoTheWidget)
{
    layerOf(100, 50, 20);
    // Placed 5000 units away: a fit to the whole combination would shrink the first design and
    // show this one in grey.
    layerOf(20, 60, 140, "", 5000);
    on([&] {
        combined->selectDesign(0);
        EXPECT_EQ(combined->getBitmapProvider(), static_cast<UIF::IUIFBitmapProvider*>(combined->getDrawer()));
        EXPECT_EQ(combined->getDrawer()->getBitmap(), nullptr);
    });
    paint([&] { combined->getDrawer()->drawEmpty(&panel); });
    const std::set<COLORVAL> drawn = coloursDrawn();
    EXPECT_EQ(drawn.count(PegRGB(100, 50, 20)), 1U);
    EXPECT_EQ(drawn.count(PegRGB(200, 200, 200)), 0U);
    // The zigzag reaches both sides of the panel.
    int left = 0;
    int right = 0;
    for (int y = 0; y < kPanelSide; ++y) {
        left += (screen.GetDrawingRow(y)[0] & PegRGBMask) == PegRGB(100, 50, 20);
        // Looks at column 118, one short of the last. Each comparison adds 0 or 1, so the sums
        // count rows.
        right += (screen.GetDrawingRow(y)[kPanelSide - 2] & PegRGBMask) == PegRGB(100, 50, 20);
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

TEST_F(CUICEbyDesignDrawingTest, APreviewOfADesignFileIsWhiteWhenTheLoadFailsAndEmptyWithoutAnEngine)
{
    MMU::CRcPtr<PARI::CParameter> preview;
    // Nothing was prepared for loading, so the load fails; the sizes of 0 give the 110 x 110
    // default.
    on([&] { preview = CUICEbyCombinedDesign::createDesignPreview(reader, {}, 0, 0, true); });
    PegBitmap* picture = decoded(preview);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->wWidth, 110);
    for (int i = 0; i < 110 * 110; ++i) ASSERT_EQ(picture->Pixels32()[i] & PegRGBMask, PegRGB(255, 255, 255)) << i;
    const std::vector<int> calls = engine->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), int{testing_support::FakeDesignEngine::kCreateDesign}), 1);
    UEPI::IUepMGR::deleteInstance();
    on([&] { EXPECT_TRUE(CUICEbyCombinedDesign::createDesignPreview(reader, {}, 0, 0, true).isNull()); });
    // The old engine pointer must not be used after deleteInstance(), so the fixture and the
    // singleton both get a new engine before the test ends.
    engine = new testing_support::InMemoryDesignEngine;
    UEPI::IUepMGR::setInstance(engine);
}
