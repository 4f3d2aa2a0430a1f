// The one font provider of the application (the main UI's font set) answers the fonts of the
// font indices 0 to 7. Without one, a built-in table answers: indices 0 to 2 the 13-pixel font,
// 3 to 5 the 16-pixel font, 6 and 7 none. Constructing a provider registers it (a failed check
// while one is registered); destroying it unregisters it.
#pragma once

#include "platform/peg/PegFont.h"

namespace UIF {

class IUIFFontProvider {
public:
    static constexpr int kBuiltInFonts = 6;
    static constexpr int kFontIndices = 8;

    IUIFFontProvider();
    virtual ~IUIFFontProvider();
    IUIFFontProvider(const IUIFFontProvider&) = delete;
    IUIFFontProvider& operator=(const IUIFFontProvider&) = delete;

    virtual const PegFont* getFontByIndex(int index) = 0;

    // The registered provider's font, else the built-in one (null outside the table).
    static const PegFont* getFont(int index);
    // The font of the index before the first index (0 to 7) that has the font: the font itself
    // for index 0, the font of index 7 when no index has it. Texts step down with it when they
    // do not fit.
    static const PegFont* previousFont(const PegFont* font);
    static void setBuiltInFont(int index, const PegFont* font);
    static IUIFFontProvider* getInstance();
};

}  // namespace UIF
