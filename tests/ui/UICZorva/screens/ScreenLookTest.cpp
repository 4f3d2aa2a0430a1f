// Looks: the notation read and written back, families with a base and arguments, and the looks
// on pixels: a derived disabled state, a state that replaces its derived picture, the pressed
// state without an own look, colours with the cyan substitution and with alpha, placements.
#include "ui/UICZorva/screens/ScreenTesting.h"

#include "ui/UICZorva/screens/ScreenLook.h"
#include "ui/UIF/BitmapTesting.h"
#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFLoadableBitmapProvider.h"

using namespace screen_testing;

TEST(ScreenLookNotation, EveryFormReadsAndWritesBack)
{
    // Written as format() writes them: letter placements, texts in single quotes.
    const char* looks[] = {
        "s0: frame 4, fill (255,255,0), back AS0-2 at C0/C0, label '2' f5 (34,106,255) at L7/C0*; s2: frame 6, line (128,128,128), label '2' f4 (0,0,0) at C0/C0",
        "s0: frame 1, value f4 (0,0,0) at C0/C0",
        "s0: frame 1, fill (0,0,255) alpha 178, line (1,2,3) alpha 9",
        "s1: frame 5, fill -, line -, back -, content (model) at R2/B-3, label -, value -",
        "s6: frame 8, content STORE (255,0,0) at L-4/T82*, label f2 (10,20,30,40) at R9/C0",
    };
    for (const char* text : looks) {
        CLook look;
        std::string error;
        ASSERT_TRUE(parseLook(text, look, error)) << text << ": " << error;
        EXPECT_EQ(look.format(), text);
    }
    // The numeric placement h/ho/v/vo/r, "empty" and double quotes read as their short forms.
    CLook look;
    std::string error;
    ASSERT_TRUE(parseLook("s0: empty; s2: frame 2, label \"a b\" f1 (0,0,0) at 0/7/2/-1/1", look, error)) << error;
    EXPECT_EQ(look.format(), "s0: frame 1; s2: frame 2, label 'a b' f1 (0,0,0) at L7/B-1*");
}

TEST(ScreenLookNotation, BadLooksSayWhy)
{
    struct Case {
        const char* text;
        const char* why;
    };
    const Case cases[] = {
        {"", "without aspects"},
        {"s7: frame 1", "s0: to s6:"},
        {"s0 frame 1", "':' expected"},
        {"s0: frame 9", "style 0 to 8"},
        {"s0: fill (256,0,0)", "colour"},
        {"s0: label 'x' (0,0,0) at C0/C0", "font index"},
        {"s0: back OK C0/C0", "'at'"},
        {"s0: back OK at X0/C0", "placement"},
        {"s0: back OK at 1/0/3/0/0", "alignments"},
        {"s0: shadow 3", "unknown part"},
        {"s0: frame 1 s2: frame 2", "';' expected"},
    };
    for (const Case& c : cases) {
        CLook look;
        std::string error;
        EXPECT_FALSE(parseLook(c.text, look, error)) << c.text;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.text << ": " << error;
    }
}

namespace {

constexpr LookDef kFamilyLooks[] = {
    {"menuTile", "s0: frame 4, fill (255,255,0), back $2 at C0/C0, label '$1' f5 (34,106,255) at L7/T0*; s2: frame 6, label '$1' f4 (0,0,0) at C0/C0"},
    {"mainTile", "base menuTile; s0: label '$1' f5 (34,106,255) at L7/C0*; s4: frame 2"},
    {"loop", "base loop; s0: frame 1"},
};
constexpr Node kFamilyNodes[] = {{0, "root", "panel", 0, 0, 10, 10, "look=plain"}};
constexpr Segment kFamilySegments[] = {{kFamilyNodes}};
const Description kFamilyScreen{"family", kFamilySegments, kFamilyLooks};

}  // namespace

TEST(ScreenLookNotation, AFamilyMemberIsItsBaseWithItsDeviationsAndArguments)
{
    CLook look;
    std::string error;
    ASSERT_TRUE(resolveLook(kFamilyScreen, "mainTile(2, AS0-2)", look, error)) << error;
    EXPECT_EQ(look.format(),
              "s0: frame 4, fill (255,255,0), back AS0-2 at C0/C0, label '2' f5 (34,106,255) at L7/C0*; s2: frame 6, label '2' f4 (0,0,0) at C0/C0; "
              "s4: frame 2");
    EXPECT_FALSE(resolveLook(kFamilyScreen, "mainTile(2)", look, error));
    EXPECT_NE(error.find("$2"), std::string::npos) << error;
    EXPECT_FALSE(resolveLook(kFamilyScreen, "loop", look, error));
    EXPECT_NE(error.find("circle"), std::string::npos) << error;
    EXPECT_TRUE(resolveLook(kFamilyScreen, "plain", look, error)) << "the common looks";
}

namespace {

// Widgets on pixels, with pictures of plain colours from the fake factory.
class ScreenLookTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        UIF::IUIFBitmapStreamFactory::setInstance(&factory);
        UIF::CUIFLoadableBitmapProvider::freeAll();
        factory.pictures["OK"] = {"png", uif_testing::plainPng(10, 10, PegRGB(200, 40, 40))};
        factory.pictures["ESC"] = {"png", uif_testing::plainPng(10, 10, PegRGB(40, 40, 200))};
        factory.pictures["ON"] = {"png", uif_testing::plainPng(6, 6, PegRGB(40, 200, 40))};
    }
    void TearDown() override
    {
        ScreenTest::TearDown();
        UIF::CUIFLoadableBitmapProvider::freeAll();
        UIF::IUIFBitmapStreamFactory::setInstance(nullptr);
    }
    // The grey of a greyed pixel of colour (r, g, b).
    static COLORVAL greyOf(int r, int g, int b)
    {
        const int level = std::min(255, 140 + (r + g + b) / 3 * 100 / 255);
        return PegRGB(level, level, level);
    }

    uif_testing::FakeFactory factory;
};

constexpr LookDef kPixelLooks[] = {
    {"white", "s0: frame 1, fill (255,255,255)"},
    {"onlyNormal", "s0: frame 4, fill (255,255,0), back OK at C0/C0"},
    {"ownDisabled", "s0: frame 4, fill (255,255,0), back OK at C0/C0; s1: frame 5, back ESC at C0/C0"},
    {"noPressed", "s0: frame 1, fill (0,200,0); s2: frame 1, fill (200,0,200)"},
    {"cyan", "s0: frame 1, fill (0,255,255)"},
    {"veil", "s0: frame 1, fill (0,0,255) alpha 178"},
    {"centre", "s0: frame 1, back OK at C0/C0*, content ON at C0/C0"},
    {"left", "s0: frame 1, back OK at L10/C0*, content ON at C0/C0"},
    {"right", "s0: frame 1, back OK at R9/C0"},
    {"low", "s0: frame 1, back OK at C0/T82"},
};
constexpr Node kPixelNodes[] = {
    {0, "root", "panel", 0, 0, 480, 272, "look=white"},
    {1, "derived", "button", 10, 10, 60, 40, "look=onlyNormal model=flags(0)"},
    {1, "replaced", "button", 80, 10, 60, 40, "look=ownDisabled model=flags(0)"},
    {1, "pressed", "button", 150, 10, 60, 40, "look=noPressed"},
    {1, "cyan", "panel", 220, 10, 20, 20, "look=cyan"},
    {1, "veil", "panel", 250, 10, 20, 20, "look=veil"},
    {1, "centre", "panel", 10, 60, 60, 40, "look=centre"},
    {1, "left", "panel", 80, 60, 60, 40, "look=left"},
    {1, "right", "panel", 150, 60, 60, 40, "look=right"},
    {1, "low", "panel", 220, 60, 40, 100, "look=low"},
};
constexpr Segment kPixelSegments[] = {{kPixelNodes}};
const Description kPixelScreen{"pixels", kPixelSegments, kPixelLooks, {}, &testVocabulary()};

}  // namespace

TEST_F(ScreenLookTest, ADisabledWidgetWithOnlyItsNormalLookDrawsTheDerivedOne)
{
    CScreenContent& content = showScreen(kPixelScreen);
    // No fill inside the frame: the white backdrop shows; the raised frame is flat dark grey.
    EXPECT_EQ(pixel(12, 20), PegRGB(255, 255, 255)) << "no fill";
    EXPECT_EQ(pixel(20, 10), PegRGB(98, 98, 98)) << "frame 4 drawn as 5";
    EXPECT_EQ(pixel(40, 30), greyOf(200, 40, 40)) << "the picture greyed";
    const UIF::CUIFVisualAspect* derived = content.find("derived")->findAspect(1);
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->frameStyle(), 5);
    EXPECT_EQ(derived->getBackBitmap()->getDrawMode(), 2);
    // A state 1 of its own starts as the derived copy; its picture is drawn in its own colours.
    EXPECT_EQ(pixel(110, 30), PegRGB(40, 40, 200));
    EXPECT_EQ(pixel(82, 20), PegRGB(255, 255, 255)) << "its fill was dropped when derived";
}

TEST_F(ScreenLookTest, APressedButtonWithoutAPressedLookShowsItsSelectedLook)
{
    CScreenContent& content = showScreen(kPixelScreen);
    EXPECT_EQ(pixel(180, 30), PegRGB(0, 200, 0));
    widget<UIF::CUIFClickable>(content, "pressed")->press();
    settle();
    redraw();
    // State 2 with its fill, drawn with the pressed fill of a held button.
    EXPECT_EQ(content.find("pressed")->getStateIndex(), UIF::CUIFWidget::kSelected);
    EXPECT_EQ(pixel(180, 30), PegRGB(34, 153, 255));
}

TEST_F(ScreenLookTest, ColoursAndPlacementsOnPixels)
{
    showScreen(kPixelScreen);
    EXPECT_EQ(pixel(230, 20), PegRGB(160, 240, 245)) << "cyan is stored as (160, 240, 245)";
    // Alpha 178 over white: 77/255 of blue, 178/255 of white.
    const COLORVAL veil = pixel(260, 20);
    EXPECT_NEAR(int((veil >> 16) & 0xFF), 178, 1);
    EXPECT_NEAR(int((veil >> 8) & 0xFF), 178, 1);
    EXPECT_EQ(int(veil & 0xFF), 255);
    // C0/C0* centres the 10 x 10 picture (25, 15 in the panel); the 6 x 6 one centres beside
    // it in what is left to the right of and below it.
    EXPECT_EQ(pixel(10 + 25, 60 + 15), PegRGB(200, 40, 40));
    EXPECT_EQ(pixel(10 + 24, 60 + 15), PegRGB(255, 255, 255));
    EXPECT_EQ(pixel(10 + 35 + 9, 60 + 25 + 5), PegRGB(40, 200, 40));
    // L10/C0*: 10 in from the left; the rest begins at its right edge (x 20), 40 wide.
    EXPECT_EQ(pixel(80 + 10, 60 + 15), PegRGB(200, 40, 40));
    EXPECT_EQ(pixel(80 + 9, 60 + 15), PegRGB(255, 255, 255));
    EXPECT_EQ(pixel(80 + 20 + 17, 60 + 17), PegRGB(40, 200, 40));
    // R9/C0: its right edge 9 in from the right (x 60 - 10 - 9 = 41).
    EXPECT_EQ(pixel(150 + 41, 60 + 15), PegRGB(200, 40, 40));
    EXPECT_EQ(pixel(150 + 51, 60 + 15), PegRGB(255, 255, 255));
    EXPECT_EQ(pixel(150 + 50, 60 + 15), PegRGB(200, 40, 40));
    // C0/T82: 82 down from the top, centred across.
    EXPECT_EQ(pixel(220 + 15, 60 + 82), PegRGB(200, 40, 40));
    EXPECT_EQ(pixel(220 + 15, 60 + 81), PegRGB(255, 255, 255));
}
