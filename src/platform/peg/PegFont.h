// Bitmap fonts of the kit. A font is a chain of pages, each covering a range of character codes;
// a page holds one strike of all its glyphs side by side, uHeight rows of wBytesPerLine bytes.
// Glyph c of a page starts at bit pOffsets[c - wFirstChar] of each row and ends where the next
// glyph starts, so the offset table has one entry more than the page has glyphs. The low four
// bits of uType give the bits per pixel (1, 2, 4 or 8; 0 counts as 1); a pixel's value is its
// coverage, from 0 (background) to all ones (text colour). Bits run from the most significant
// bit of each byte. wOffsetCount and dDataLength, when not 0, bound what drawing may read.
//
// Two fonts are built in, rendered from DejaVu Sans when the program is built: PegFont13 (a
// cell height of 13 pixels) and PegFont16 (16 pixels), both for the codes 0 to 255 (Latin-1,
// with the Windows-1252 characters at 128 to 159).
#pragma once

#include <cstdint>

constexpr std::uint8_t PFT_BITS_MASK = 0x0F;

struct PegFont {
    std::uint8_t uType = 1;
    std::uint8_t uAscent = 0;
    std::uint8_t uDescent = 0;
    std::uint8_t uHeight = 0;
    std::uint16_t wBytesPerLine = 0;
    std::uint16_t wFirstChar = 0;
    std::uint16_t wLastChar = 0;
    const std::uint16_t* pOffsets = nullptr;
    const PegFont* pNext = nullptr;
    const std::uint8_t* pData = nullptr;
    std::uint16_t wOffsetCount = 0;
    std::uint32_t dDataLength = 0;
};

extern const PegFont PegFont13;
extern const PegFont PegFont16;

// Where a glyph lies in its page.
struct PegGlyph {
    const PegFont* page = nullptr;
    std::uint32_t bitOffset = 0;
    std::int32_t width = 0;  // pixels
};

// The glyph of the code in the chain; an empty glyph (page null) for a code no page covers
// or a glyph whose entries do not fit the page.
PegGlyph PegFindGlyph(const PegFont* font, std::uint16_t code);
// The coverage (0 to 255) of pixel x of row y of the glyph.
std::uint8_t PegGlyphCoverage(const PegGlyph& glyph, int x, int y);
