/*
 * Turns requests, condition results, script results and move results into events for a statechart
 * that runs and stops the upper shaft. A start passes the module checks, then the start script if
 * one runs, then the start conditions, before the shaft runs in kRun. The public methods mostly
 * just raise an event; the rows in CChart decide what it means in the current state, and the small
 * action methods send the moves and set the lights. The actions share the needle-stop window, the
 * commanded speed and the start set's name, so one action often works with what an earlier one
 * left there.
 */
#include "machine/USC/CUpperShaftControlEMC.h"

#include <algorithm>

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "machine/USC/TraceChannel.h"

namespace USC {

// The statechart as its rows.
struct CUpperShaftControlEMC::CChart : OXF::OMChartOf<CUpperShaftControlEMC, CChart> {
    // Each row names a state and the parent it lies in, and a parent stands above its children.
    // The rows keep the order of the State enum. The nesting matters for the transitions: an event
    // that a state has no row for is left to its parents, so moving a state to another parent
    // changes which stops and results it reacts to.
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kInit,                 kRoot},
        {kMSSFailed,            kRoot},
        {kActive,               kRoot},
        {kStop,                 kActive},
        {kMoving,               kActive},
        {kWaitCondition,        kMoving},
        {kCheckPreConditions,   kWaitCondition},
        {kModuleAttached,       kCheckPreConditions},
        {kModuleReady,          kCheckPreConditions},
        {kRunScript,            kWaitCondition},
        {kCheckStartConditions, kWaitCondition},
        {kRun,                  kMoving},
        {kPosMSS,               kMoving},
        {kPosEMC,               kMoving},
        {kSoft,                 kMoving},
        {kPosSoft,              kSoft},
        {kSoftstop,             kSoft},
        {kSubmode,              kSoft},
        {kStoppedInSubmode,     kSoft},
        {kResumeToStop,         kSoft},
        {kResumeScript,         kMoving},
        {kWaitStopScript,       kMoving},
        {kScriptStopped,        kMoving},
        {kWaitScriptSoft,       kMoving},
        {kWaitCondSoft,         kMoving},
    };
    // Entry and exit actions hold for each way into or out of a state, so cleanup such as
    // restoreStartSet and abortStartScript sits here and not in single transitions. kSoft ignores
    // the run conditions on entry because two of the ways in, from kWaitScriptSoft and
    // kWaitCondSoft, do not do so themselves. kResumeScript sets the running lights and asserts
    // the run conditions again: it lies inside kMoving, whose entry is not repeated, and it leads
    // to kRun without passing kWaitCondition.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state                entry                                          exit
        {kStop,                 &S::showStopLeds,                              {}},
        {kMoving,               &S::showRunningLeds,                           {}},
        {kCheckPreConditions,   {},                                            &S::restoreStartSet},
        {kModuleAttached,       &S::checkModuleAttached,                       {}},
        {kModuleReady,          &S::checkModuleReady,                          {}},
        {kRunScript,            {},                                            &S::abortStartScript},
        {kCheckStartConditions, &S::checkStartConditions,                      {}},
        {kRun,                  &S::runAtPedalSpeed,                           {}},
        {kPosEMC,               &S::stopAtTop,                                 {}},
        {kSoft,                 &S::ignoreRunConditions,                       {}},
        {kSubmode,              &S::traceEnterSubmode,                         &S::traceLeaveSubmode},
        {kResumeToStop,         &S::resumeToNeedleStop,                        {}},
        {kResumeScript,         {&S::showRunningLeds, &S::assertRunConditions}, {}},
        {kWaitStopScript,       {},                                            &S::moveToTop},
        {kScriptStopped,        &S::moveToTop,                                 {}},
    };
    // The same event means different things by state. The first toConditionsOk takes
    // kModuleAttached to kModuleReady; the second leaves kCheckPreConditions for kRunScript, or
    // for kCheckStartConditions when the guard is false; the one after the start conditions takes
    // kWaitCondition to kRun. The guarded row must stay ahead of its unguarded twin. Rows with
    // OMStay also keep an event from the parents: without kSoft's row, a toUMSResultSoftStop in
    // kSubmode would reach kActive and fall back to kStop, and without kRunScript's row a
    // toConditionsFailed would end the start.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source               trigger                                 guard                     actions                                          target
        {kRoot,                 OXF::OMDefault,                         {},                       &S::answerReady,                                 kInit},
        {kInit,                 toMSSAbort,                             {},                       &S::traceMSSFailed,                              kMSSFailed},
        {kInit,                 toMSSStop,                              {},                       {},                                              kActive},
        {kActive,               OXF::OMDefault,                         {},                       &S::answerStopped,                               kStop},
        {kActive,               toUMSResultSoftStop,                    {},                       &S::traceSoftStopAtActive,                       kActive},
        {kStop,                 toRecDisableStart,                      {},                       &S::showBlockedLeds,                             OXF::OMStay},
        {kStop,                 toRecEnableStart,                       {},                       &S::showSoftStopLeds,                            OXF::OMStay},
        {kStop,                 toMSSStart,                             {},                       &S::answerStarted,                               kMoving},
        {kMoving,               {toConditionsFailed, toMSSStop, toUMSResultStop}, {},             {&S::answerStopped, &S::ignoreRunConditions},    kStop},
        {kMoving,               toScriptFailed,                         {},                       {&S::answerStopped, &S::ignoreRunConditions},    kStop},
        {kWaitCondition,        toSoftStop,                             {},                       {},                                              kWaitCondSoft},
        {kWaitCondition,        toConditionsOk,                         {},                       &S::assertRunConditions,                         kRun},
        {kCheckPreConditions,   toConditionsOk,                         &S::startScriptStarted,   {},                                              kRunScript},
        {kCheckPreConditions,   toConditionsOk,                         {},                       {},                                              kCheckStartConditions},
        {kModuleAttached,       toConditionsOk,                         {},                       {},                                              kModuleReady},
        {kRunScript,            {toConditionsFailed, toConditionsOk},   {},                       {},                                              OXF::OMStay},
        {kRunScript,            toScriptOk,                             {},                       {},                                              kCheckStartConditions},
        {kRun,                  {toMSSChange, toChangeMaxSpeed},        {},                       &S::runAtPedalSpeed,                             OXF::OMStay},
        {kRun,                  {toConditionsFailed, toStop},           {},                       {},                                              kPosEMC},
        {kRun,                  toMSSStop,                              {},                       &S::positionToFixedNeedleStop,                   kPosMSS},
        {kRun,                  toSoftStop,                             {},                       {&S::softStopToNeedleStop, &S::ignoreRunConditions}, kSoft},
        {kPosMSS,               toMSSChange,                            {},                       {},                                              kRun},
        {kSoft,                 toUMSResultSoftStop,                    {},                       {},                                              OXF::OMStay},
        {kSoft,                 toResumeSoftStop,                       &S::resumeScriptStarted,  {},                                              kResumeScript},
        {kPosSoft,              {toMSSStop, toStop},                    {},                       {},                                              kResumeToStop},
        {kPosSoft,              toUMSResultSoftStop,                    {},                       {},                                              kSoftstop},
        {kSoftstop,             {toMSSStop, toStop},                    {},                       {},                                              kResumeToStop},
        {kSoftstop,             toUMSResultSoftStop,                    {},                       {},                                              OXF::OMStay},
        {kSoftstop,             toEnterSubmode,                         {},                       {},                                              kSubmode},
        {kSubmode,              toLeaveSubmode,                         {},                       {},                                              kSoftstop},
        {kSubmode,              {toMSSStop, toStop},                    {},                       {},                                              kStoppedInSubmode},
        {kStoppedInSubmode,     toLeaveSubmode,                         {},                       {},                                              kResumeToStop},
        {kResumeToStop,         toUMSResultSoftStop,                    {},                       {},                                              OXF::OMStay},
        {kResumeScript,         {toConditionsFailed, toMSSStop, toStop}, {},                      {},                                              kWaitStopScript},
        {kResumeScript,         toUMSResultSoftStop,                    {},                       {},                                              kWaitStopScript},
        {kResumeScript,         {toScriptFailed, toScriptOk},           {},                       {},                                              kRun},
        {kResumeScript,         toSoftStop,                             {},                       {},                                              kWaitScriptSoft},
        {kResumeScript,         toConditionsOk,                         {},                       {},                                              OXF::OMStay},
        {kWaitStopScript,       {toScriptFailed, toScriptOk},           {},                       {},                                              kScriptStopped},
        {kWaitScriptSoft,       {toScriptFailed, toScriptOk},           {},                       {},                                              kSoft},
        {kWaitScriptSoft,       toUMSResultSoftStop,                    {},                       {},                                              kScriptStopped},
        {kWaitCondSoft,         toResumeSoftStop,                       {},                       {},                                              kWaitCondition},
        {kWaitCondSoft,         toConditionsOk,                         {},                       &S::softStopToNeedleStop,                        kSoft},
    };
};

CUpperShaftControlEMC::CUpperShaftControlEMC(OXF::OMThread* thread)
    : OMTableReactive(thread)
{
    // The chart and the scripts have to be in place before startBehavior, which takes the root's
    // default row, answers ready and enters kInit.
    makeChart(CChart::table());
    createKickbackCheck();
    createMachineStateObserver();
    loadStartScript();
    loadResumeScript();
    const bool started = startBehavior();
    // The call stands outside the assertion, so starting does not depend on the macro evaluating
    // its argument.
    QEL_ASSERT(started);
}

CUpperShaftControlEMC::~CUpperShaftControlEMC()
{
    // The receivers go first and the events last. In the other order a message arriving in between
    // could raise a new event after the pending ones had been cancelled.
    unsubscribeReceivers();
    UMSI::CMsgUMSDisableStart::CMsgUMSDisableStartReceiver::leave();
    cancelEvents();
}

void CUpperShaftControlEMC::stopNeedleUp(bool soft)
{
    // The window is set before the event goes out, because softStopToNeedleStop and
    // resumeToNeedleStop read it back through getNeedleStopWindow. The hard stop from kRun does
    // not need it, since stopAtTop names the same window itself.
    setNeedleStopWindow(kEmbroideryNeedleStopTop);
    soft ? raise(toSoftStop) : raiseStop();
}

void CUpperShaftControlEMC::resume()
{
    // Start is enabled first, so whatever the event sets off already finds it enabled. Only kSoft
    // and kWaitCondSoft have a row for toResumeSoftStop; in other states the event changes
    // nothing.
    enableStart();
    raise(toResumeSoftStop);
}

void CUpperShaftControlEMC::raiseMSSStopNozero()
{
    // These states are answered directly. kStop and kMSSFailed have no row for toMSSStop, so the
    // request would get no reply there, and in kInit the event would be taken as the step to
    // kActive. The answer leaves the state as it is.
    if (isIn(kStop) || isIn(kInit) || isIn(kMSSFailed)) {
        answerStopped();
    } else {
        raise(toMSSStop);
    }
}

void CUpperShaftControlEMC::receive(const UMSI::CMsgUMSDisableStart& message)
{
    // Only kStop has rows for these two events, and they change just the lights. A message that
    // arrives in another state is not lost for the display, as showStopLeds asks for the current
    // setting when kStop is entered.
    raise(message.getSet() ? toRecDisableStart : toRecEnableStart);
}

std::uint32_t CUpperShaftControlEMC::getSpeedLimit()
{
    // kNoLimit marks that nothing has been found yet, and it has to be larger than a real limit
    // for the minimum to work. With 800 and 600 published and the third id without a value, the
    // result is 600.
    std::uint32_t limit = kNoLimit;
    for (std::int32_t id : {kEbySpeedLimit, kQelSpeedLimit, kPresserFootSpeedMax}) {
        std::uint32_t value = 0;
        // An id without a value is skipped, otherwise the 0 that value starts with would pull the
        // limit down to 0. A 0 that really was published does count.
        if (lastValue(id, value)) limit = std::min(limit, value);
    }
    return limit == kNoLimit ? kDefaultSpeedLimit : limit;
}

void CUpperShaftControlEMC::softStopToNeedleStop()
{
    // The second argument marks the soft move; resumeToNeedleStop sends the same window with false
    // there. It is called from kRun and from kWaitCondSoft, in both cases on the way into kSoft.
    move(getNeedleStopWindow(), true, 1, 0, getPosSpeed());
    // The positioning speed becomes the commanded one, so a later resumeToNeedleStop, which moves
    // at getCommandedSpeed, goes on at this speed and not at the former running speed.
    setCommandedSpeed(getPosSpeed());
}

// The statechart.

void CUpperShaftControlEMC::showStopLeds()
{
    // Read afresh on each entry to kStop, since the setting may have changed while the shaft was
    // moving.
    UMSI::CMsgUMSDisableStart::isStartDisabled() ? showBlockedLeds() : showSoftStopLeds();
}

void CUpperShaftControlEMC::checkModuleAttached()
{
    // The name must be saved before it is replaced. Only this first check saves it: by the time of
    // checkModuleReady the start set already carries the name of the first module set.
    m_savedStartSet = getStartSet();
    setStartConditionSet(kModuleAttachedSet);
    checkStartConditions();
}

void CUpperShaftControlEMC::checkModuleReady()
{
    // No saving here, as getStartSet would now return kModuleAttachedSet and the real name would
    // be overwritten.
    setStartConditionSet(kModuleReadySet);
    checkStartConditions();
}

void CUpperShaftControlEMC::restoreStartSet()
{
    // Runs as the exit action of kCheckPreConditions, so the name comes back whether the checks
    // passed, failed or were cut short by a stop. It also comes before the entry of
    // kCheckStartConditions, which therefore checks the real start set.
    setStartConditionSet(m_savedStartSet);
}

void CUpperShaftControlEMC::stopAtTop()
{
    // Differs from moveToTop only in the fourth argument, 1 here and 0 there. The state stays
    // kPosEMC until toUMSResultStop reaches kMoving's row, which answers stopped and goes to
    // kStop.
    sendMove(kEmbroideryNeedleStopTop, false, 1, 1, getCommandedSpeed());
}

void CUpperShaftControlEMC::moveToTop()
{
    // Used around the end of a resume script that was interrupted by a stop; the shaft then goes
    // to the top instead of back to kRun.
    sendMove(kEmbroideryNeedleStopTop, false, 1, 0, getCommandedSpeed());
}

void CUpperShaftControlEMC::resumeToNeedleStop()
{
    // Turns a soft stop into a full one: same window, but the move is no longer soft. The
    // soft-stop result is held back in kResumeToStop, so only toUMSResultStop reports this move as
    // finished.
    move(getNeedleStopWindow(), false, 1, 0, getCommandedSpeed());
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "resumeToStop");
}

void CUpperShaftControlEMC::traceEnterSubmode()
{
    // The sub-mode sends no move of its own. A stop request during it leads to kStoppedInSubmode,
    // and the move follows after toLeaveSubmode.
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Enter submode");
}

void CUpperShaftControlEMC::traceLeaveSubmode()
{
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Leave submode");
}

void CUpperShaftControlEMC::traceMSSFailed()
{
    // Reached only from kInit on toMSSAbort. kMSSFailed has no row leading out of it, so the
    // object stays there.
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "could not start MSS");
}

void CUpperShaftControlEMC::traceSoftStopAtActive()
{
    // Marks a soft-stop result that no state below kActive took, for instance one arriving in
    // kRun. The row targets kActive itself, so its default row runs again, answers stopped and
    // ends in kStop.
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Transition 11 Softstop at active");
}

}  // namespace USC
