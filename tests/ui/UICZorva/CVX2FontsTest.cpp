// The display's fonts: the index table over the font files of the data root and the built-in
// fonts, one load per file and process, the Japanese tail behind three of the fonts, and a line
// in each index drawn headless with the shipped files.
#include "ui/UICUtil/ResourcesTesting.h"

#include <algorithm>
#include <memory>

#include "support/BuildPaths.h"
#include "support/GoldenImage.h"
#include "support/RecordingFileAccess.h"
#include "ui/UICZorva/CVX2Fonts.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/WidgetTesting.h"

using resources_testing::ResourceTest;
using UICZorva::CVX2Fonts;

namespace {

// Small font files made here go into a temporary data root, CVX2Fonts picks among them by index,
// and the tests compare the font pointers and glyph pages it returns. Constructing a CVX2Fonts
// also puts it behind the static IUIFFontProvider::getFont. Loaded fonts stay in slots that
// outlive a provider, so both fixtures reset the slots around each test. The golden test at the
// end runs the same lookup on the shipped files and compares the drawn page with a stored image.
constexpr std::uint16_t kHiragana = 0x3042;

// Appends the low byte first and drops everything above 16 bits, so a 32-bit value takes two
// calls.
void fontPut16(std::string& b, std::uint32_t v)
{
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}

// A font file of one page of 1-bit glyphs, two pixels wide and inked, for the codes.
std::string fontFileOf(std::uint16_t first, std::uint16_t last)
{
    std::string b{char(0x34), char(0x12)};
    b += std::string(144, '\0');
    b += char(1);
    b += char(3);
    b += char(1);
    b += char(4);
    // The last code is included: 32 to 126 gives 95 glyphs.
    const std::uint32_t glyphs = last - first + 1u;
    // Two pixels per glyph at one bit each, rounded up to whole bytes: 95 glyphs need 190 bits,
    // and (190 + 7) / 8 gives 24 bytes.
    const std::uint32_t bytesPerLine = (glyphs * 2 + 7) / 8;
    fontPut16(b, bytesPerLine);
    fontPut16(b, first);
    fontPut16(b, last);
    b += std::string(14, '\0');
    fontPut16(b, glyphs + 1);
    // One offset more than there are glyphs, so the last glyph has an end as well: for 95 glyphs
    // the offsets run 0, 2, 4 up to 190.
    for (std::uint32_t i = 0; i <= glyphs; ++i) fontPut16(b, i * 2);
    const std::uint32_t length = bytesPerLine * 4;
    // The length goes out as low half, then high half; 24 bytes per line times 4 is 96, written as
    // 96 and 0.
    fontPut16(b, length & 0xFFFF);
    fontPut16(b, length >> 16);
    b += std::string(length, '\xFF');
    return b;
}

class CVX2FontsTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        CVX2Fonts::resetSlots();
    }
    void TearDown() override
    {
        // The slots are emptied while the base fixture's data root and file factory are still in
        // place.
        CVX2Fonts::resetSlots();
        ResourceTest::TearDown();
    }
    void writeFixtureFonts(bool japanese)
    {
        // The four files have the same content, so the tests tell the fonts apart by pointer and
        // not by glyph.
        for (const char* name : {CVX2Fonts::kSmallFile, CVX2Fonts::kMediumFile, CVX2Fonts::kDefaultFile, CVX2Fonts::kBoldFile}) {
            testing_support::writeFile(root / name, fontFileOf(32, 126));
        }
        // This range holds kHiragana but not 'A', while the files above hold 'A' but not
        // kHiragana, so a found glyph shows which file it came from.
        if (japanese) testing_support::writeFile(root / CVX2Fonts::kJapaneseFile, fontFileOf(0x3041, 0x3096));
    }
};

}  // namespace

TEST_F(CVX2FontsTest, WithoutFilesEveryIndexButZeroGivesTheSixteenPixelFont)
{
    CVX2Fonts fonts;
    EXPECT_EQ(UIF::IUIFFontProvider::getFont(0), &PegFont13);
    for (int index : {-5, -1, 1, 2, 3, 4, 5, 6, 7, 8, 100}) EXPECT_EQ(UIF::IUIFFontProvider::getFont(index), &PegFont16) << index;
    const std::vector<std::string> traced = lines();
    // Eleven lookups end in the built-in font, yet the missing default file is reported once only.
    EXPECT_EQ(std::count(traced.begin(), traced.end(), "Failed to load fontfile: ui_font_default.bin"), 1);
    // The shipped data has no Japanese font: its absence is no error.
    EXPECT_EQ(std::count(traced.begin(), traced.end(), "Failed to load fontfile: ui_font_default_japanese.bin"), 0);
}

TEST_F(CVX2FontsTest, IndicesChooseTheFilesAndTheJapaneseTailFollowsSmallDefaultAndBold)
{
    writeFixtureFonts(true);
    CVX2Fonts fonts;
    const PegFont* small = fonts.getFontByIndex(1);
    const PegFont* medium = fonts.getFontByIndex(2);
    const PegFont* byDefault = fonts.getFontByIndex(3);
    const PegFont* bold = fonts.getFontByIndex(5);
    const PegFont* distinct[] = {small, medium, byDefault, bold};
    for (const PegFont* font : distinct) {
        ASSERT_NE(font, &PegFont16);
        // Each pointer occurs once in the list, so the four fonts are four different objects.
        EXPECT_EQ(std::count(std::begin(distinct), std::end(distinct), font), 1);
    }
    EXPECT_EQ(fonts.getFontByIndex(0), &PegFont13);
    EXPECT_EQ(fonts.getFontByIndex(4), byDefault);
    // Indices below 0 and above 7 fall back to the default font.
    EXPECT_EQ(fonts.getFontByIndex(-1), byDefault);
    EXPECT_EQ(fonts.getFontByIndex(8), byDefault);
    EXPECT_EQ(fonts.getFontByIndex(6), bold);
    EXPECT_EQ(fonts.getFontByIndex(7), bold);
    for (int index : {1, 4, 5}) {
        EXPECT_NE(PegFindGlyph(fonts.getFontByIndex(index), kHiragana).page, nullptr) << index;
        EXPECT_NE(PegFindGlyph(fonts.getFontByIndex(index), 'A').page, nullptr) << index;
    }
    EXPECT_EQ(PegFindGlyph(medium, kHiragana).page, nullptr);
    // The same page behind two fonts: the Japanese tail is shared, not loaded for each of them.
    EXPECT_EQ(PegFindGlyph(small, kHiragana).page, PegFindGlyph(bold, kHiragana).page);
}

TEST_F(CVX2FontsTest, EachFileIsOpenedOncePerProcessAlsoAcrossProviders)
{
    writeFixtureFonts(true);
    FSAI::IAbstractFactory::deleteInstance();
    // Put in place after the fixture files are written, so the record holds only the opens made by
    // the providers.
    FSAI::IAbstractFactory::setInstance(new testing_support::RecordingFileAccess(root));
    {
        CVX2Fonts fonts;
        for (int index = -1; index < 9; ++index) fonts.getFontByIndex(index);
    }
    CVX2Fonts again;
    for (int index = -1; index < 9; ++index) again.getFontByIndex(index);
    std::vector<std::string> opened;
    for (const auto& open : testing_support::RecordingFileAccess::installed().readerOpens) opened.push_back(open.path);
    // Twenty lookups over two providers come to five opens. The list starts with the small font
    // although the first index asked for, -1, gives the default one, so the order of the opens
    // does not follow the lookups.
    EXPECT_EQ(opened, (std::vector<std::string>{CVX2Fonts::kSmallFile, CVX2Fonts::kMediumFile, CVX2Fonts::kDefaultFile,
                                                CVX2Fonts::kBoldFile, CVX2Fonts::kJapaneseFile}));
    EXPECT_NE(PegFindGlyph(again.getFontByIndex(4), kHiragana).page, nullptr);
}

namespace {

class CVX2FontsGoldenTest : public widget_testing::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // Fonts left in the slots by an earlier test would otherwise be drawn in place of the
        // shipped ones.
        CVX2Fonts::resetSlots();
        FSAI::IAbstractFactory::deleteInstance();
        FSAI::IAbstractFactory::setInstance(new FSAWin32::CFileAccessFactory(QEL_SHIPPED_DATA_DIR));
    }
    void TearDown() override
    {
        FSAI::IAbstractFactory::deleteInstance();
        CVX2Fonts::resetSlots();
        WidgetTest::TearDown();
    }
};

}  // namespace

TEST_F(CVX2FontsGoldenTest, ALineInEachIndexDrawnWithTheShippedFiles)
{
    CVX2Fonts fonts;
    // The accented letters are single bytes written as hex escapes. The space after the last one
    // is needed, because a hex escape takes in every hex digit that follows it.
    static const char* const texts[] = {"0 built-in: Qel sews 0123456789", "1 small: Qel sews \xC0\xE9\xEF\xF5\xFC 0123456789",
                                        "2 medium: Qel sews \xC0\xE9\xEF\xF5\xFC 0123456789",
                                        "3 default: Qel sews \xC0\xE9\xEF\xF5\xFC 0123456789",
                                        "4 default: Qel sews \xC0\xE9\xEF\xF5\xFC 0123456789",
                                        "5 bold: Qel sews \xC0\xE9\xEF\xF5\xFC 0123456789",
                                        "6 bold: Qel sews \xC0\xE9\xEF\xF5\xFC 0123456789",
                                        "7 bold: Qel sews \xC0\xE9\xEF\xF5\xFC 0123456789"};
    auto* page = show(new UIF::CUIFPanel(0, 0, kWidth, kHeight, 0, 0));
    page->setAspect(widget_testing::aspect(0, 0xFFFFFF));
    for (int index = 0; index < 8; ++index) {
        auto* line = new UIF::CUIFPanel(0, index * 34, kWidth, 34, 0, 0);
        UIF::CUIFVisualAspect* look = widget_testing::aspect(0, index % 2 == 0 ? 0xF0F0F0 : 0xFFFFFF);
        look->labelText()->setText(new UIF::CUIFSimpleTextProvider(texts[index], false));
        look->labelText()->textColor().setRGBValue(0x000000);
        // Fetched through the static provider, the same way as in the first test, so the picture
        // also covers the mapping from index to font.
        look->labelText()->font() = UIF::IUIFFontProvider::getFont(index);
        look->labelText()->getAlignment().set(0, 8, 1, 0, false);
        line->setAspect(look);
        page->Add(line, false);
    }
    redraw();
    // Compares the whole page in one go, starting at the first row with kWidth as the row pitch,
    // so the golden image has to be made anew when a font, a text or a colour here changes.
    EXPECT_TRUE(testing_support::matchesGolden(screen->GetDrawingRow(0), kWidth, kHeight, kWidth,
                                               testing_support::goldenFile("ui/UICZorva", "display-fonts")));
}
