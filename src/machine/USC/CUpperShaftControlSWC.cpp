/*
 * Runs the shaft for sewing from a statechart held in tables, with one branch for a pedal run and
 * one for a kickback. A run goes from kStop through an optional script and the start conditions to
 * kSpeed, then through a positioning state back to kStop. The interface methods store a new speed
 * or stop window first and raise the event afterwards, so the action that follows finds the new
 * value. Two timeouts, m_conditionWait and m_kickbackEnd, serve as triggers of their own; the
 * states that wait for them start them on entry and cancel them on exit.
 */
#include "machine/USC/CUpperShaftControlSWC.h"

#include <algorithm>

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "machine/USC/TraceChannel.h"
#include "parameters/PARI/CParameter.h"

namespace USC {

// The statechart as its rows.
struct CUpperShaftControlSWC::CChart : OXF::OMChartOf<CUpperShaftControlSWC, CChart> {
    // kStop is split by the answer given at the end of a run. kStopZero calls answerStopped on
    // entry; kStopNoZero has no entry action, since the row leading to it has already called
    // answerStoppedNoZero. Both share the LEDs, the stop script and the outgoing rows of kStop.
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kMSSFailed,               kRoot},
        {kInit,                    kRoot},
        {kActive,                  kRoot},
        {kStop,                    kActive},
        {kStopZero,                kStop},
        {kStopNoZero,              kStop},
        {kMoving,                  kActive},
        {kCheckCondition,          kMoving},
        {kRunScript,               kCheckCondition},
        {kCheckStartConditions,    kCheckCondition},
        {kSpeed,                   kMoving},
        {kPosSWC,                  kMoving},
        {kPosMSS,                  kMoving},
        {kPosCondFailed,           kMoving},
        {kWaitCond,                kMoving},
        {kPosCond,                 kMoving},
        {kKickback,                kActive},
        {kWaitPos,                 kKickback},
        {kKbConditions,            kKickback},
        {kKbConditionsRunScript,   kKbConditions},
        {kCheckKickbackConditions, kKbConditions},
        {kRunKickback,             kKickback},
        {kWaitEnd,                 kKickback},
        {kControlLost,             kActive},
    };
    // The exits undo what belongs to a state: watched conditions, the kickback window and the
    // timeouts. They run whichever row leaves the state, so a new transition needs no clean-up of
    // its own. Since kSpeed sets the pedal speed on entry, coming back from kPosMSS sets the speed
    // again.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state                   entry                                     exit
        {kInit,                    {&S::showBlockedLeds, &S::traceStart},    {}},
        {kActive,                  {},                                       &S::ignoreRunConditions},
        {kStop,                    {&S::showReadyLeds, &S::startStopScript}, {}},
        {kStopZero,                &S::answerStopped,                        {}},
        {kMoving,                  &S::showRunningLeds,                      &S::ignoreRunConditions},
        {kCheckStartConditions,    &S::checkStartConditions,                 {}},
        {kSpeed,                   &S::runAtPedalSpeed,                      {}},
        {kPosSWC,                  &S::positionToFixedNeedleStop,            {}},
        {kPosMSS,                  &S::positionToChosenNeedleStop,           {}},
        {kPosCondFailed,           &S::stopInBigWindow,                      {}},
        {kWaitCond,                &S::startConditionWait,                   &S::cancelConditionWait},
        {kPosCond,                 &S::moveToNeedleUpSlow,                   {}},
        {kKickback,                &S::showRunningLeds,                      &S::ignoreKickbackConditions},
        {kWaitPos,                 &S::watchKickbackWindow,                  &S::unwatchKickbackWindow},
        {kCheckKickbackConditions, &S::checkKickbackConditions,              {}},
        {kRunKickback,             &S::showRunningLeds,                      {}},
        {kWaitEnd,                 &S::startKickbackEndWait,                 &S::cancelKickbackEndWait},
    };
    // Inner rows go before those of the parent, and a guarded row has to stand before the
    // unguarded one with the same trigger. In kSpeed, toConditionsFailed leads to kPosCondFailed
    // if stopsAtOnce holds and to kPosSWC if not; during the start check the kMoving row takes it
    // straight to kStop. The OMStay row of kPosCondFailed absorbs a repeated failure, which would
    // otherwise reach that kMoving row and cut the sequence short. From kPosMSS a pedal change
    // resumes sewing; kPosSWC has no such row.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source                  trigger                                guard                      actions                                                target
        {kRoot,                    OXF::OMDefault,                        {},                        &S::answerReady,                                       kInit},
        {kInit,                    toMSSAbort,                            {},                        &S::traceMSSFailed,                                    kMSSFailed},
        {kInit,                    toMSSStop,                             {},                        {},                                                    kActive},
        {kStop,                    toMSSStart,                            {},                        {&S::answerStarted, &S::ignoreRunConditions},          kMoving},
        {kStop,                    toStartFading,                         {},                        &S::ignoreRunConditions,                               kMoving},
        {kStop,                    toMSSKickback,                         {},                        {},                                                    kKickback},
        {kMoving,                  toUMSControlLost,                      {},                        {},                                                    kControlLost},
        {kMoving,                  {toConditionsFailed, toUMSResultStop}, {},                        {},                                                    kStop},
        {kCheckCondition,          OXF::OMDefault,                        &S::startScriptStarted,    {},                                                    kRunScript},
        {kCheckCondition,          OXF::OMDefault,                        {},                        {},                                                    kCheckStartConditions},
        {kCheckCondition,          {toMSSStop, toStop},                   {},                        {},                                                    kStop},
        {kCheckCondition,          toConditionsOk,                        {},                        &S::assertRunConditions,                               kSpeed},
        {kRunScript,               {toScriptFailed, toScriptOk},          {},                        {},                                                    kCheckStartConditions},
        {kSpeed,                   toMSSChange,                           {},                        &S::runAtPedalSpeed,                                   OXF::OMStay},
        {kSpeed,                   toChangeMaxSpeed,                      {},                        &S::runAtNewMaxSpeed,                                  OXF::OMStay},
        {kSpeed,                   toConditionsFailed,                    &S::stopsAtOnce,           {},                                                    kPosCondFailed},
        {kSpeed,                   {toConditionsFailed, toStop},          {},                        {},                                                    kPosSWC},
        {kSpeed,                   toMSSStop,                             {},                        {},                                                    kPosMSS},
        {kPosSWC,                  toConditionsFailed,                    &S::stopsAtOnce,           {},                                                    kPosCondFailed},
        {kPosMSS,                  toMSSChange,                           {},                        {},                                                    kSpeed},
        {kPosMSS,                  toConditionsFailed,                    &S::stopsAtOnce,           {},                                                    kPosCondFailed},
        {kPosMSS,                  toUMSResultStop,                       {},                        &S::answerStoppedNoZero,                               kStopNoZero},
        {kPosCondFailed,           toConditionsFailed,                    {},                        {},                                                    OXF::OMStay},
        {kPosCondFailed,           toUMSResultSoftStop,                   {},                        {},                                                    kWaitCond},
        {kWaitCond,                &S::m_conditionWait,                   {},                        {},                                                    kPosCond},
        {kKickback,                toConditionsFailed,                    {},                        &S::stopInBigWindow,                                   kStop},
        {kKickback,                toUMSResultStop,                       &S::isNotKickbackResult,   {},                                                    kStop},
        {kWaitPos,                 toKickBackNeedleUp,                    {},                        &S::moveToKickbackNeedleStop,                          kRunKickback},
        {kWaitPos,                 toKickBackNeedleDown,                  {},                        {},                                                    kKbConditions},
        {kKbConditions,            OXF::OMDefault,                        &S::kickbackScriptStarted, {},                                                    kKbConditionsRunScript},
        {kKbConditions,            OXF::OMDefault,                        {},                        {},                                                    kCheckKickbackConditions},
        {kKbConditions,            toConditionsOk,                        {},                        {&S::assertKickbackConditions, &S::moveToKickbackNeedleStop}, kRunKickback},
        {kKbConditionsRunScript,   {toScriptFailed, toScriptOk},          {},                        {},                                                    kCheckKickbackConditions},
        {kRunKickback,             OXF::OMCompletion,                     {},                        {},                                                    kWaitEnd},
        {kWaitEnd,                 &S::m_kickbackEnd,                     {},                        {&S::answerStopped, &S::showReadyLeds},                kStop},
        {kControlLost,             toUMSResultStop,                       {},                        {},                                                    kStop},
    };
};

CUpperShaftControlSWC::CUpperShaftControlSWC(OXF::OMThread* thread)
    : OMTableReactive(thread)
{
    makeChart(CChart::table());
    // The check, the observer and the scripts are prepared before startBehavior, because that call
    // already takes the default transition and from then on events can reach guards and actions
    // that use them.
    createKickbackCheck();
    createMachineStateObserver();
    loadStartScript();
    loadStopScript();
    loadKickbackScript();
    const bool started = startBehavior();
    QEL_ASSERT(started);
}

CUpperShaftControlSWC::~CUpperShaftControlSWC()
{
    unsubscribeReceivers();
    cancelTimeout(m_conditionWait);
    cancelTimeout(m_kickbackEnd);
    // Last, after the receivers and both timeouts are gone, so that events they left behind are
    // cancelled as well.
    cancelEvents();
}

// The interface.

void CUpperShaftControlSWC::stopFading()
{
    // The maximum is set before the event is raised, because in kSpeed toChangeMaxSpeed makes
    // runAtNewMaxSpeed apply it to the running shaft.
    setEffectiveMaxSpeed(m_fading.setRequest(getRequestedMaxSpeed()));
    raise(toChangeMaxSpeed);
}

void CUpperShaftControlSWC::startFading()
{
    // Starts a run from standstill: toStartFading has its one row in kStop and enters kMoving
    // without answerStarted, as no MSS start was received.
    setEffectiveMaxSpeed(m_fading.startFading(getFadingSpeed()));
    raise(toStartFading);
}

void CUpperShaftControlSWC::fadeMaxSpeed()
{
    // Sets the same fading speed as startFading but raises toChangeMaxSpeed, which acts on a run
    // already in kSpeed and does not start one from kStop.
    setEffectiveMaxSpeed(m_fading.startFading(getFadingSpeed()));
    raise(toChangeMaxSpeed);
}

void CUpperShaftControlSWC::applyMaxSpeed(std::uint32_t value)
{
    // The effective maximum is what m_fading returns, not the value passed in, so that a request
    // arriving during a fade goes through the fading state.
    setEffectiveMaxSpeed(m_fading.updateRequest(value));
    raise(toChangeMaxSpeed);
}

void CUpperShaftControlSWC::stopAt(const char* window, bool soft)
{
    // A refused soft stop returns before anything is changed: the needle stop window stays as it
    // was and no event is raised.
    if (soft) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
                  "a soft stop is not supported by the sewing control; refused");
        return;
    }
    setNeedleStopWindow(window);
    raise(toStop);
}

void CUpperShaftControlSWC::onToggleStopPosition()
{
    toggleParameter(kNeedleStopIsUp);
}

// The speed.

std::uint32_t CUpperShaftControlSWC::getSpeedLimit()
{
    std::uint32_t sew = 0;
    std::uint32_t qel = 0;
    // Presence is judged by the result of lastValue, not by the number, so a stored 0 counts as a
    // limit. With 800 and 600 the answer is 600; with one of them present that one holds, and with
    // neither kDefaultSpeedLimit.
    const bool hasSew = lastValue(kSewSpeedLimit, sew);
    const bool hasQel = lastValue(kQelSpeedLimit, qel);
    if (hasSew && hasQel) return std::min(sew, qel);
    if (hasSew) return sew;
    if (hasQel) return qel;
    return kDefaultSpeedLimit;
}

std::uint32_t CUpperShaftControlSWC::getMSSSpeed()
{
    // A limit below the speed at 0 % would wrap the formula: the limit holds then.
    const std::uint32_t limit = getSpeedLimit();
    // A limit equal to the minimum also takes the short way. With a minimum of 70 and a limit of
    // 50 the speed is 50, whatever the pedal says.
    std::uint32_t speed = limit <= getMinMSSSpeed() ? limit : CUpperShaftControl::getMSSSpeed();
    std::uint32_t cap = 0;
    // The caps apply to both results above and can push the speed below the pedal minimum. A cap
    // without a value is skipped. For example, 700 with caps of 650 and 500 gives first 650, then
    // 500.
    if (lastValue(kSewMaxSpeed, cap)) speed = std::min(speed, cap);
    if (lastValue(kPresserFootSpeedMax, cap)) speed = std::min(speed, cap);
    return speed;
}

// The statechart.

bool CUpperShaftControlSWC::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    // The pointer is cleared once its timeout is destroyed, so that neither a later cancel nor the
    // transition row that uses it as trigger works with a dead object. True tells the caller that
    // the timeout was one of the two held here; any other gives false.
    if (timeout == m_conditionWait) {
        m_conditionWait = nullptr;
        return true;
    }
    if (timeout == m_kickbackEnd) {
        m_kickbackEnd = nullptr;
        return true;
    }
    return false;
}

void CUpperShaftControlSWC::traceStart()
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Start USC");
}

void CUpperShaftControlSWC::traceMSSFailed()
{
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "could not start MSS");
}

void CUpperShaftControlSWC::startConditionWait()
{
    // The stored pointer is itself the trigger of the row from kWaitCond to kPosCond. After the
    // stop in the big window this wait passes before the slow move to needle up begins.
    m_conditionWait = scheduleTimeout(kWaitMs, nullptr);
}

void CUpperShaftControlSWC::cancelConditionWait()
{
    // Runs on each exit from kWaitCond, so a failure, a stop result or lost control during the
    // wait leaves no timeout that could fire later.
    cancelTimeout(m_conditionWait);
}

void CUpperShaftControlSWC::startKickbackEndWait()
{
    // kRunKickback completes at once, so this wait starts right after the move was sent. Its
    // expiry, not the drive's result, ends a normal kickback; toUMSResultStop ends it early if
    // isNotKickbackResult holds.
    m_kickbackEnd = scheduleTimeout(kWaitMs, nullptr);
}

void CUpperShaftControlSWC::cancelKickbackEndWait()
{
    // Needed when kKickback is left before the time is up, for instance by toConditionsFailed; a
    // leftover timeout would otherwise outlive the kickback it belongs to.
    cancelTimeout(m_kickbackEnd);
}

}  // namespace USC
