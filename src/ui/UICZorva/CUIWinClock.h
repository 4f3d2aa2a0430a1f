// The clock popup: its content is a placeholder, one yellow panel of 800 x 480 reading
// "Depricated", placed at the window's top-left corner, so that only its top-left 480 x 272
// pixels lie on the display. Its adapter opens and closes it (the clock action). Window thread.
#pragma once

#include "ui/UICUtil/CUIClockWindow.h"

namespace UICZorva {

class CUIWinClock : public UICUtil::CUIClock::IUIWinClock {
public:
    PegThing* createContent() override;
    void show(PegThing* window) override;

private:
    PegThing* m_root = nullptr;
};

}  // namespace UICZorva
