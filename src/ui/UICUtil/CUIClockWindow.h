// The clock popup's logic half: a popup, also while the drive runs, whose toggle is the window
// adapters' clock action, so that the alarm opens and closes it; showing it first starts the
// clock's set-time models. The main UI builds its content from the accessors (null without a
// clock). Window thread.
#pragma once

#include "ui/UICUtil/CUIClockModels.h"
#include "ui/UICUtil/IUIWinPopup.h"

namespace UICUtil {

class CUIClock::IUIWinClock : public IUIWinPopup {
public:
    IUIWinClock();
    ~IUIWinClock() override;
    void show(PegThing* window) override;

    CActionSetTime* getSetTimeAction();
    UIF::CUIFValueModel* getTimeAmPm();
    UIF::CUIFValueModel* getAlarmAmPm();
    CModelHour* getTimeHour();
    CModelMinute* getTimeMinute();
    CModelHour* getAlarmHour();
    CModelMinute* getAlarmMinute();
    // A new action for the alarm text; null without a clock.
    UICI::IUIAction* newAlarmTextAction();
};

}  // namespace UICUtil
