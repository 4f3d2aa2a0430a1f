// The look of the system-mode window until the main UI's mode pages exist: one full-screen
// panel in the window's colour with the title of the page it is on ("System mode" or "Machine
// state"), which follows the sub-mode model.
#pragma once

#include "ui/UICUtil/IUIWinSystemMode.h"

namespace UICZorva {

class CUIWinSystemMode : public UICUtil::IUIWinSystemMode {
public:
    static constexpr std::uint32_t kColor = 0x203050;

    PegThing* createContent() override;
};

}  // namespace UICZorva
