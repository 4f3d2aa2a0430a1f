/*
 * Connects the clock popup with the one clock of the process. The window registers itself as the
 * window adapters' clock action for as long as it lives, and prepares the clock's models each time
 * it is shown. It keeps no pointer to the clock: every accessor looks the instance up again.
 */
#include "ui/UICUtil/CUIClockWindow.h"

namespace UICUtil {

namespace {

// Calls the given getter on the current clock, or answers null when none exists, so callers must
// test the result.
template <class T>
T* ofClock(T* (CUIClock::*get)())
{
    CUIClock* clock = CUIClock::getInstance();
    return clock != nullptr ? (clock->*get)() : nullptr;
}

}  // namespace

CUIClock::IUIWinClock::IUIWinClock() : IUIWinPopup(true)
{
    UICI::IUIWinAdapter::setClockAction(this);
}

CUIClock::IUIWinClock::~IUIWinClock()
{
    // Withdraws only its own registration; if another window has registered since, that one stays
    // in place.
    if (UICI::IUIWinAdapter::getClockAction() == this) UICI::IUIWinAdapter::setClockAction(nullptr);
}

void CUIClock::IUIWinClock::show(PegThing* window)
{
    // Comes before the popup is shown, so that the widgets start from the current time and alarm
    // and not from values left by an earlier edit.
    if (CUIClock* clock = CUIClock::getInstance()) clock->startSetTime();
    IUIWinPopup::show(window);
}

CUIClock::CActionSetTime* CUIClock::IUIWinClock::getSetTimeAction()
{
    return ofClock(&CUIClock::getSetTimeAction);
}

UIF::CUIFValueModel* CUIClock::IUIWinClock::getTimeAmPm()
{
    return ofClock(&CUIClock::getTimeAmPm);
}

UIF::CUIFValueModel* CUIClock::IUIWinClock::getAlarmAmPm()
{
    return ofClock(&CUIClock::getAlarmAmPm);
}

CUIClock::CModelHour* CUIClock::IUIWinClock::getTimeHour()
{
    return ofClock(&CUIClock::getTimeHour);
}

CUIClock::CModelMinute* CUIClock::IUIWinClock::getTimeMinute()
{
    return ofClock(&CUIClock::getTimeMinute);
}

CUIClock::CModelHour* CUIClock::IUIWinClock::getAlarmHour()
{
    return ofClock(&CUIClock::getAlarmHourModel);
}

CUIClock::CModelMinute* CUIClock::IUIWinClock::getAlarmMinute()
{
    return ofClock(&CUIClock::getAlarmMinuteModel);
}

UICI::IUIAction* CUIClock::IUIWinClock::newAlarmTextAction()
{
    return ofClock(&CUIClock::newAlarmTextAction);
}

}  // namespace UICUtil
