// The look of the display's self-opening windows until the main UI's pages exist: a framed
// window over the display with a coloured title bar and a text; the exception and condition
// windows list their entries (the first kRows) and have OK (and, for conditions, Cancel, with
// OK enabled while an entry needs confirming); the maintenance window says what is due and has
// Confirm and Later; the bobbin-winder window says the winder is on.
#pragma once

#include <cstdint>

#include "ui/UICUtil/IUIWinModelWindows.h"

namespace UICZorva {

// Where the parts lie on the 480 x 272 display, and the title colours.
struct CModelWindowLayout {
    static constexpr int kLeft = 20, kTop = 16, kWidth = 440, kHeight = 240, kTitleHeight = 30;
    static constexpr int kRows = 4, kRowTop = kTop + kTitleHeight + 8, kRowHeight = 34, kRowGap = 4;
    static constexpr int kButtonWidth = 100, kButtonHeight = 36, kButtonTop = kTop + kHeight - kButtonHeight - 8;
    static constexpr int kOkLeft = kLeft + kWidth - kButtonWidth - 12, kCancelLeft = kLeft + 12;
    static constexpr std::uint32_t kExceptionsTitle = 0xC03030, kConditionsTitle = 0xE0A020;
    static constexpr std::uint32_t kMaintenanceTitle = 0x3070C0, kBobbinWinderTitle = 0x30A060;
};

class CUIWinExceptions : public UICUtil::IUIWinExceptions {
public:
    using IUIWinExceptions::IUIWinExceptions;
    PegThing* createContent() override;
};

class CUIWinViolatedConditions : public UICUtil::IUIWinViolatedConditions {
public:
    using IUIWinViolatedConditions::IUIWinViolatedConditions;
    PegThing* createContent() override;
};

class CUIWinMaintenance : public UICUtil::IUIWinMaintenance {
public:
    using IUIWinMaintenance::IUIWinMaintenance;
    PegThing* createContent() override;
};

class CUIWinBobbinWinderSpeed : public UICUtil::IUIWinBobbinWinderSpeed {
public:
    using IUIWinBobbinWinderSpeed::IUIWinBobbinWinderSpeed;
    PegThing* createContent() override;
};

}  // namespace UICZorva
