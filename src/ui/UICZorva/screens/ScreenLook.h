// Looks: the visual aspects of a widget by state index, written as text and applied in one
// call. A look is a list of aspects separated by ';', each "sN:" (N the state index 0 to 6)
// and its parts separated by ',':
//
//     frame N                     frame style 1 to 8 (0 when not given on a new aspect)
//     fill (r,g,b) [alpha A]      fill colour; "fill -" switches it off
//     line (r,g,b) [alpha A]      frame colour; "line -" switches it off
//     back PICTURE, content PICTURE
//         PICTURE is NAME [(r,g,b)] at PLACE: the named bitmap (ScreenBitmaps.h), with another
//         transparent colour for this use when one is given; "(model)" or "(none)" at PLACE: a
//         descriptor without a bitmap of its own (a content descriptor then draws the model's
//         picture); "-": no descriptor
//     label ['text'] fK (r,g,b[,a]) at PLACE
//                                 a fixed text (in single or double quotes), or without one the
//                                 model's label text, in font index K; "label -": none
//     value fK (r,g,b[,a]) at PLACE
//                                 the model's value text (or number); "value -": none
//     empty                       frame style 1 and nothing else
//
// PLACE is either h/ho/v/vo/r (alignment 0 left or top, 1 centre, 2 right or bottom, offsets,
// reserve 0 or 1) or the letter form L|C|R offset / T|C|B offset with a trailing '*' for
// reserve ("C0/C0*", "L10/C0*", "R9/C0", "C0/T82"). Example:
//
//     s0: frame 4, fill (255,255,0), back AS0-2 at C0/C0, label '2' f5 (34,106,255) at L7/C0*;
//     s2: frame 6, line (128,128,128), label '2' f4 (0,0,0) at C0/C0
//
// A look may start with "base NAME;": it is that look with the parts that follow replacing the
// base's parts of the same state (a family member given by its deviations). "$1" to "$9" stand
// for the arguments of the look's use, look=menuTile(2, AS0-2), and are replaced before the
// text is read.
//
// Applying a look (applyLook) follows the aspects in their written order: for each it asks the
// widget for the aspect of that state (CUIFWidget::getAspect, which starts 1, 3 and 5 as the
// derived copy of 0, 2 and 4 when those exist) and then sets what the aspect names, so a
// disabled look written after its base is "derive, then replace"; a bitmap set there is drawn
// in its own colours. Fonts come from the registered font provider when the look is applied.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/UICZorva/screens/ScreenBitmaps.h"

namespace UIF {
class CUIFWidget;
}

namespace UICZorva::screens {

enum class CPart : std::uint8_t { Absent, Set, Cleared };

struct CLookPlace {
    std::int8_t horizontal = 1;
    std::int16_t hOffset = 0;
    std::int8_t vertical = 1;
    std::int16_t vOffset = 0;
    bool reserve = false;
};

struct CLookColour {
    CPart part = CPart::Absent;
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
};

struct CLookPicture {
    enum class Kind : std::uint8_t { Absent, Named, Empty, Cleared };
    Kind kind = Kind::Absent;
    std::string name;
    bool ownTransparent = false;
    CTransparentColour transparent;
    CLookPlace place;
};

struct CLookText {
    CPart part = CPart::Absent;
    bool fixed = false;
    std::string text;
    std::int32_t font = 0;
    CLookColour colour;
    CLookPlace place;
};

struct CLookAspect {
    std::int32_t state = 0;
    std::int32_t frame = -1;
    CLookColour fill;
    CLookColour line;
    CLookPicture back;
    CLookPicture content;
    CLookText label;
    CLookText value;
};

class CLook {
public:
    std::vector<CLookAspect> aspects;

    const CLookAspect* find(std::int32_t state) const;
    // The aspects written out in the notation above (letter placements), one state after another.
    std::string format() const;
    // The base's aspects with the patch's parts laid over them state by state.
    static CLook merge(const CLook& base, const CLook& patch);
};

// Reads the look text (no "base", no "$n"); on a failure the message says why.
bool parseLook(std::string_view text, CLook& look, std::string& error);
// The text with "$1".."$9" replaced by the arguments; a missing argument is an error.
bool substituteLookArgs(std::string_view text, const std::vector<std::string>& args, std::string& out, std::string& error);
// The look's base name when the text starts with "base NAME;" (the rest in body), else empty.
std::string splitLookBase(std::string_view text, std::string_view& body);
std::string formatPlace(const CLookPlace& place);

// Sets the look on the widget (see above).
void applyLook(UIF::CUIFWidget* widget, const CLook& look);

}  // namespace UICZorva::screens
