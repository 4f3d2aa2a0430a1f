// The named pictures: one provider per NAME whatever looks ask for it, decoded when a widget
// first draws it, the placeholder for a NAME no archive holds, the transparent colours (white,
// red for "MEMORYSTICK" and the log page's "STORE", the last set holding for all), the NAME
// tables, and the debug word, which no shipped file sets.
#include "ui/UICZorva/screens/ScreenTesting.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "support/BuildPaths.h"
#include "support/GoldenImage.h"
#include "ui/UICZorva/screens/ScreenBitmaps.h"
#include "ui/UICZorva/screens/ScreenCompiler.h"
#include "ui/UIF/BitmapTesting.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"

using namespace screen_testing;

namespace {

class ScreenBitmapsTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        UIF::IUIFBitmapStreamFactory::setInstance(&factory);
        UIF::CUIFLoadableBitmapProvider::freeAll();
        factory.pictures["OK"] = {"png", uif_testing::plainPng(8, 8, PegRGB(200, 40, 40))};
    }
    void TearDown() override
    {
        ScreenTest::TearDown();
        UIF::CUIFLoadableBitmapProvider::freeAll();
        UIF::IUIFBitmapStreamFactory::setInstance(nullptr);
    }
    uif_testing::FakeFactory factory;
};

constexpr Node kSharedNodes[] = {
    {0, "root", "panel", 0, 0, 480, 272, "look=plain"},
    {1, "a", "panel", 0, 0, 40, 40, "look=ok"},
    {1, "b", "panel", 50, 0, 40, 40, "look=ok"},
    {1, "c", "panel", 100, 0, 40, 40, "look=okContent"},
    {1, "missing", "panel", 150, 0, 60, 40, "look=missing"},
};
constexpr LookDef kSharedLooks[] = {
    {"ok", "s0: frame 1, back OK at L0/T0"},
    {"okContent", "s0: frame 1, content OK at L0/T0"},
    {"missing", "s0: frame 1, back XXX at L0/T0"},
};
constexpr Segment kSharedSegments[] = {{kSharedNodes}};
const Description kSharedScreen{"shared", kSharedSegments, kSharedLooks};

}  // namespace

TEST_F(ScreenBitmapsTest, LooksShareOneProviderPerNameDecodedAtTheFirstDraw)
{
    CBuiltScreen built = buildTree(kSharedScreen, nullptr);
    ASSERT_NE(built.root, nullptr);
    UIF::CUIFLoadableBitmapProvider* ok = UIF::CUIFLoadableBitmapProvider::getOrCreate("OK");
    EXPECT_EQ(built.find("a")->findAspect(0)->getBackBitmap()->getBitmap(), ok);
    EXPECT_EQ(built.find("c")->findAspect(0)->getContentBitmap()->getBitmap(), ok);
    EXPECT_EQ(factory.opened["OK"], 0) << "nothing is read while the looks are set";
    presentation->Add(built.root, false);
    redraw();
    EXPECT_EQ(factory.opened["OK"], 1) << "decoded once for the three widgets";
    EXPECT_EQ(pixel(3, 3), PegRGB(200, 40, 40));
    EXPECT_EQ(pixel(53, 3), PegRGB(200, 40, 40));
    EXPECT_EQ(pixel(103, 3), PegRGB(200, 40, 40));
    // A NAME that no archive holds draws the factory's placeholder, a green 40 x 30.
    EXPECT_EQ(factory.notFound, (std::vector<std::string>{"XXX"}));
    EXPECT_EQ(pixel(150 + 39, 29), PegRGB(0, 255, 0));
    presentation->Remove(built.root, false);
    delete built.root;
}

TEST_F(ScreenBitmapsTest, GettersKeepTheTransparentColourOnTheSharedProvider)
{
    EXPECT_EQ(getBitmap("ESC"), getBitmap("ESC"));
    EXPECT_EQ(getBitmap("HOURGLASS_SMALL"), UIF::CUIFLoadableBitmapProvider::getOrCreate("HOURGLASS_SMALL"));
    EXPECT_EQ(getBitmap("ESC")->getTransparentColor(), 0xFFFFFFu);
    EXPECT_TRUE(getBitmap("ESC")->isTransparent());
    EXPECT_EQ(getBitmap("MEMORYSTICK")->getTransparentColor(), 0xFF0000u) << "its one getter is red";
    // The badge asks for "STORE" white, the log page later for red: red holds for both.
    UIF::CUIFLoadableBitmapProvider* store = getBitmap("STORE");
    EXPECT_EQ(store->getTransparentColor(), 0xFFFFFFu);
    EXPECT_EQ(getBitmap("STORE", CTransparentColour{255, 0, 0}), store);
    EXPECT_EQ(store->getTransparentColor(), 0xFF0000u);
    // The one picture of the main windows that is drawn in all its colours.
    EXPECT_FALSE(getBitmap("ANIMATION_54")->isTransparent());
    EXPECT_TRUE(getBitmap("ANIMATION_100")->isTransparent());
}

TEST(ScreenBitmapNames, TheTablesHoldEveryNameOnce)
{
    EXPECT_EQ(serviceBitmaps().size(), 73u);
    EXPECT_EQ(setupBitmaps().size(), 210u);
    EXPECT_EQ(stitchRegulatorBitmaps().size(), 140u);
    EXPECT_EQ(mainWindowBitmaps().size(), 72u);
    EXPECT_EQ(messageBoxBitmaps().size(), 63u);
    for (const CBitmapName& entry : messageBoxBitmaps()) {
        EXPECT_EQ(entry.transparent.red + entry.transparent.green + entry.transparent.blue, 3 * 255) << entry.name;
    }
    EXPECT_TRUE(isBitmapName("ICON_16_001_01NORMAL"));
    EXPECT_FALSE(isBitmapName("icon_16_001_01normal")) << "byte for byte";
    EXPECT_EQ(bitmapNameCount(), 447u) << "distinct NAMEs";
}

TEST(ScreenDebugWord, NoShippedFileSetsIt)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(QEL_SOURCE_DIR) / "data")) {
        if (!entry.is_regular_file()) continue;
        const std::vector<std::uint8_t> bytes = testing_support::readBytes(entry.path());
        const std::string text(bytes.begin(), bytes.end());
        EXPECT_EQ(text.find("DEBUG"), std::string::npos) << entry.path();
    }
}
