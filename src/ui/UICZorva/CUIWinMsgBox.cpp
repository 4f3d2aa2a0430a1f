#include "ui/UICZorva/CUIWinMsgBox.h"

#include "framework/MMU/CRcPtr.h"
#include "platform/peg/PegFont.h"
#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"
#include "ui/UIF/CUIFVisualAspect.h"

namespace UICZorva {

namespace {

UIF::CUIFVisualAspect* filled(std::uint32_t fill, std::uint32_t frame, std::int32_t style, std::int32_t index = 0)
{
    auto* aspect = new UIF::CUIFVisualAspect(index);
    aspect->fillColor().setRGBValue(fill);
    aspect->frameColor().setRGBValue(frame);
    aspect->frameStyle() = style;
    return aspect;
}

UIF::CUIFActionButton* button(int left, const char* label, UICI::IUIAction* action)
{
    auto* b = new UIF::CUIFActionButton(left, CUIWinMsgBox::kButtonTop, CUIWinMsgBox::kButtonWidth,
                                        CUIWinMsgBox::kButtonHeight, 0, 0);
    for (std::int32_t index : {0, 6}) {
        UIF::CUIFVisualAspect* aspect = filled(index == 0 ? 0xD8D8D8 : 0x2299FF, 0x000000, 4, index);
        aspect->labelText()->setText(new UIF::CUIFSimpleTextProvider(label, false));
        aspect->labelText()->textColor().setRGBValue(0x000000);
        aspect->labelText()->font() = &PegFont16;
        b->setAspect(aspect);
    }
    b->addClickAction(action);
    return b;
}

}  // namespace

std::int32_t CUIWinMsgBox::CFactory::execute(std::int32_t kind, const char* text, PARI::CParameter* parameter,
                                             IUIWinMsgBox** openBox)
{
    CUIWinMsgBox box(kind, text, parameter);
    if (openBox != nullptr) *openBox = &box;
    const std::int32_t result = box.doModal();
    if (openBox != nullptr && *openBox == &box) *openBox = nullptr;
    return result;
}

bool CUIWinMsgBox::hasCancel(std::int32_t kind)
{
    return kind >= 2 && kind != 8;
}

PegThing* CUIWinMsgBox::createContent()
{
    auto* screen = new UIF::CUIFPanel(0, 0, 480, 272, 0, 0);
    screen->setAspect(filled(0xE8ECF0, 0xE8ECF0, 0));
    auto* frame = new UIF::CUIFPanel(kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight, 0, 0);
    frame->setAspect(filled(0xFFFFFF, 0x4060A0, 3));
    screen->Add(frame, false);

    // The help pages come with the main UI's pages; until then a page box shows its name.
    UIF::CUIFPresentationModel* content = getModelContent();
    if (content == getModelInput() && getText().rfind("htm://", 0) == 0) {
        content = new UIF::CUIFSimpleTextPresentationModel(getText().c_str() + 6, true);
    }
    auto* message = new UIF::CUIFPanel(kBoxLeft + 10, kBoxTop + 10, kBoxWidth - 20, kButtonTop - kBoxTop - 20, content, 0, 0);
    UIF::CUIFVisualAspect* text = filled(0xFFFFFF, 0xFFFFFF, 0);
    text->valueText()->textColor().setRGBValue(0x000000);
    text->valueText()->font() = &PegFont16;
    message->setAspect(text);
    screen->Add(message, false);

    screen->Add(button(kOkLeft, "OK", createConfirmationAction(kConfirmed)), false);
    if (hasCancel(getKind())) screen->Add(button(kCancelLeft, "Cancel", createConfirmationAction(kNotConfirmed)), false);
    return screen;
}

}  // namespace UICZorva
