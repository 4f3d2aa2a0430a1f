#include "ui/UICZorva/CUIWinMsgBox.h"

#include "ui/UICZorva/WindowLook.h"
#include "ui/UIF/CUIFActionButton.h"
#include "ui/UIF/CUIFPanel.h"
#include "ui/UIF/CUIFSimpleTextProvider.h"

namespace UICZorva {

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
    screen->setAspect(filledAspect(0xE8ECF0, 0xE8ECF0, 0));
    auto* frame = new UIF::CUIFPanel(kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight, 0, 0);
    frame->setAspect(filledAspect(0xFFFFFF, 0x4060A0, 3));
    screen->Add(frame, false);

    // A text "htm://<page>" makes the content the input model, whose panel shows the page in an
    // HTML panel when it first draws.
    UIF::CUIFPresentationModel* content = getModelContent();
    screen->Add(textPanel(kBoxLeft + 10, kBoxTop + 10, kBoxWidth - 20, kButtonTop - kBoxTop - 20, content, 0xFFFFFF), false);

    screen->Add(labelledButton(kOkLeft, kButtonTop, kButtonWidth, kButtonHeight, "OK", createConfirmationAction(kConfirmed)), false);
    if (hasCancel(getKind())) screen->Add(labelledButton(kCancelLeft, kButtonTop, kButtonWidth, kButtonHeight, "Cancel", createConfirmationAction(kNotConfirmed)), false);
    return screen;
}

}  // namespace UICZorva
