// Word wrap and text placement: where lines break, smaller fonts for texts that do not fit,
// numbers rounded half away from zero, and descriptors that draw nothing.
#include <gtest/gtest.h>

#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFTextWrap.h"
#include "ui/UIF/CUIFValueModel.h"
#include "ui/UIF/WidgetTesting.h"

using namespace widget_testing;

namespace {

// Wraps with a font whose characters are all 6 pixels wide and 10 high, so limits can be worked
// out by counting characters. The two optional outputs may be null.
std::vector<std::string> wrapped(const char* text, std::int32_t limit, bool* made = nullptr, std::int32_t* height = nullptr)
{
    static MonoFont font(6, 10);
    std::vector<std::string> lines;
    // Width and height are passed as variables of this function, so the caller's limit is not
    // touched.
    std::int32_t width = limit;
    std::int32_t h = 0;
    const bool result = UIF::wrapText(text, &font.font, width, h, lines);
    if (made) *made = result;
    if (height) *height = h;
    return lines;
}

// Panels are drawn as black text on white, so a test can look for any pixel that is not white, or
// compare the areas of two panels instead of reading text.
class CUIFTextTest : public WidgetTest {
protected:
    // A panel that draws the value text of a value model, or the text of a provider.
    UIF::CUIFPanel* textPanel(int x, int y, int w, int h, const PegFont* font)
    {
        auto* p = new UIF::CUIFPanel(x, y, w, h, 0, 0);
        UIF::CUIFVisualAspect* a = aspect(0, 0xFFFFFF);
        a->valueText()->textColor().setRGBValue(0x000000);
        // The accessor returns the font slot itself, so this assignment sets the font of the
        // descriptor.
        a->valueText()->font() = font;
        a->valueText()->getAlignment().set(0, 0, 0, 0, true);
        p->setAspect(a);
        return p;
    }
    // Compares the area with one of the same size whose top-left corner is at bx, by, and stops at
    // the first difference.
    bool sameArea(const PegRect& a, int bx, int by)
    {
        for (int y = 0; y < a.Height(); ++y) {
            for (int x = 0; x < a.Width(); ++x) {
                if (pixel(a.wLeft + x, a.wTop + y) != pixel(bx + x, by + y)) return false;
            }
        }
        return true;
    }
    bool blank(const PegRect& a)
    {
        // The right and bottom edges belong to the rectangle, hence the inclusive loops.
        for (int y = a.wTop; y <= a.wBottom; ++y) {
            for (int x = a.wLeft; x <= a.wRight; ++x) {
                if (pixel(x, y) != PegRGB(255, 255, 255)) return false;
            }
        }
        return true;
    }
};

}  // namespace

TEST(WrapTextTest, BreaksAtSpacesHyphensSlashesNewlinesAndCharacterReferences)
{
    using Lines = std::vector<std::string>;
    // 6 pixels per character.
    struct Case {
        const char* text;
        std::int32_t limit;
        Lines lines;
    };
    // A limit of 36 holds six characters. In the last case "one two three" would need 13
    // characters against a limit of 10, while "three four" has exactly 10 and still fits.
    const Case cases[] = {
        {"alpha beta", 36, {"alpha", "beta"}},        // the space is dropped
        {"alpha-beta", 36, {"alpha", "-beta"}},       // '-' begins the next line
        {"alpha/beta", 36, {"alpha", "/beta"}},
        {"alpha\\beta", 36, {"alpha", "\\beta"}},
        {"a\nb\nc", 600, {"a", "b", "c"}},            // newlines always break
        {"extraordinary", 36, {"extraordinary"}},     // a word without a break stays whole
        {"extraordinary word", 36, {"extraordinary", "word"}},
        {"abcdefgh&#228;xyz", 36, {"abcdefgh", "&#228;xyz"}},  // breaks before a character reference
        {"one two three four", 60, {"one two", "three four"}},
    };
    for (const Case& c : cases) EXPECT_EQ(wrapped(c.text, c.limit), c.lines) << c.text;

    bool made = true;
    std::int32_t height = 0;
    // A fitting text gives false and an empty list, so a caller must then draw the text itself.
    // The height is still filled in with one line.
    EXPECT_TRUE(wrapped("fits", 100, &made, &height).empty());
    EXPECT_FALSE(made) << "a text that fits makes no lines";
    EXPECT_EQ(height, 10);
    // The limit of 600 is far from reached, so the newlines alone make the three lines of 10
    // pixels each.
    wrapped("a\nb\nc", 600, &made, &height);
    EXPECT_TRUE(made);
    EXPECT_EQ(height, 30);
}

// The formatted number is not read but compared as a picture: a panel with the model must look
// exactly like a panel with the expected text.
TEST_F(CUIFTextTest, NumbersAreRoundedHalfAwayFromZero)
{
    const struct {
        float value;
        const char* text;
    } cases[] = {{2.5f, "3"}, {-2.5f, "-3"}, {7.0f, "7"}, {2.4f, "2"}};
    for (const auto& c : cases) {
        MMU::CRcPtr<UIF::CUIFDefaultValueModel> model(new UIF::CUIFDefaultValueModel(c.value));
        // A new model has the bounds 0 and 1, so they are opened to take in all the values of the
        // table.
        model->setMin(-100);
        model->setMax(100);
        UIF::CUIFPanel* number = show(textPanel(0, 0, 60, 20, &PegFont16));
        number->setModel(model.get());
        // The reference panel has the same size and font and stands 30 pixels lower, so only the
        // text can make the two differ.
        UIF::CUIFPanel* text = show(textPanel(0, 30, 60, 20, &PegFont16));
        MMU::CRcPtr<UIF::CUIFSimpleTextProvider> provider(new UIF::CUIFSimpleTextProvider(c.text, false));
        text->getAspect(0)->valueText()->setText(provider.get());
        redraw();
        // Without this check two panels that draw nothing would count as equal.
        EXPECT_FALSE(blank(PegRect(0, 0, 59, 19))) << c.value;
        EXPECT_TRUE(sameArea(PegRect(0, 0, 59, 19), 0, 30)) << c.value << " is drawn as " << c.text;
        // Both panels are taken off the screen because the next round places its own at the same
        // positions.
        presentation->Remove(number, false);
        presentation->Remove(text, false);
    }
}

TEST_F(CUIFTextTest, TooWideTextTakesTheNextSmallerFontAndStopsAtTheSmallest)
{
    // The sequence of sizes consists of these two fonts, so the small one is both the next step
    // down and the last.
    TwoFontProvider fonts(&PegFont13, &PegFont16);
    const char* word = "Wonderful";
    const int wide = PegThing::TextWidth(word, &PegFont16);
    const int narrow = PegThing::TextWidth(word, &PegFont13);
    // The test rests on the word being narrower in the small font; otherwise no panel width could
    // tell the two apart.
    ASSERT_LT(narrow, wide);
    MMU::CRcPtr<UIF::CUIFSimpleTextProvider> provider(new UIF::CUIFSimpleTextProvider(word, false));
    // Too narrow for the large font, wide enough for the small one: drawn in the small one.
    UIF::CUIFPanel* shrunk = show(textPanel(0, 0, narrow + 2, 40, &PegFont16));
    shrunk->getAspect(0)->valueText()->setText(provider.get());
    // This panel uses the small font from the start and has the same size, so an equal picture
    // shows which font the first one ended with.
    UIF::CUIFPanel* small = show(textPanel(0, 50, narrow + 2, 40, &PegFont13));
    small->getAspect(0)->valueText()->setText(provider.get());
    // Too narrow for both: the smallest font is the last try and the word stays whole.
    UIF::CUIFPanel* tiny = show(textPanel(0, 100, narrow / 2, 40, &PegFont16));
    tiny->getAspect(0)->valueText()->setText(provider.get());
    // The reference has the small font as well and half the width the word needs, which fixes how
    // a word cut off by the panel should look.
    UIF::CUIFPanel* tinySmall = show(textPanel(0, 150, narrow / 2, 40, &PegFont13));
    tinySmall->getAspect(0)->valueText()->setText(provider.get());
    redraw();
    // The first comparison needs a picture that is not empty, or a missing text would pass it.
    EXPECT_FALSE(blank(PegRect(0, 0, narrow + 1, 39)));
    EXPECT_TRUE(sameArea(PegRect(0, 0, narrow + 1, 39), 0, 50));
    EXPECT_TRUE(sameArea(PegRect(0, 100, narrow / 2 - 1, 139), 0, 150));
}

TEST_F(CUIFTextTest, WrappedLinesFollowOneAnotherAtTheFontsHeight)
{
    // The text is much wider than the panel's 120 pixels, so it has to take several lines.
    MMU::CRcPtr<UIF::CUIFSimpleTextProvider> provider(
        new UIF::CUIFSimpleTextProvider("Thread the needle, then lower the presser foot", false));
    UIF::CUIFPanel* panel = show(textPanel(0, 0, 120, 80, &PegFont13));
    panel->getAspect(0)->valueText()->setText(provider.get());
    redraw();
    // The result is compared with a stored picture, which covers the breaks and the distance
    // between the lines together.
    EXPECT_TRUE(matchesGolden("wrapped-lines", PegRect(0, 0, 119, 79)));
}

TEST_F(CUIFTextTest, TextWithoutAShownColourOrWithoutAnyProviderDrawsNothing)
{
    MMU::CRcPtr<UIF::CUIFSimpleTextProvider> provider(new UIF::CUIFSimpleTextProvider("Text", false));
    UIF::CUIFPanel* noColour = show(textPanel(0, 0, 60, 20, &PegFont16));
    noColour->getAspect(0)->valueText()->setText(provider.get());
    // The colour has a value but is switched off, which must suppress the text just like a missing
    // colour.
    noColour->getAspect(0)->valueText()->textColor().setEnabled(false);
    // This panel has a colour and a font but neither a text provider nor a model, so drawing has
    // to cope with having no source.
    UIF::CUIFPanel* noText = show(textPanel(0, 30, 60, 20, &PegFont16));
    redraw();
    // One rectangle covers both panels, at y 0 to 19 and 30 to 49, and the gap between them.
    EXPECT_TRUE(blank(PegRect(0, 0, 59, 49)));
    // A new descriptor has no colour: it draws nothing even with a text.
    UIF::CUIFTextDescriptor fresh;
    EXPECT_FALSE(fresh.textColor().isSet());
    (void)noText;
}
