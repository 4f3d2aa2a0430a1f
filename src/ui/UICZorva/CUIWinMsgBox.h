// The look of the display's message box until the main UI's box pages exist: a framed panel
// in the middle of the screen with the box's text (a help page shown in an HTML panel, or the entry line) and
// an OK button; the kinds that ask a question (2, 5, 6, 9, 12 and the ones above 2 but 8) also
// get a Cancel button. OK confirms (0), Cancel declines (1).
//
// CFactory is the box factory the main application registers: it builds the box, shows it
// modally and answers its result. The main application also hands the box its action delegator
// (setVFMActionDelegator), on which an open box will take virtual function 46 once the box
// pages exist (issue K2).
#pragma once

#include "ui/UICUtil/IUIWinMsgBox.h"

namespace UICUtil {
class CUIVFMActionDelegator;
}

namespace UICZorva {

class CUIWinMsgBox : public UICUtil::IUIWinMsgBox {
public:
    // Where the buttons lie on the 480 x 272 display.
    static constexpr int kBoxLeft = 60, kBoxTop = 56, kBoxWidth = 360, kBoxHeight = 160;
    static constexpr int kButtonWidth = 100, kButtonHeight = 36, kButtonTop = kBoxTop + kBoxHeight - kButtonHeight - 10;
    static constexpr int kOkLeft = kBoxLeft + kBoxWidth - kButtonWidth - 20;
    static constexpr int kCancelLeft = kBoxLeft + 20;

    class CFactory : public IFactory {
    public:
        std::int32_t execute(std::int32_t kind, const char* text, PARI::CParameter* parameter, IUIWinMsgBox** openBox) override;
    };

    using IUIWinMsgBox::IUIWinMsgBox;

    static bool hasCancel(std::int32_t kind);

    // Not owned; null forgets it.
    static void setVFMActionDelegator(UICUtil::CUIVFMActionDelegator* delegator) { s_delegator = delegator; }
    static UICUtil::CUIVFMActionDelegator* getVFMActionDelegator() { return s_delegator; }
    PegThing* createContent() override;

private:
    static inline UICUtil::CUIVFMActionDelegator* s_delegator = nullptr;
};

}  // namespace UICZorva
