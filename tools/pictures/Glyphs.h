// Text and icon glyphs for the picture maker, rendered with FreeType: the text face (DejaVu
// Sans Bold) for the letters and digits a key shows, and the icon font (Material Design Icons)
// for pictograms, looked up by icon name in the font's name list ("name": Fxxx lines).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Canvas.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace pictures {

struct GlyphMask {
    int w = 0, h = 0;
    std::vector<std::uint8_t> coverage;
};

class Glyphs {
public:
    // False with a message when a font or the name list cannot be read.
    bool open(const std::string& textFont, const std::string& iconFont, const std::string& iconNames, std::string& error);
    ~Glyphs();

    bool hasIcon(const std::string& name) const { return m_icons.count(name) != 0; }
    // The icon's glyph in a square of the pixel size, cropped to its ink.
    GlyphMask icon(const std::string& name, int size) const;
    // The text (UTF-8) at the pixel height, cropped to the line's box.
    GlyphMask text(const std::string& text, int pixelHeight) const;

    // Lays the mask centred on (cx, cy).
    static void put(Canvas& canvas, const GlyphMask& mask, double cx, double cy, Colour c);

private:
    GlyphMask render(FT_Face face, const std::vector<std::uint32_t>& codes, int pixelSize) const;

    FT_Library m_library = nullptr;
    FT_Face m_text = nullptr;
    FT_Face m_icon = nullptr;
    std::map<std::string, std::uint32_t> m_icons;
};

}  // namespace pictures
