/*
 * Controls the shaft through sewing, kickback and fading, each with its own branch of a statechart
 * under kActive. Three kinds of messages come in: machine requests, shaft move results and sew
 * results; the receive methods filter them and raise events, and the rows in CChart choose the
 * actions. Sewing and fading first run the start script if there is one, then check the start
 * conditions. A sewing run ends with the result of its own sew command, whereas kickback and
 * fading end with a shaft result. The command number, the move number and the end timer tie these
 * late replies to the right run.
 */
#include "machine/USC/CUpperShaftControlKMT.h"

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "machine/USC/TraceChannel.h"

namespace USC {

// The statechart as its rows.
struct CUpperShaftControlKMT::CChart : OXF::OMChartOf<CUpperShaftControlKMT, CChart> {
    // Each row gives a state and its parent, with the parent listed first. kMoving, kKickback and
    // kFading are separate branches, so a row on one of them, such as the stop on toASLStop, holds
    // for that branch alone. kWaitCondition and kWaitConditon are two different states, the first
    // for sewing and the second for fading.
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kInit,                             kRoot},
        {kMSSFailed,                        kRoot},
        {kActive,                           kRoot},
        {kStop,                             kActive},
        {kMoving,                           kActive},
        {kWaitCondition,                    kMoving},
        {kRunScript,                        kWaitCondition},
        {kCheckStartConditions,             kWaitCondition},
        {kSpeed,                            kMoving},
        {kPosSWC,                           kMoving},
        {kPosMSS,                           kMoving},
        {kKickback,                         kActive},
        {kWaitPos,                          kKickback},
        {kKbCondition,                      kKickback},
        {kKbConditionRunScript,             kKbCondition},
        {kCheckCondition,                   kKbCondition},
        {kRunKickback,                      kKickback},
        {kWaitEnd,                          kKickback},
        {kFading,                           kActive},
        {kWaitConditon,                     kFading},
        {kWaitConditonRunScript,            kWaitConditon},
        {kWaitConditonCheckStartConditions, kWaitConditon},
        {kRunFading,                        kFading},
        {kPosFading,                        kFading},
    };
    // Pairs of entry and exit actions keep things balanced however a state is left: kWaitPos
    // watches the window only while it is active, kWaitEnd cancels its timer, and kKickback drops
    // its conditions on the way out. In kRunFading the conditions are asserted before fadeRun
    // starts the movement, so a failure during the run is noticed and leads to kPosFading.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state                            entry                                     exit
        {kActive,                           {},                                       &S::showBlockedLeds},
        {kStop,                             &S::showReadyLeds,                        {}},
        {kMoving,                           &S::showRunningLeds,                      {}},
        {kCheckStartConditions,             &S::checkStartConditions,                 {}},
        {kKickback,                         &S::showBlockedLeds,                      &S::ignoreKickbackConditions},
        {kWaitPos,                          &S::watchKickbackWindow,                  &S::unwatchKickbackWindow},
        {kCheckCondition,                   &S::checkKickbackConditions,              {}},
        {kWaitEnd,                          &S::startEndWait,                         &S::cancelEndWait},
        {kFading,                           &S::showBlockedLeds,                      {}},
        {kWaitConditonCheckStartConditions, &S::checkStartConditions,                 {}},
        {kRunFading,                        {&S::assertRunConditions, &S::fadeRun},   {}},
        {kPosFading,                        &S::fadeStopInBigWindow,                  &S::ignoreRunConditions},
    };
    // Inner rows override outer ones. In kSpeed a toConditionsFailed goes to kPosSWC, where the
    // run waits for toASLStop; in kWaitCondition, where nothing is sewing yet, it reaches
    // kMoving's row and stops at once. A toMSSStop in kSpeed is answered immediately and waits in
    // kPosMSS, from where a new toMSSStart can sew on; a toStop gets its answer only with
    // toASLStop. Where two default rows share a source, the guarded one must come first, as the
    // other is the fallback for a false guard. A script result, ok or failed, leads on to the
    // condition check.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source                           trigger                                guard                      actions                                                       target
        {kRoot,                             OXF::OMDefault,                        {},                        &S::answerReady,                                              kInit},
        {kInit,                             toMSSAbort,                            {},                        &S::traceMSSFailed,                                           kMSSFailed},
        {kInit,                             toMSSStop,                             {},                        {},                                                           kActive},
        {kActive,                           OXF::OMDefault,                        {},                        &S::answerStopped,                                            kStop},
        {kStop,                             toMSSStart,                            {},                        &S::answerStarted,                                            kMoving},
        {kStop,                             toStartFading,                         {},                        &S::ignoreRunConditions,                                      kFading},
        {kStop,                             toMSSKickback,                         {},                        {},                                                           kKickback},
        {kMoving,                           {toConditionsFailed, toASLStop},       {},                        {&S::answerStopped, &S::ignoreRunConditions},                 kStop},
        {kWaitCondition,                    OXF::OMDefault,                        &S::startScriptStarted,    {},                                                           kRunScript},
        {kWaitCondition,                    OXF::OMDefault,                        {},                        {},                                                           kCheckStartConditions},
        {kWaitCondition,                    {toMSSStop, toStop},                   {},                        &S::answerStopped,                                            kStop},
        {kWaitCondition,                    toConditionsOk,                        {},                        {&S::assertRunConditions, &S::sewStart},                      kSpeed},
        {kRunScript,                        {toScriptFailed, toScriptOk},          {},                        {},                                                           kCheckStartConditions},
        {kSpeed,                            toConditionsFailed,                    {},                        &S::sewConditionsFailed,                                      kPosSWC},
        {kSpeed,                            toMSSStop,                             {},                        {&S::sewStop, &S::answerStopped},                             kPosMSS},
        {kSpeed,                            toStop,                                {},                        &S::sewStop,                                                  kPosSWC},
        {kPosMSS,                           toMSSStart,                            {},                        {&S::answerStarted, &S::sewStart},                            kSpeed},
        {kKickback,                         {toConditionsFailed, toUMSResultStop}, {},                        &S::answerStopped,                                            kStop},
        {kWaitPos,                          toKickBackNeedleUp,                    {},                        &S::moveToKickbackNeedleStop,                                 kRunKickback},
        {kWaitPos,                          toKickBackNeedleDown,                  {},                        {},                                                           kKbCondition},
        {kKbCondition,                      OXF::OMDefault,                        &S::kickbackScriptStarted, {},                                                           kKbConditionRunScript},
        {kKbCondition,                      OXF::OMDefault,                        {},                        {},                                                           kCheckCondition},
        {kKbCondition,                      toConditionsOk,                        {},                        {&S::assertKickbackConditions, &S::moveToKickbackNeedleStop}, kRunKickback},
        {kKbConditionRunScript,             {toScriptFailed, toScriptOk},          {},                        {},                                                           kCheckCondition},
        {kRunKickback,                      toMSSKickbackEnd,                      {},                        {},                                                           kWaitEnd},
        // The ready lights once more after stop's own.
        {kWaitEnd,                          &S::m_endTimeout,                      {},                        {&S::answerStopped, &S::showReadyLeds},                       kStop},
        {kFading,                           toConditionsFailed,                    {},                        {},                                                           kStop},
        {kFading,                           {toUMSResultStop, toStop},             {},                        &S::answerStopped,                                            kStop},
        {kWaitConditon,                     OXF::OMDefault,                        &S::startScriptStarted,    {},                                                           kWaitConditonRunScript},
        {kWaitConditon,                     OXF::OMDefault,                        {},                        {},                                                           kWaitConditonCheckStartConditions},
        {kWaitConditon,                     toConditionsOk,                        {},                        {},                                                           kRunFading},
        {kWaitConditonRunScript,            {toScriptFailed, toScriptOk},          {},                        {},                                                           kWaitConditonCheckStartConditions},
        {kRunFading,                        {toConditionsFailed, toStop},          {},                        {},                                                           kPosFading},
    };
};

CUpperShaftControlKMT::CUpperShaftControlKMT(OXF::OMThread* thread)
    : OMTableReactive(thread)
{
    // The chart and the three scripts must be ready before startBehavior, because from then on the
    // rows may call for them. Starting answers ready and leaves the object in kInit, waiting for
    // the first toMSSStop or toMSSAbort.
    makeChart(CChart::table());
    createKickbackCheck();
    createMachineStateObserver();
    loadStartScript();
    loadStopScript();
    loadKickbackScript();
    const bool started = startBehavior();
    // The result is taken in its own statement, so the start happens whatever the macro does with
    // its argument.
    QEL_ASSERT(started);
}

CUpperShaftControlKMT::~CUpperShaftControlKMT()
{
    // Everything that can still raise an event is shut off first: the common receivers, the sew
    // result receiver and the end timer. cancelEvents comes last so that it also covers what they
    // raised up to that point.
    unsubscribeReceivers();
    ASLI::CMsgASLSewResult::CMsgASLSewResultReceiver::leave();
    cancelTimeout(m_endTimeout);
    cancelEvents();
}

// The inputs.

void CUpperShaftControlKMT::receive(const MSSI::CMsgMSSSet& request)
{
    // Kept before any event is raised, so the stored request is already this one when the
    // statechart reacts. A state that the switch does not handle is kept too, but raises nothing.
    keepRequest(request);
    switch (request.getState()) {
    case MSSI::eStop: raise(toMSSStop); break;
    case MSSI::eStartFC:
    case MSSI::eStartSU:
        // Both start states raise the same event, so this flag is what keeps them apart: true for
        // eStartFC, false for eStartSU. It has to be set before the raise, or the start could run
        // with the flag of the previous one.
        m_startStateOne = request.getState() == MSSI::eStartFC;
        raise(toMSSStart);
        break;
    // One request state covers both ends of the kickback: a value of 1 raises toMSSKickback, a
    // value of 0 raises toMSSKickbackEnd. The end has a row only in kRunKickback, where it starts
    // the closing wait.
    case MSSI::eKickback: raise(request.getValue() != 0 ? toMSSKickback : toMSSKickbackEnd); break;
    case MSSI::eAbort: raise(toMSSAbort); break;
    default: break;
    }
}

void CUpperShaftControlKMT::receive(const UMSI::CMsgUMSResult& result)
{
    const std::int32_t state = result.getState();
    const std::int32_t reason = result.getReason();
    // The observer may be null, so each use is checked; the events do not depend on it. It is told
    // of results whatever their id, as it follows the shaft and not one particular move.
    CMachineStateObserver* observer = getMachineStateObserver();
    if (state == -1) {
        if (observer != nullptr) observer->toStop();
        // A state of -1 raises the stop without comparing the id, so it counts even if it belongs
        // to another move. With reason 3 only the observer hears of it.
        if (reason != 3) raise(toUMSResultStop);
    } else if (state == 1) {
        if (observer != nullptr) observer->toRun();
    } else if (state == 0 && reason != 5) {
        if (observer != nullptr) observer->toStop();
    }
    // A normal end counts only for the move sent last. With move number 12, id 12 and state 0
    // raise the stop, while id 11 only informs the observer; with reason 5 neither happens. As
    // this needs state 0 and the raise above needs -1, one result never raises the event twice.
    if (result.getId() == getMoveNumber() && state == 0 && reason != 5) raise(toUMSResultStop);
}

void CUpperShaftControlKMT::receive(const ASLI::CMsgASLSewResult& result)
{
    // Only the result for the current sew command counts, so a late one from an earlier command
    // cannot end the present run. The event has its row on kMoving, which answers stopped, ignores
    // the run conditions and goes to kStop.
    if (result.isDoneFor(m_sewCommandNumber)) raise(toASLStop);
}

// The statechart.

bool CUpperShaftControlKMT::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    // Returns false for a timer that is not the end timer and leaves the member alone. For its own
    // timer it clears the pointer, so that cancelEndWait and the destructor do not work on an
    // object that is gone.
    if (timeout != m_endTimeout) return false;
    m_endTimeout = nullptr;
    return true;
}

void CUpperShaftControlKMT::traceMSSFailed()
{
    // Comes with the step from kInit to kMSSFailed, which has no row leading out, so later
    // requests are kept but change no state.
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "could not start MSS");
}

void CUpperShaftControlKMT::startEndWait()
{
    // The pointer is kept for two reasons: the row out of kWaitEnd uses this member as its
    // trigger, and cancelEndWait needs it. When kWaitMs has passed, the row answers stopped and
    // returns to kStop.
    m_endTimeout = scheduleTimeout(kWaitMs, nullptr);
}

void CUpperShaftControlKMT::cancelEndWait()
{
    // Needed because kWaitEnd can be left early: a toConditionsFailed or toUMSResultStop takes
    // kKickback's row to kStop while the timer is still running.
    cancelTimeout(m_endTimeout);
}

}  // namespace USC
