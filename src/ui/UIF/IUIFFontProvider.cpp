/*
 * Looks fonts up through whichever provider is registered and falls back to a local table;
 * stepping down a size uses the same lookup, so it follows the source in force.
 */
#include "ui/UIF/IUIFFontProvider.h"

#include "framework/TCSI/Assertion.h"

namespace UIF {

namespace {

IUIFFontProvider* s_provider = nullptr;

const PegFont** builtInFonts()
{
    static const PegFont* fonts[IUIFFontProvider::kBuiltInFonts] = {&PegFont13, &PegFont13, &PegFont13,
                                                                    &PegFont16, &PegFont16, &PegFont16};
    return fonts;
}

}  // namespace

IUIFFontProvider::IUIFFontProvider()
{
    QEL_ASSERT(s_provider == nullptr);
    s_provider = this;
}

IUIFFontProvider::~IUIFFontProvider()
{
    if (s_provider == this) s_provider = nullptr;
}

IUIFFontProvider* IUIFFontProvider::getInstance()
{
    return s_provider;
}

const PegFont* IUIFFontProvider::getFont(int index)
{
    if (s_provider) return s_provider->getFontByIndex(index);
    if (index < 0 || index >= kBuiltInFonts) return nullptr;
    return builtInFonts()[index];
}

const PegFont* IUIFFontProvider::previousFont(const PegFont* font)
{
    for (int i = 0; i < kFontIndices; ++i) {
        // In the initial table PegFont16 is first met at index 3, so index 2 answers PegFont13;
        // PegFont13 is met at 0 and answers itself.
        if (getFont(i) == font) return i == 0 ? font : getFont(i - 1);
    }
    return getFont(kFontIndices - 1);
}

void IUIFFontProvider::setBuiltInFont(int index, const PegFont* font)
{
    // An index outside 0 to 5 is ignored.
    if (index >= 0 && index < kBuiltInFonts) builtInFonts()[index] = font;
}

}  // namespace UIF
