/*
 * Construction chooses only a font; set then replaces provider, placement, colour and font in one
 * call, counting a reference on the provider alone.
 */
#include "ui/UIF/CUIFTextDescriptor.h"

#include "ui/UIF/IUIFFontProvider.h"

namespace UIF {

CUIFTextDescriptor::CUIFTextDescriptor() : m_font(IUIFFontProvider::getFont(4)) {}

void CUIFTextDescriptor::set(IUIFTextProvider* provider, const CUIFAlignment& placement, const CUIFColor& colour,
                             const PegFont* font)
{
    m_provider = provider;
    m_placement = placement;
    m_colour = colour;
    m_font = font;
}

}  // namespace UIF
