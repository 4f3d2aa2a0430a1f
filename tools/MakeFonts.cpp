// Renders fonts from a TrueType file at build time, 4 bits per pixel.
//   make_fonts FONT.ttf OUTPUT.cpp: the kit's two built-in fonts as a C++ source, each covering
//     the codes 0 to 255 (Latin-1, with the Windows-1252 characters at 128 to 159) in one page;
//     the cell heights are 13 and 16 pixels.
//   make_fonts --file FONT.ttf HEIGHT OUTPUT.bin: a font file of the display (the format of
//     ui/UICUtil/FontFile.h) of that cell height with two pages: the codes 0 to 255 as above,
//     then 256 to 383 (Unicode Latin Extended-A). Header and unread page bytes are zero.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/peg/PegCharacters.h"

namespace {

// strike() relies on 4 dividing 8: each glyph starts at a multiple of 4 bits, so a pixel never
// straddles two bytes.
constexpr int kBits = 4;

// A code that has no glyph keeps width 0 and no pixels, so it takes no room in the strike.
struct Glyph {
    int width = 0;
    std::vector<std::uint8_t> pixels;  // height x width, 0..15
};

// glyphs[i] belongs to the code first + i, and ascent + descent equals height once render() has
// found a size that fits.
struct Font {
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int first = 0;
    std::vector<Glyph> glyphs;
};

// Fills the font with one glyph for each code from first to last. Pass a fresh Font, because
// skipped codes leave their entry as it was. Returns false as soon as FreeType reports an error,
// with the font then only partly filled.
bool render(FT_Face face, int height, Font& font, int first = 0, int last = 255)
{
    // The largest size whose ascent and descent fit the cell.
    int ppem = height;
    for (; ppem > 4; --ppem) {
        if (FT_Set_Pixel_Sizes(face, 0, ppem) != 0) return false;
        // FreeType's metrics are in 1/64 pixel, and adding 63 before the shift rounds up: 641
        // becomes 11 rows. The descender is negative below the baseline, hence the sign change in
        // the next line.
        const int ascent = int((face->size->metrics.ascender + 63) >> 6);
        const int descent = int((-face->size->metrics.descender + 63) >> 6);
        if (ascent + descent <= height) {
            font.ascent = ascent;
            // The descent takes the rows left over: in a cell of 16 with a measured 12 and 3, it
            // becomes 4.
            font.descent = height - ascent;
            break;
        }
    }
    font.height = height;
    font.first = first;
    font.glyphs.resize(std::size_t(last - first + 1));
    for (int code = first; code <= last; ++code) {
        const std::uint32_t unicode = code < 256 ? PegUnicodeOf(static_cast<std::uint8_t>(code)) : std::uint32_t(code);
        // Zero marks a code without a character; its glyph stays empty, yet keeps its place so
        // that later codes don't shift.
        if (unicode == 0) continue;
        const FT_UInt index = FT_Get_Char_Index(face, unicode);
        // Index 0 is the font's missing-glyph box, which is left out instead of being drawn.
        if (index == 0) continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT) != 0) return false;
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LIGHT) != 0) return false;
        const FT_GlyphSlot slot = face->glyph;
        Glyph& g = font.glyphs[std::size_t(code - first)];
        // The advance, not the bitmap's width, sets the glyph's width, rounded to the nearest
        // pixel: 480/64 = 7.5 gives 8. Ink outside it is cut off below.
        g.width = int((slot->advance.x + 32) >> 6);
        g.pixels.assign(std::size_t(g.width) * height, 0);
        const FT_Bitmap& b = slot->bitmap;
        for (unsigned row = 0; row < b.rows; ++row) {
            // bitmap_top counts rows up from the baseline: with ascent 12 and bitmap_top 9, the
            // bitmap starts in row 3 of the cell.
            const int y = font.ascent - slot->bitmap_top + int(row);
            if (y < 0 || y >= height) continue;
            for (unsigned col = 0; col < b.width; ++col) {
                const int x = slot->bitmap_left + int(col);
                if (x < 0 || x >= g.width) continue;
                const unsigned gray = b.buffer[row * b.pitch + col];
                // Scales 0..255 to 0..15 with rounding: 128 gives (1920 + 127) / 255 = 8, and 255
                // gives 15.
                g.pixels[std::size_t(y) * g.width + x] = static_cast<std::uint8_t>((gray * 15 + 127) / 255);
            }
        }
    }
    return true;
}

// All glyphs side by side in one wide bitmap; offsets holds each glyph's first column in bits,
// plus one closing entry.
struct Strike {
    std::vector<std::uint16_t> offsets;
    std::uint32_t bytesPerLine = 0;
    std::vector<std::uint8_t> data;
};

Strike strike(const Font& font, const std::string& name)
{
    Strike s;
    std::vector<std::uint16_t>& offsets = s.offsets;
    std::uint32_t bits = 0;
    for (const Glyph& g : font.glyphs) {
        offsets.push_back(static_cast<std::uint16_t>(bits));
        bits += std::uint32_t(g.width) * kBits;
    }
    // The closing entry gives the last glyph its end, so each width is the difference of two
    // neighbouring offsets.
    offsets.push_back(static_cast<std::uint16_t>(bits));
    // Offsets never fall, so if the total fits 16 bits, the casts above lost nothing. The limit is
    // 16383 pixels of summed widths.
    if (bits > 0xFFFF) {
        std::fprintf(stderr, "make_fonts: the strike of %s is too wide\n", name.c_str());
        std::exit(1);
    }
    const std::uint32_t bytesPerLine = (bits + 7) / 8;
    s.bytesPerLine = bytesPerLine;
    std::vector<std::uint8_t>& data = s.data;
    data.assign(std::size_t(bytesPerLine) * font.height, 0);
    for (std::size_t code = 0; code < font.glyphs.size(); ++code) {
        const Glyph& g = font.glyphs[code];
        for (int y = 0; y < font.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                const std::uint32_t bit = offsets[code] + std::uint32_t(x) * kBits;
                const std::uint8_t value = g.pixels[std::size_t(y) * g.width + x];
                // The left pixel of a pair goes into the high half of the byte: bit 24 is byte 3
                // with shift 4, bit 28 the same byte with shift 0. Hence the OR.
                data[std::size_t(y) * bytesPerLine + bit / 8] |= static_cast<std::uint8_t>(value << (8 - kBits - bit % 8));
            }
        }
    }
    return s;
}

// Expects the output to be inside an unnamed namespace, closes it so that the PegFont itself
// stands outside, and reopens it for the next call. main() writes the first opening and the last
// closing.
void write(std::ofstream& out, const Font& font, const std::string& name)
{
    const Strike s = strike(font, name);
    const std::vector<std::uint16_t>& offsets = s.offsets;
    const std::vector<std::uint8_t>& data = s.data;
    const std::uint32_t bytesPerLine = s.bytesPerLine;
    out << "const std::uint16_t " << name << "Offsets[" << offsets.size() << "] = {";
    for (std::size_t i = 0; i < offsets.size(); ++i) out << (i % 16 == 0 ? "\n    " : " ") << offsets[i] << ",";
    out << "\n};\nconst std::uint8_t " << name << "Data[" << data.size() << "] = {";
    for (std::size_t i = 0; i < data.size(); ++i) out << (i % 24 == 0 ? "\n    " : " ") << int(data[i]) << ",";
    out << "\n};\n";
    out << "}  // namespace\n\nconst PegFont " << name << " = {" << kBits << ", " << font.ascent << ", " << font.descent << ", "
        << font.height << ", " << bytesPerLine << ", 0, 255, " << name << "Offsets, nullptr, " << name << "Data, "
        << offsets.size() << ", " << data.size() << "};\n\nnamespace {\n";
}

// Low byte first, whatever the byte order of the building machine.
void put16(std::ofstream& out, std::uint32_t value)
{
    out.put(char(value & 0xFF));
    out.put(char((value >> 8) & 0xFF));
}

void put32(std::ofstream& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// One page of a font file.
void writePage(std::ofstream& out, const Font& font)
{
    // The name only appears in the error message of a strike that is too wide.
    const Strike s = strike(font, "a page");
    out.put(char(kBits));
    out.put(char(font.ascent));
    out.put(char(font.descent));
    out.put(char(font.height));
    put16(out, s.bytesPerLine);
    put16(out, std::uint32_t(font.first));
    // The last code is inclusive: 256 + 128 - 1 = 383.
    put16(out, std::uint32_t(font.first) + std::uint32_t(font.glyphs.size()) - 1);
    for (int i = 0; i < 14; ++i) out.put(0);
    put16(out, std::uint32_t(s.offsets.size()));
    for (std::uint16_t offset : s.offsets) put16(out, offset);
    put32(out, std::uint32_t(s.data.size()));
    out.write(reinterpret_cast<const char*>(s.data.data()), std::streamsize(s.data.size()));
}

int writeFontFile(FT_Face face, int height, const std::string& path)
{
    Font latin;
    Font extended;
    // Both pages are rendered before a file is opened, so a font that fails here leaves the disk
    // untouched.
    if (!render(face, height, latin) || !render(face, height, extended, 256, 383)) return 1;
    const std::string temporary = path + ".tmp";
    {
        // The block closes the stream before the rename, so the final name receives a fully
        // written file.
        std::ofstream out(temporary, std::ios::binary);
        out.put(char(0x34));
        out.put(char(0x12));
        for (int i = 0; i < 144; ++i) out.put(0);
        writePage(out, latin);
        writePage(out, extended);
        if (!out) return 1;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--file") {
        FT_Library library;
        FT_Face face;
        const int height = std::atoi(argv[3]);
        // atoi() yields 0 for text that isn't a number, which the lower bound refuses. The upper
        // bound keeps the height within the single byte that writePage() gives it.
        if (height < 6 || height > 64 || FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[2], 0, &face) != 0) {
            std::fprintf(stderr, "make_fonts: cannot open %s at height %s\n", argv[2], argv[3]);
            return 1;
        }
        const int result = writeFontFile(face, height, argv[4]);
        if (result != 0) std::fprintf(stderr, "make_fonts: cannot write %s\n", argv[4]);
        // The face goes first, because releasing the library also destroys the faces still open in
        // it.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return result;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_fonts FONT.ttf OUTPUT.cpp | make_fonts --file FONT.ttf HEIGHT OUTPUT.bin\n");
        return 2;
    }
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, argv[1], 0, &face) != 0) {
        std::fprintf(stderr, "make_fonts: cannot open %s\n", argv[1]);
        return 1;
    }
    Font small;
    Font medium;
    if (!render(face, 13, small) || !render(face, 16, medium)) {
        std::fprintf(stderr, "make_fonts: cannot render %s\n", argv[1]);
        return 1;
    }
    const std::string temporary = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        // Opens the unnamed namespace that the first write() expects.
        out << "// The kit's built-in fonts, rendered by tools/MakeFonts.cpp when the program is built.\n"
               "#include \"platform/peg/PegFont.h\"\n\nnamespace {\n";
        write(out, small, "PegFont13");
        write(out, medium, "PegFont16");
        out << "}  // namespace\n";
        if (!out) return 1;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return std::rename(temporary.c_str(), argv[2]) == 0 ? 0 : 1;
}
