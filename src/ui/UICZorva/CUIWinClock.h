// The clock popup, in its least form until issue J3 (the clock and welcome windows) replaces
// it: its content is one yellow panel of 800 x 480 (only the top-left 480 x 272 lie on the
// display) reading "Depricated". Window thread.
#pragma once

#include "ui/UICUtil/CUIClockWindow.h"

namespace UICZorva {

class CUIWinClock : public UICUtil::CUIClock::IUIWinClock {
public:
    PegThing* createContent() override;
};

}  // namespace UICZorva
