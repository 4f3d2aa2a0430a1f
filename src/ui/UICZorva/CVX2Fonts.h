// The font provider of the display: font indices 0 to 7 over the four font files of the data
// root and the kit's two built-in fonts.
//
//     index   0           1       2        3, 4 and any other   5, 6, 7
//     font    built-in    small   medium   default              bold
//             13 px
//
// The files "ui_font_small.bin", "ui_font_medium.bin", "ui_font_default.bin" and
// "ui_font_bold.bin" are loaded by bare name at the first getFont, each at most once per
// process (a failed load is not tried again), and kept for the rest of the process;
// "ui_font_default_japanese.bin", when there is one, is chained behind the small, default and
// bold fonts (not the medium one), so that these find Japanese glyphs too; the shipped data has
// none, and its absence is only traced at Info on "UICW6". A slot that holds no
// font answers the built-in 16-pixel font. Constructing it registers it as the one font
// provider; the slots outlive it. Window thread only.
#pragma once

#include "ui/UIF/IUIFFontProvider.h"

namespace UICZorva {

class CVX2Fonts : public UIF::IUIFFontProvider {
public:
    static constexpr const char* kSmallFile = "ui_font_small.bin";
    static constexpr const char* kMediumFile = "ui_font_medium.bin";
    static constexpr const char* kDefaultFile = "ui_font_default.bin";
    static constexpr const char* kBoldFile = "ui_font_bold.bin";
    static constexpr const char* kJapaneseFile = "ui_font_default_japanese.bin";

    CVX2Fonts() = default;
    ~CVX2Fonts() override = default;

    // Never null; callers reach it through IUIFFontProvider::getFont.
    const PegFont* getFontByIndex(int index) override;

    // For tests: frees the loaded fonts, so that the next getFont loads the files again.
    static void resetSlots();
};

}  // namespace UICZorva
