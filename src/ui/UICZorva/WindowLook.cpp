/*
 * Builds plain widgets out of visual aspects, each of which carries the colours, frame and text
 * look for one state index. filledAspect sets up a single aspect; labelledButton uses it for three
 * states and textPanel for one, and both then add the text settings.
 */
#include "ui/UICZorva/WindowLook.h"

#include "platform/peg/PegFont.h"
#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFVisualAspect.h"

namespace UICZorva {

UIF::CUIFVisualAspect* filledAspect(std::uint32_t fill, std::uint32_t frame, std::int32_t style, std::int32_t index)
{
    auto* aspect = new UIF::CUIFVisualAspect(index);
    aspect->fillColor().setRGBValue(fill);
    aspect->frameColor().setRGBValue(frame);
    aspect->frameStyle() = style;
    return aspect;
}

UIF::CUIFActionButton* labelledButton(int left, int top, int width, int height, const char* label, UIF::IUIFActionCB* action)
{
    auto* b = new UIF::CUIFActionButton(left, top, width, height, 0, 0);
    // Index 0 is the normal look, 1 the disabled and 6 the pressed one. Index 6 thus gets the fill
    // 0x2299FF with a black frame and label, while index 1 has both in grey.
    for (std::int32_t index : {0, 1, 6}) {
        const std::uint32_t fill = index == 0 ? 0xD8D8D8 : index == 1 ? 0xEEEEEE : 0x2299FF;
        UIF::CUIFVisualAspect* aspect = filledAspect(fill, index == 1 ? 0xA0A0A0 : 0x000000, 4, index);
        // Made anew in each pass, so no two aspects share a text provider.
        aspect->labelText()->setText(new UIF::CUIFSimpleTextProvider(label, false));
        aspect->labelText()->textColor().setRGBValue(index == 1 ? 0x909090 : 0x000000);
        aspect->labelText()->font() = &PegFont16;
        b->setAspect(aspect);
    }
    b->addClickAction(action);
    return b;
}

UIF::CUIFPanel* textPanel(int left, int top, int width, int height, UIF::CUIFPresentationModel* model, std::uint32_t fill)
{
    auto* panel = new UIF::CUIFPanel(left, top, width, height, model, 0, 0);
    // Frame and fill have the same colour, so no border stands out; the index is left at its
    // default 0.
    UIF::CUIFVisualAspect* text = filledAspect(fill, fill, 0);
    text->valueText()->textColor().setRGBValue(0x000000);
    text->valueText()->font() = &PegFont16;
    panel->setAspect(text);
    return panel;
}

}  // namespace UICZorva
