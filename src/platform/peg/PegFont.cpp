/*
 * Finds a character's glyph in a chain of font pages and reads its pixels as coverage.
 * PegFindGlyph checks the glyph's bit range against the page once, and PegGlyphCoverage relies on
 * that range for each pixel.
 */
#include "platform/peg/PegFont.h"

namespace {

int bitsPerPixel(const PegFont& page)
{
    const int bits = page.uType & PFT_BITS_MASK;
    return bits == 2 || bits == 4 || bits == 8 ? bits : 1;
}

}  // namespace

PegGlyph PegFindGlyph(const PegFont* font, std::uint16_t code)
{
    // A chain is never longer than this; a loop in a damaged chain ends here.
    int pages = 0;
    for (const PegFont* page = font; page && pages < 256; page = page->pNext, ++pages) {
        if (code < page->wFirstChar || code > page->wLastChar) continue;
        const std::uint32_t index = code - page->wFirstChar;
        if (!page->pOffsets || !page->pData) return {};
        // The entry after the glyph's own is needed too, as it marks the end. The first page
        // covering the code decides: a bad entry there does not lead on to later pages.
        if (page->wOffsetCount != 0 && index + 1 >= page->wOffsetCount) return {};
        const std::uint32_t start = page->pOffsets[index];
        const std::uint32_t end = page->pOffsets[index + 1];
        const std::uint32_t lineBits = std::uint32_t(page->wBytesPerLine) * 8;
        if (end < start || end > lineBits) return {};
        if (page->dDataLength != 0 && std::uint64_t(page->wBytesPerLine) * page->uHeight > page->dDataLength) return {};
        // Offsets count bits: 40 to 68 at 4 bits per pixel is a width of 7.
        return {page, start, static_cast<std::int32_t>((end - start) / bitsPerPixel(*page))};
    }
    return {};
}

std::uint8_t PegGlyphCoverage(const PegGlyph& glyph, int x, int y)
{
    const PegFont* page = glyph.page;
    if (!page || x < 0 || x >= glyph.width || y < 0 || y >= page->uHeight) return 0;
    const int bits = bitsPerPixel(*page);
    const std::uint32_t bit = glyph.bitOffset + std::uint32_t(x) * bits;
    const std::uint8_t byte = page->pData[std::size_t(y) * page->wBytesPerLine + bit / 8];
    const int shift = 8 - bits - int(bit % 8);
    if (shift < 0) return 0;  // a pixel across two bytes: not a glyph of this format
    const unsigned max = (1u << bits) - 1;
    const unsigned value = (byte >> shift) & max;
    // Spreads the values over 0 to 255; at 2 bits they become 0, 85, 170 and 255.
    return static_cast<std::uint8_t>(value * 255 / max);
}
