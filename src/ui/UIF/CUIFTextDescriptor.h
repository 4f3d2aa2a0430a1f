// A text of a visual aspect: placement (reserving by default), colour (undefined at first, so
// the text is not drawn until a colour is set), the font (font index 4 at construction; a
// pointer into the font table, not owned) and one counted text provider or none.
#pragma once

#include "framework/MMU/CRcPtr.h"
#include "platform/peg/PegFont.h"
#include "ui/UIF/CUIFAlignment.h"
#include "ui/UIF/CUIFColor.h"
#include "ui/UIF/IUIFReferenceCounted.h"
#include "ui/UIF/IUIFTextProvider.h"

namespace UIF {

class CUIFTextDescriptor : public IUIFReferenceCounted {
public:
    CUIFTextDescriptor();

    // Replaces the provider (when it differs), copies placement and colour, keeps the font.
    void set(IUIFTextProvider* provider, const CUIFAlignment& placement, const CUIFColor& colour, const PegFont* font);
    void setText(IUIFTextProvider* provider) { m_provider = provider; }
    IUIFTextProvider* getText() const { return m_provider.get(); }
    CUIFColor& textColor() { return m_colour; }
    const CUIFColor& textColor() const { return m_colour; }
    const PegFont*& font() { return m_font; }
    const PegFont* font() const { return m_font; }
    CUIFAlignment& getAlignment() { return m_placement; }
    const CUIFAlignment& getAlignment() const { return m_placement; }

private:
    CUIFAlignment m_placement;
    CUIFColor m_colour;
    const PegFont* m_font;
    MMU::CRcPtr<IUIFTextProvider> m_provider;
};

}  // namespace UIF
