/*
 * Turns icon names and UTF-8 strings into cropped coverage masks and lays them on a canvas. open()
 * has to succeed first: it loads both faces and fills the map from icon name to character code.
 * Then icon() and text() each make a list of codes and hand it to render(), which draws them with
 * FreeType on one line and cuts the result to its ink. put() centres such a mask and leaves the
 * colouring to the canvas.
 */
#include "Glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

namespace pictures {

namespace {

// The first "name": HEX entry of a line of the name list (a lower-case name of letters, digits
// and dashes, four or five hex digits after the colon and any blanks).
bool iconEntry(const std::string& line, std::string& name, std::uint32_t& code)
{
    const auto isNameChar = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; };
    const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    // A quote that starts no valid entry is passed over and the search goes on from the next one,
    // so other quoted text earlier in the line does no harm.
    for (std::size_t open = line.find('"'); open != std::string::npos; open = line.find('"', open + 1)) {
        std::size_t i = open + 1;
        while (i < line.size() && isNameChar(line[i])) ++i;
        if (i == open + 1 || i + 1 >= line.size() || line[i] != '"' || line[i + 1] != ':') continue;
        std::size_t digits = i + 2;
        while (digits < line.size() && std::isspace(static_cast<unsigned char>(line[digits]))) ++digits;
        std::size_t end = digits;
        while (end < line.size() && end - digits < 5 && isHex(line[end])) ++end;
        // The digit loop stops after five, so this only turns away runs that are too short. The
        // line "ab-1": F0001 gives the name ab-1 and the code 0xF0001.
        if (end - digits < 4) continue;
        name = line.substr(open + 1, i - open - 1);
        code = std::uint32_t(std::stoul(line.substr(digits, end - digits), nullptr, 16));
        return true;
    }
    return false;
}

}  // namespace

// Stops at the first failure and leaves what is already loaded to the destructor. The library must
// start before the faces, which are made from it.
bool Glyphs::open(const std::string& textFont, const std::string& iconFont, const std::string& iconNames, std::string& error)
{
    if (FT_Init_FreeType(&m_library) != 0) {
        error = "FreeType does not start";
        return false;
    }
    if (FT_New_Face(m_library, textFont.c_str(), 0, &m_text) != 0) {
        error = "cannot read the text font " + textFont;
        return false;
    }
    if (FT_New_Face(m_library, iconFont.c_str(), 0, &m_icon) != 0) {
        error = "cannot read the icon font " + iconFont;
        return false;
    }
    std::ifstream in(iconNames);
    if (!in) {
        error = "cannot read the icon names " + iconNames;
        return false;
    }
    std::string line;
    std::string name;
    std::uint32_t code = 0;
    while (std::getline(in, line)) {
        // A name listed twice keeps its last code.
        if (iconEntry(line, name, code)) m_icons[name] = code;
    }
    if (m_icons.empty()) {
        error = "no icon names in " + iconNames;
        return false;
    }
    return true;
}

// The faces go before the library, because closing the library also frees the faces that belong to
// it. The null tests cover an open() that was not called or stopped early.
Glyphs::~Glyphs()
{
    if (m_text) FT_Done_Face(m_text);
    if (m_icon) FT_Done_Face(m_icon);
    if (m_library) FT_Done_FreeType(m_library);
}

// Works in two passes over the codes: the first adds up the advances to size the line buffer, the
// second draws. A code that fails to load is skipped in both.
GlyphMask Glyphs::render(FT_Face face, const std::vector<std::uint32_t>& codes, int pixelSize) const
{
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::max(4, pixelSize)));
    // Lay the glyphs on a line with room around, then crop to the ink.
    const int ascent = int((face->size->metrics.ascender + 63) >> 6);
    const int lineHeight = int((face->size->metrics.height + 63) >> 6) + 4;
    int advance = 4;
    for (std::uint32_t code : codes) {
        if (FT_Load_Char(face, code, FT_LOAD_DEFAULT) == 0) advance += int((face->glyph->advance.x + 63) >> 6);
    }
    const int w = advance + 8;
    const int h = lineHeight + 8;
    std::vector<std::uint8_t> line(std::size_t(w) * h, 0);
    int pen = 4;
    for (std::uint32_t code : codes) {
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& b = slot->bitmap;
        for (unsigned row = 0; row < b.rows; ++row) {
            for (unsigned col = 0; col < b.width; ++col) {
                const int x = pen + slot->bitmap_left + int(col);
                // The baseline lies at row 4 + ascent, and bitmap_top counts the rows from it up
                // to the glyph's top.
                const int y = 4 + ascent - slot->bitmap_top + int(row);
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                std::uint8_t& to = line[std::size_t(y) * w + x];
                // Where neighbouring glyphs overlap, the stronger coverage stays, so a sum cannot
                // overflow the byte.
                to = std::max(to, b.buffer[row * b.pitch + col]);
            }
        }
        pen += int((slot->advance.x + 63) >> 6);
    }
    // The box starts inside out, so the first inked pixel sets all four sides. If r is still -1
    // there was no ink, as with a text of blanks, and the mask stays empty.
    int l = w, t = h, r = -1, btm = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (line[std::size_t(y) * w + x] > 0) l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), btm = std::max(btm, y);
    GlyphMask mask;
    if (r < 0) return mask;
    mask.w = r - l + 1;
    mask.h = btm - t + 1;
    mask.coverage.resize(std::size_t(mask.w) * mask.h);
    for (int y = 0; y < mask.h; ++y)
        for (int x = 0; x < mask.w; ++x) mask.coverage[std::size_t(y) * mask.w + x] = line[std::size_t(y + t) * w + x + l];
    return mask;
}

GlyphMask Glyphs::icon(const std::string& name, int size) const
{
    const auto found = m_icons.find(name);
    // An unknown name gives an empty mask, which put() draws as nothing.
    if (found == m_icons.end()) return {};
    // The icons are drawn on a 24-unit grid with a 2-unit margin: scale so the grid fills the size.
    return render(m_icon, {found->second}, size);
}

GlyphMask Glyphs::text(const std::string& text, int pixelHeight) const
{
    std::vector<std::uint32_t> codes;
    // UTF-8, the table's encoding; a byte that starts no sequence stands for itself.
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow, and the mask on the next line strips its
        // length bits. For C3 A9 the tail is 1, C3 leaves 3, and 3 << 6 | 0x29 gives 0xE9.
        const int tail = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        std::uint32_t code = tail ? c & (0x3F >> tail) : c;
        bool whole = i + tail < text.size();
        for (int k = 1; whole && k <= tail; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            whole = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        // A sequence that is cut short or broken yields only its lead byte as a code and moves on
        // by one, so the bytes after it are read afresh.
        codes.push_back(whole ? code : c);
        i += whole ? tail + 1 : 1;
    }
    // The pixel size whose capital letters are about the height asked for.
    return render(m_text, codes, int(std::lround(pixelHeight / 0.73)));
}

void Glyphs::put(Canvas& canvas, const GlyphMask& mask, double cx, double cy, Colour c)
{
    canvas.mask(mask.coverage, mask.w, mask.h, int(std::lround(cx - mask.w / 2.0)), int(std::lround(cy - mask.h / 2.0)), c);
}

}  // namespace pictures
