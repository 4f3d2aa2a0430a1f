/*
 * Runs the paint accessory's shaft from a statechart held in three tables: states, entry and exit
 * actions, and transitions. Requests and window reports are raised as events, the transition rows
 * choose the next state, and the state's actions send the moves, answers and LED changes. A start
 * goes through three condition checks before kRun moves the needle down; a stop moves it up. The
 * start set is kept in m_savedStartSet while the two module checks put their own sets in its
 * place.
 */
#include "machine/USC/CUpperShaftControlPennaro.h"

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "machine/USC/TraceChannel.h"

namespace USC {

// The statechart as its rows.
struct CUpperShaftControlPennaro::CChart : OXF::OMChartOf<CUpperShaftControlPennaro, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kMMSFailed,            kRoot},
        {kInit,                 kRoot},
        {kActive,               kRoot},
        {kStop,                 kActive},
        {kMoving,               kActive},
        {kCheckConditions,      kMoving},
        {kCheckPreConditions,   kCheckConditions},
        {kModuleAttached,       kCheckPreConditions},
        {kModuleReady,          kCheckPreConditions},
        {kCheckStartConditions, kCheckConditions},
        {kWaitCondSoft,         kMoving},
        {kRun,                  kMoving},
        {kPosNeedleDown,        kRun},
        {kNeedleDown,           kRun},
        {kSoftStop,             kMoving},
        {kPosNeedleUp,          kSoftStop},
        {kNeedleUp,             kSoftStop},
        {kPosStop,              kMoving},
    };
    // restoreStartSet sits on the exit of kCheckPreConditions, so it runs however the module
    // checks end, whether by success, failure, soft stop or timer. On success it also runs before
    // the entry of kCheckStartConditions, which therefore checks the real start set. The
    // needle-down move belongs to the entry of kRun, so a resume from kSoftStop sends it again,
    // while a change between kPosNeedleDown and kNeedleDown does not.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state                entry                                                    exit
        {kInit,                 &S::answerReady,                                         &S::notifyHardStop},
        {kStop,                 {&S::notifyHardStop, &S::answerStopped, &S::showStopLeds}, {}},
        {kMoving,               &S::showRunningLeds,                                     {&S::answerStopped, &S::ignoreRunConditions}},
        {kCheckPreConditions,   {},                                                      &S::restoreStartSet},
        {kModuleAttached,       &S::checkModuleAttached,                                 {}},
        {kModuleReady,          &S::checkModuleReady,                                    {}},
        {kCheckStartConditions, &S::checkStartConditions,                                {}},
        {kRun,                  {&S::assertRunConditions, &S::moveToNeedleDown},         {}},
        {kNeedleDown,           &S::notifyStarted,                                       {}},
        {kPosNeedleUp,          &S::softStopToNeedleUp,                                  {}},
        {kNeedleUp,             &S::noteSoftStopped,                                     {}},
        {kPosStop,              &S::stopToNeedleUp,                                      {}},
    };
    // A row of an inner state takes precedence over one of its parent, and toConditionsOk relies
    // on this. The first one takes kModuleAttached to kModuleReady by its own row, the second
    // leaves by the kCheckPreConditions row to kCheckStartConditions, the third by the
    // kCheckConditions row to kRun. Likewise toEnterNeedleUpWindow leads from kPosNeedleUp to
    // kNeedleUp, but from kPosStop it uses the kMoving row, which sends the return move and stops.
    // No row leaves kMMSFailed.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source               trigger                  guard  actions                                         target
        {kRoot,                 OXF::OMDefault,          {},    {},                                             kInit},
        {kInit,                 toMSSAbort,              {},    {},                                             kMMSFailed},
        {kInit,                 toMSSStop,               {},    {},                                             kActive},
        {kStop,                 toMSSStart,              {},    &S::answerStarted,                              kMoving},
        {kStop,                 toRecDisableStart,       {},    &S::showBlockedLeds,                            OXF::OMStay},
        {kStop,                 toRecEnableStart,        {},    &S::showSoftStopLeds,                           OXF::OMStay},
        {kMoving,               toConditionsFailed,      {},    {&S::ignoreRunConditions, &S::stopToNeedleUp},  kStop},
        {kMoving,               toEnterNeedleUpWindow,   {},    &S::returnToNeedleUpAndStop,                    kStop},
        {kModuleAttached,       toConditionsOk,          {},    {},                                             kModuleReady},
        {kCheckPreConditions,   toConditionsOk,          {},    {},                                             kCheckStartConditions},
        {kCheckConditions,      toConditionsOk,          {},    {},                                             kRun},
        {kCheckConditions,      toSoftStop,              {},    {},                                             kWaitCondSoft},
        {kCheckConditions,      toTimerReceived,         {},    {},                                             kStop},
        {kWaitCondSoft,         toConditionsOk,          {},    {},                                             kSoftStop},
        {kRun,                  toSoftStop,              {},    {},                                             kSoftStop},
        {kRun,                  toStop,                  {},    {},                                             kPosStop},
        {kRun,                  toMSSStop,               {},    &S::stopToNeedleUp,                             kStop},
        {kPosNeedleDown,        toEnterNeedleDownWindow, {},    {},                                             kNeedleDown},
        {kNeedleDown,           toLeaveNeedleDownWindow, {},    {},                                             kPosNeedleDown},
        {kSoftStop,             toResumeSoftStop,        {},    {},                                             kRun},
        {kSoftStop,             toMSSStop,               {},    &S::stopToNeedleUp,                             kStop},
        {kPosNeedleUp,          toEnterNeedleUpWindow,   {},    {},                                             kNeedleUp},
        {kNeedleUp,             toLeaveNeedleUpWindow,   {},    {},                                             kPosNeedleUp},
        {kNeedleUp,             toStop,                  {},    {},                                             kPosStop},
    };
};

CUpperShaftControlPennaro::CUpperShaftControlPennaro(OXF::OMThread* thread)
    : OMTableReactive(thread)
{
    // The chart has to be in place before startBehavior, which takes the default transition into
    // kInit and so answers ready.
    makeChart(CChart::table());
    registerWindow(kNeedleDownWindow, 0);
    registerWindow(kNeedleUpWindow, 0);
    const bool started = startBehavior();
    QEL_ASSERT(started);
}

CUpperShaftControlPennaro::~CUpperShaftControlPennaro()
{
    unsubscribeConditionResults();
    unregisterWindow(kNeedleDownWindow);
    unregisterWindow(kNeedleUpWindow);
    unsubscribeReceivers();
    UMSI::CMsgUMSDisableStart::CMsgUMSDisableStartReceiver::leave();
    // Comes after the receivers are dropped, so that events they raised up to then are cancelled
    // too.
    cancelEvents();
}

void CUpperShaftControlPennaro::raiseMSSStopNozero()
{
    // In these states the answer is given directly and the state stays as it is. For kInit this
    // matters, because toMSSStop there would lead on to kActive.
    if (isIn(kStop) || isIn(kInit) || isIn(kMMSFailed)) {
        answerStopped();
    } else {
        raise(toMSSStop);
    }
}

void CUpperShaftControlPennaro::receive(const UMSI::CMsgUMSDisableStart& message)
{
    // These events have rows in kStop alone, where they change the LEDs. A message arriving during
    // a run shows its effect later, when the entry of kStop asks isStartDisabled again.
    raise(message.getSet() ? toRecDisableStart : toRecEnableStart);
}

void CUpperShaftControlPennaro::receive(const UMSI::CMsgUMSPositionWindowReached& report)
{
    const bool in = report.getInWindow();
    // This class registers two windows, so a name other than the needle-down one is read as
    // needle-up. A third window would need its own test here.
    if (report.getWindowName() == kNeedleDownWindow) {
        raise(in ? toEnterNeedleDownWindow : toLeaveNeedleDownWindow);
    } else {
        raise(in ? toEnterNeedleUpWindow : toLeaveNeedleUpWindow);
    }
}

// The statechart.

void CUpperShaftControlPennaro::showStopLeds()
{
    UMSI::CMsgUMSDisableStart::isStartDisabled() ? showBlockedLeds() : showSoftStopLeds();
}

void CUpperShaftControlPennaro::checkModuleAttached()
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "enter state moduleAttached");
    // Saved before the set is replaced. checkModuleReady replaces it again without saving, as it
    // would otherwise store the module set and lose the real one.
    m_savedStartSet = getStartSet();
    setStartConditionSet(kModuleAttachedSet);
    checkStartConditions();
}

void CUpperShaftControlPennaro::checkModuleReady()
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "enter state moduleReady");
    setStartConditionSet(kModuleReadySet);
    checkStartConditions();
}

void CUpperShaftControlPennaro::restoreStartSet()
{
    setStartConditionSet(m_savedStartSet);
}

void CUpperShaftControlPennaro::softStopToNeedleUp()
{
    // Runs again when the needle leaves the window during a soft stop: kNeedleUp goes back to
    // kPosNeedleUp, and its entry repeats the move.
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "enter state_PosNeedleUp");
    moveToNeedleUp(true);
}

void CUpperShaftControlPennaro::noteSoftStopped()
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "enter state_NeedleUp");
    // Reports a soft stop, unlike notifyHardStop. answerStopped is not called yet, because
    // kNeedleUp still lies within kMoving and that answer belongs to the exit of kMoving.
    notifyStopped(true);
}

}  // namespace USC
