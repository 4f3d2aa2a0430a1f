// The named pictures of the screens. Looks never hold images: a look names a picture by an
// upper-case NAME and getBitmap gives the one shared provider of that NAME, from the
// process-wide list of named bitmaps (created and listed on the first request, decoded when a
// widget first draws it, through the bitmap stream factory; a NAME no archive holds draws the
// factory's placeholder).
//
// getBitmap also sets the provider's transparent colour: the NAME's own colour from the tables
// below (white for every NAME but "MEMORYSTICK", red, and "ANIMATION_54", none), or the
// colour a look names for that one use (the log page's "STORE", red). The colour belongs to the
// shared provider, so the colour set last before drawing holds for every widget that shows the
// NAME.
//
// The tables are the vocabulary of the screens: the service screens' NAMEs, the setup
// screens' NAMEs, the stitch-regulator screens' NAMEs, the main UI windows' NAMEs and the
// message box's NAMEs; a look may only name these. The picture table
// (tools/pictures/Pictures.txt) gives each its drawing rule; the build draws them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace UIF {
class CUIFLoadableBitmapProvider;
}

namespace UICZorva::screens {

struct CTransparentColour {
    std::uint8_t red = 255;
    std::uint8_t green = 255;
    std::uint8_t blue = 255;
};

struct CBitmapName {
    constexpr CBitmapName(const char* n, CTransparentColour colour = {}, bool ownColours = false)
        : name(n), transparent(colour), opaque(ownColours)
    {
    }
    const char* name;
    CTransparentColour transparent;
    // Drawn in all its colours: getBitmap sets no transparent colour ("ANIMATION_54").
    bool opaque;
};

// One table per screen family.
std::span<const CBitmapName> serviceBitmaps();
std::span<const CBitmapName> setupBitmaps();
std::span<const CBitmapName> stitchRegulatorBitmaps();
// The main UI's windows (system mode, welcome, context help, bobbin-winder speed, maintenance,
// exceptions, violated conditions).
std::span<const CBitmapName> mainWindowBitmaps();
// The message box's pages and frames.
std::span<const CBitmapName> messageBoxBitmaps();

// The NAME's entry in any table, or null.
const CBitmapName* findBitmapName(std::string_view name);
bool isBitmapName(std::string_view name);
// Every NAME once, in table order.
std::size_t bitmapNameCount();

// The shared provider of the NAME with the NAME's transparent colour (white for a NAME that no
// table holds; none set for an opaque NAME); not referenced for the caller.
UIF::CUIFLoadableBitmapProvider* getBitmap(const char* name);
// The same with the colour given.
UIF::CUIFLoadableBitmapProvider* getBitmap(const char* name, const CTransparentColour& transparent);

}  // namespace UICZorva::screens
