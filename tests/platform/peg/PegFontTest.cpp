// The two built-in fonts: cell heights, glyph widths, a known glyph's pixels, chained pages,
// and damaged records that draw nothing instead of reading past their data.
#include "platform/peg/PegTesting.h"

using namespace peg_testing;

namespace {

class PegFontTest : public KitTest {};

// Pixels of the glyph as rows of '#' (coverage of half or more) and '.'.
std::vector<std::string> picture(const PegFont* font, char c)
{
    const PegGlyph glyph = PegFindGlyph(font, static_cast<unsigned char>(c));
    std::vector<std::string> rows;
    for (int y = 0; y < font->uHeight; ++y) {
        std::string row;
        for (int x = 0; x < glyph.width; ++x) row += PegGlyphCoverage(glyph, x, y) >= 128 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST_F(PegFontTest, TheBuiltInFontsCoverAllCodesInTheirCellHeights)
{
    for (const PegFont* font : {&PegFont13, &PegFont16}) {
        EXPECT_EQ(font->wFirstChar, 0);
        EXPECT_EQ(font->wLastChar, 255);
        EXPECT_EQ(font->uAscent + font->uDescent, font->uHeight);
        EXPECT_EQ(PegThing::TextHeight("A", font), font->uHeight);
        EXPECT_EQ(PegFindGlyph(font, '\n').width, 0) << "control characters take no room";
        EXPECT_GT(PegFindGlyph(font, ' ').width, 0);
        EXPECT_GT(PegFindGlyph(font, 0x80).width, 0) << "the euro sign of Windows-1252";
        EXPECT_GT(PegFindGlyph(font, 0xE9).width, 0);
        EXPECT_LT(PegFindGlyph(font, 'i').width, PegFindGlyph(font, 'W').width);
        EXPECT_EQ(PegThing::TextWidth("AB", font), PegFindGlyph(font, 'A').width + PegFindGlyph(font, 'B').width);
        EXPECT_EQ(PegThing::TextWidth("ABCD", font, 2), PegThing::TextWidth("AB", font));
    }
    EXPECT_EQ(PegFont13.uHeight, 13);
    EXPECT_EQ(PegFont16.uHeight, 16);
}

TEST_F(PegFontTest, AnUpperCaseLHasAStemAndAFootOnTheBaseLine)
{
    const std::vector<std::string> rows = picture(&PegFont16, 'L');
    const int base = PegFont16.uAscent - 1;  // the last row above the base line
    int stemRows = 0;
    for (int y = 0; y <= base; ++y) stemRows += rows[y].find('#') != std::string::npos;
    EXPECT_GE(stemRows, 9) << "the stem";
    EXPECT_GE(std::count(rows[base].begin(), rows[base].end(), '#'), 5) << "the foot";
    for (int y = base + 1; y < PegFont16.uHeight; ++y) EXPECT_EQ(rows[y].find('#'), std::string::npos) << "nothing below";
}

TEST_F(PegFontTest, TextDrawsAsTheGoldenDump)
{
    const PegRect area(0, 0, 239, 39);
    presentation->Invalidate(area);
    presentation->BeginDraw();
    presentation->Rectangle(area, PegColor(WHITE, WHITE, CF_FILL), 0);
    presentation->DrawText(PegPoint{2, 2}, "Sewing 1234 \xC4\xD6\xDC \x80", PegColor(BLACK, WHITE, CF_NONE), &PegFont13);
    presentation->DrawText(PegPoint{2, 18}, "Stitch length", PegColor(BLUE, WHITE, CF_NONE), &PegFont16);
    presentation->EndDraw();
    EXPECT_TRUE(matchesGolden("text", area));
}

TEST_F(PegFontTest, ANumericCharacterReferenceDrawsAsItsCharacter)
{
    // Drawn at the top left of a white area; the pixels of the first glyph cell rows.
    const auto drawn = [&](const char* text) {
        const PegRect area(0, 0, 99, 19);
        presentation->Invalidate(area);
        presentation->BeginDraw();
        presentation->Rectangle(area, PegColor(WHITE, WHITE, CF_FILL), 0);
        presentation->DrawText(PegPoint{0, 0}, text, PegColor(BLACK, WHITE, CF_NONE), &PegFont16);
        presentation->EndDraw();
        std::vector<COLORVAL> p;
        for (int y = 0; y < 20; ++y) p.insert(p.end(), screen->GetDrawingRow(y), screen->GetDrawingRow(y) + 100);
        return p;
    };
    const std::pair<const char*, const char*> same[] = {
        {"a&#8364;b", "a\x80" "b"}, {"&#196;", "\xC4"}, {"&#0065;", "A"},
        // Not a reference of the set: drawn as written.
        {"&#4294967361;", "&#4294967361;"}, {"&#9999;", "&#9999;"}, {"&#;", "&#;"}, {"&#8364", "&#8364"},
    };
    for (const auto& [text, as] : same) {
        EXPECT_EQ(drawn(text), drawn(as)) << text;
        EXPECT_EQ(PegThing::TextWidth(text, &PegFont16), PegThing::TextWidth(as, &PegFont16)) << text;
    }
    EXPECT_EQ(PegThing::TextWidth("&#8364;", &PegFont16, 6), PegThing::TextWidth("&#8364", &PegFont16)) << "the count cuts the reference";
}

TEST_F(PegFontTest, ChainedPagesAndDamagedRecords)
{
    // A second page for the code 300: one glyph of 3 x 2 pixels, 1 bit per pixel.
    static const std::uint16_t offsets[2] = {0, 3};
    static const std::uint8_t data[2] = {0xE0, 0xA0};
    PegFont extra{1, 1, 1, 2, 1, 300, 300, offsets, nullptr, data, 2, 2};
    PegFont head = PegFont13;
    head.pNext = &extra;
    const PegGlyph glyph = PegFindGlyph(&head, 300);
    ASSERT_EQ(glyph.page, &extra);
    EXPECT_EQ(glyph.width, 3);
    EXPECT_EQ(picture(&extra, 0).size(), 2u);
    EXPECT_EQ(PegGlyphCoverage(glyph, 1, 1), 0);
    EXPECT_EQ(PegGlyphCoverage(glyph, 2, 1), 255);
    EXPECT_EQ(PegFindGlyph(&head, 301).page, nullptr);

    // Offsets past the strike, or a table shorter than the page: no glyph.
    static const std::uint16_t wide[2] = {0, 200};
    PegFont damaged{1, 1, 1, 2, 1, 300, 300, wide, nullptr, data, 2, 2};
    EXPECT_EQ(PegFindGlyph(&damaged, 300).page, nullptr);
    PegFont shortTable{1, 1, 1, 2, 1, 300, 301, offsets, nullptr, data, 2, 2};
    EXPECT_EQ(PegFindGlyph(&shortTable, 301).page, nullptr);
    PegFont shortData{1, 1, 1, 8, 1, 300, 300, offsets, nullptr, data, 2, 2};
    EXPECT_EQ(PegFindGlyph(&shortData, 300).page, nullptr);
    // A chain that runs in a circle ends.
    PegFont loop = extra;
    loop.pNext = &loop;
    EXPECT_EQ(PegFindGlyph(&loop, 5).page, nullptr);
}
