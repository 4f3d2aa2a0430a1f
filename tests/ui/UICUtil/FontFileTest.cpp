// Font files: the shipped files that the build renders, and damaged files of every kind.
#include "ui/UICUtil/ResourcesTesting.h"

#include "platform/peg/PegFont.h"
#include "support/BuildPaths.h"
#include "ui/UICUtil/FontFile.h"

using namespace resources_testing;

namespace {

using Bytes = std::string;

// Writes the low byte first: 0x1234 becomes 34 12. put32 builds on this and writes the low half
// first, so its four bytes are in the same order.
void put16(Bytes& b, std::uint32_t v)
{
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}

void put32(Bytes& b, std::uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// 146 bytes in all: the two magic bytes, which read as 0x1234 with the low byte first, and 144
// zeros. The cut positions in the tests count on this size.
Bytes header(char first = 0x34, char second = 0x12)
{
    return Bytes{first, second} + Bytes(144, '\0');
}

// A page of 1-bit glyphs, one byte per line and two pixels per character.
Bytes page(std::uint16_t firstChar, std::uint16_t lastChar, std::uint32_t dataLength, std::uint8_t height = 4)
{
    // The fixed part takes 26 bytes, with the number of table entries in its last two, at 24 and
    // 25. The offset table, the 4-byte data length and the data follow. Tests that cut or patch a
    // page rely on these positions.
    Bytes b;
    b += char(1);
    b += char(3);
    b += char(1);
    b += char(height);
    put16(b, 1);
    put16(b, firstChar);
    put16(b, lastChar);
    b += Bytes(14, '\0');
    // One entry more than there are characters, so that the last glyph has an end too. For 32 to
    // 40 that is 40 - 32 + 2 = 10 entries for nine glyphs, with the offsets 0, 2 and so on up to
    // 18.
    const std::uint32_t entries = lastChar - firstChar + 2u;
    put16(b, entries);
    for (std::uint32_t i = 0; i < entries; ++i) put16(b, i * 2);
    put32(b, dataLength);
    // At most 64 bytes are written whatever length is stated, so a page can claim far more data
    // than the file holds.
    b += Bytes(std::min<std::uint32_t>(dataLength, 64), '\xC0');
    return b;
}

class FontFileTest : public ResourceTest {
protected:
    // {first, last, data length} of each page of the chain loaded from the bytes.
    std::vector<std::array<std::uint32_t, 3>> load(const Bytes& bytes)
    {
        testing_support::writeFile(root / "f.bin", bytes);
        PegFont* chain = UICUtil::loadFontFile("f.bin");
        std::vector<std::array<std::uint32_t, 3>> pages;
        // The numbers are copied out before the chain is freed. A file that gives no chain yields
        // an empty list.
        for (const PegFont* p = chain; p; p = p->pNext) pages.push_back({p->wFirstChar, p->wLastChar, p->dDataLength});
        UICUtil::freeFontFile(chain);
        return pages;
    }
};

}  // namespace

TEST_F(FontFileTest, TheShippedFontsChainTwoPagesOfDrawableGlyphs)
{
    for (const char* name : {"ui_font_small.bin", "ui_font_medium.bin", "ui_font_default.bin", "ui_font_bold.bin"}) {
        std::filesystem::copy_file(std::filesystem::path(QEL_SHIPPED_DATA_DIR) / name, root / name);
        PegFont* font = UICUtil::loadFontFile(name);
        ASSERT_NE(font, nullptr) << name;
        ASSERT_NE(font->pNext, nullptr) << name;
        EXPECT_EQ(font->wFirstChar, 0);
        EXPECT_EQ(font->wLastChar, 255);
        EXPECT_EQ(font->pNext->wFirstChar, 256);
        EXPECT_EQ(font->pNext->pNext, nullptr);
        // The first two codes lie in the page up to 255. 0x141 is 321, so it is found only if the
        // lookup goes on to the second page.
        for (std::uint16_t code : {std::uint16_t('A'), std::uint16_t(0xE4), std::uint16_t(0x141)}) {
            const PegGlyph glyph = PegFindGlyph(font, code);
            ASSERT_GT(glyph.width, 0) << name << " " << code;
            int inked = 0;
            for (int y = 0; y < glyph.page->uHeight; ++y) {
                // Counts the pixels of more than half coverage. A glyph that was found but is
                // blank would fail the check below.
                for (int x = 0; x < glyph.width; ++x) inked += PegGlyphCoverage(glyph, x, y) > 128;
            }
            EXPECT_GT(inked, 3) << name << " " << code;
        }
        UICUtil::freeFontFile(font);
    }
    EXPECT_TRUE(lines().empty());
}

TEST_F(FontFileTest, DamagedFilesKeepTheirGoodPagesReadNoFurtherAndAreNamed)
{
    const std::string failed = "Failed to load fontfile: f.bin";
    const std::string magic = "Fontfile does not contain valid magic number";
    const std::string cut = "Fontfile f.bin ends inside a page: the glyphs it lacks stay blank";
    const Bytes two = header() + page(32, 40, 4) + page(256, 260, 4);
    using Pages = std::vector<std::array<std::uint32_t, 3>>;
    struct Case {
        const char* what;
        Bytes bytes;
        Pages pages;
        std::vector<std::string> lines;
    };
    // The two pages take 54 and 46 bytes, so the second starts at 200 of 246. Taking 24 off the
    // end leaves 22 of its 26 fixed bytes; the next case ends 3 bytes into its table. Both lose
    // the whole page. A cut in the data keeps the page with the bytes that are there: 1 of 4, or
    // 64 where the length claims almost 4 GB.
    const Case cases[] = {
        {"two pages", two, {{32, 40, 4}, {256, 260, 4}}, {}},
        {"a page of length 0 ends it", header() + page(32, 40, 4) + page(41, 50, 0) + page(51, 60, 4), {{32, 40, 4}}, {}},
        {"magic and header only", header(), {}, {failed}},
        {"cut inside the header", header().substr(0, 100), {}, {failed}},
        {"swapped magic", header(0x12, 0x34) + page(32, 40, 4), {}, {magic, failed}},
        {"empty", "", {}, {magic, failed}},
        {"cut inside a page part", two.substr(0, two.size() - 10 - 4 - 10), {{32, 40, 4}}, {cut}},
        {"cut inside an offset table", two.substr(0, 146 + page(32, 40, 4).size() + 26 + 3), {{32, 40, 4}}, {cut}},
        {"cut inside the glyph data", two.substr(0, two.size() - 3), {{32, 40, 4}, {256, 260, 1}}, {cut}},
        {"a length far beyond the file", header() + page(32, 40, 0xFFFFFFF0u), {{32, 40, 64}}, {cut}},
    };
    for (const Case& c : cases) {
        traces.clear();
        EXPECT_EQ(load(c.bytes), c.pages) << c.what;
        EXPECT_EQ(lines(), c.lines) << c.what;
    }
    traces.clear();
    // Unlike the empty file above, a missing one gives no line about the magic number.
    EXPECT_EQ(UICUtil::loadFontFile("missing.bin"), nullptr);
    EXPECT_EQ(lines(), std::vector<std::string>{"Failed to load fontfile: missing.bin"});
}

TEST_F(FontFileTest, GlyphsOfAPageWhoseFieldsDisagreeAreNotDrawn)
{
    // Offsets reach past the strike and the data is shorter than height x bytes per line.
    Bytes bad = header() + page(65, 66, 4, 200);
    testing_support::writeFile(root / "f.bin", bad);
    PegFont* font = UICUtil::loadFontFile("f.bin");
    ASSERT_NE(font, nullptr);
    // The file loads and the page is in the chain; it is the glyph lookup that refuses, with a
    // null page. At 200 lines of one byte the glyphs would need 200 bytes, and the page has 4.
    EXPECT_EQ(PegFindGlyph(font, 65).page, nullptr);
    UICUtil::freeFontFile(font);
    // A page without an offset table.
    Bytes bare = page(65, 70, 4);
    // Sets the entry count to zero and then takes out the table itself: 65 to 70 has 7 entries of
    // two bytes, starting at byte 26. The length and the data stay, so the page is well formed
    // except that it has no offsets.
    bare[24] = bare[25] = 0;
    bare.erase(26, 2 * 7);
    testing_support::writeFile(root / "f.bin", header() + bare);
    font = UICUtil::loadFontFile("f.bin");
    ASSERT_NE(font, nullptr);
    for (std::uint16_t code = 65; code <= 70; ++code) EXPECT_EQ(PegFindGlyph(font, code).page, nullptr) << code;
    UICUtil::freeFontFile(font);
}
