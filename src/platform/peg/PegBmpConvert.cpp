/*
 * Reads the whole stream into memory, checks the headers, and decodes the pixels into one 32-bit
 * bitmap with its rows top-down. Palette indices, 24-bit triples and masked 16- or 32-bit values
 * all end up as COLORVAL pixels. The lengths of header, masks, palette and pixel data are checked
 * against the stream before they are read, because the small read helpers check nothing. Failures
 * go through Fail, which reports them and gives 0.
 */
#include "platform/peg/PegBmpConvert.h"

#include <bit>

namespace {

std::uint32_t le16(const std::vector<std::uint8_t>& d, std::size_t at)
{
    // The caller guarantees that at + 1 lies inside the data. The bytes are widened to unsigned 32
    // bits first, so that le32 can shift the result by 16 without touching a sign bit.
    return std::uint32_t(d[at]) | (std::uint32_t(d[at + 1]) << 8);
}

std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at)
{
    return le16(d, at) | (le16(d, at + 2) << 16);
}

// A channel of a bit-field pixel scaled to 8 bits.
unsigned channel(std::uint32_t pixel, std::uint32_t mask)
{
    // An empty mask has no lowest set bit to shift by, and max would be 0 in the division below.
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t max = mask >> shift;
    // Adding max / 2 rounds to the nearest value: for mask 0x7C00 max is 31, and a field of 16
    // gives (16 * 255 + 15) / 31 = 132. The product needs 64 bits when a mask is wide.
    return static_cast<unsigned>((std::uint64_t((pixel & mask) >> shift) * 255 + max / 2) / max);
}

}  // namespace

std::int32_t PegBmpConvert::ReadImage(std::int32_t)
{
    // A stream holds one picture, so a further call after a success gives 0 without an error.
    if (ImageCount() > 0) return 0;
    const std::vector<std::uint8_t> d = ReadAll();
    // 26 bytes are the 14 of the file header and the 12 of the shortest info header, enough for
    // the fields read before the header size is known.
    if (d.size() < 26 || d[0] != 'B' || d[1] != 'M') return Fail("BMP: not a Windows bitmap");
    const std::uint32_t dataOffset = le32(d, 10);
    const std::uint32_t headerSize = le32(d, 14);
    if (headerSize < 12 || 14 + std::uint64_t(headerSize) > d.size()) return Fail("BMP: the header is cut short");
    std::int64_t width;
    std::int64_t height;
    std::uint32_t bits;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    std::size_t paletteEntry = 4;
    if (headerSize == 12) {
        width = le16(d, 18);
        height = static_cast<std::int16_t>(le16(d, 20));
        bits = le16(d, 24);
        paletteEntry = 3;
    } else {
        if (headerSize < 40) return Fail("BMP: unknown header");
        width = static_cast<std::int32_t>(le32(d, 18));
        height = static_cast<std::int32_t>(le32(d, 22));
        bits = le16(d, 28);
        compression = le32(d, 30);
        coloursUsed = le32(d, 46);
    }
    if (bits == 32) {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
    }
    if (compression == 3) {
        // The masks follow a 40-byte header, or lie inside a longer one.
        const std::size_t at = 14 + 40;
        if (at + 12 > d.size()) return Fail("BMP: the colour masks are missing");
        for (int i = 0; i < 3; ++i) masks[i] = le32(d, at + std::size_t(i) * 4);
    } else if (compression != 0) {
        return Fail("BMP: compressed bitmaps are not supported");
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return Fail("BMP: unsupported depth");
    if (compression == 3 && bits != 16 && bits != 32) return Fail("BMP: colour masks need 16 or 32 bits");
    const bool topDown = height < 0;
    // The height is held in 64 bits, so even the smallest 32-bit value can be negated.
    if (topDown) height = -height;
    if (!SizeAllowed(width, height)) return Fail("BMP: the picture is too large or empty");

    std::vector<COLORVAL> palette;
    if (bits <= 8) {
        const std::uint32_t maxColours = 1u << bits;
        // A count of 0, or one beyond what the depth can index, stands for the full table, for
        // example 16 colours at 4 bits.
        const std::uint32_t colours = coloursUsed == 0 || coloursUsed > maxColours ? maxColours : coloursUsed;
        const std::size_t at = 14 + headerSize + (compression == 3 && headerSize == 40 ? 12 : 0);
        if (at + std::size_t(colours) * paletteEntry > d.size()) return Fail("BMP: the palette is cut short");
        // The table gets its full size even when the file lists fewer colours, so each index the
        // pixels can hold finds an entry.
        palette.assign(maxColours, BLACK);
        for (std::uint32_t i = 0; i < colours; ++i) {
            const std::size_t e = at + std::size_t(i) * paletteEntry;
            palette[i] = PegRGB(d[e + 2], d[e + 1], d[e]);
        }
    }
    // File rows are padded to 4 bytes: 5 pixels of 24 bits are 15 bytes and take (120 + 31) / 32 *
    // 4 = 16.
    const std::uint64_t stride = ((std::uint64_t(width) * bits + 31) / 32) * 4;
    // The offset is tested first, since the subtraction would wrap for one past the end.
    if (dataOffset > d.size() || stride * std::uint64_t(height) > d.size() - dataOffset) return Fail("BMP: the pixels are cut short");

    PegBitmap* bitmap = PegBitmapPool::CreateBitmap(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 32);
    for (std::int64_t row = 0; row < height; ++row) {
        const std::size_t in = dataOffset + std::size_t(stride * std::uint64_t(topDown ? row : height - 1 - row));
        COLORVAL* out = bitmap->Pixels32() + std::size_t(row) * std::size_t(width);
        for (std::int64_t x = 0; x < width; ++x) {
            COLORVAL pixel;
            if (bits <= 8) {
                const std::uint64_t bit = std::uint64_t(x) * bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12,
                // which is byte 1 with a shift of 8 - 4 - 4 = 0, the low half.
                const unsigned value = (d[in + bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                pixel = palette[value];
            } else if (bits == 24) {
                const std::size_t p = in + std::size_t(x) * 3;
                pixel = PegRGB(d[p + 2], d[p + 1], d[p]);
            } else {
                const std::uint32_t v = bits == 16 ? le16(d, in + std::size_t(x) * 2) : le32(d, in + std::size_t(x) * 4);
                pixel = PegRGB(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]));
            }
            out[x] = pixel;
        }
    }
    Image image;
    image.bitmap = bitmap;
    AddImage(std::move(image));
    // Sent after AddImage, so that the callback can already fetch the picture.
    Notify(PIC_IMAGE_DONE);
    Notify(PIC_DONE);
    return 1;
}
