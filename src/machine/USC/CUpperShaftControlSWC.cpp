#include "machine/USC/CUpperShaftControlSWC.h"

#include <algorithm>
#include <iterator>

#include "framework/OXF/OMMainThread.h"
#include "framework/OXF/OMStateOf.h"
#include "framework/TCSI/Assertion.h"
#include "machine/USC/TraceChannel.h"
#include "parameters/PARI/CParameter.h"

namespace USC {

namespace {

template <class Owner>
using Leaf_ = OXF::OMLeafStateOf<Owner>;

}  // namespace

struct CUpperShaftControlSWC::CStates {
    using S = CUpperShaftControlSWC;
    explicit CStates(S& o)
        : root(o, kRoot), mssFailed(o, kMSSFailed, &root, &root), init(o, kInit, &root, &root), active(o, kActive, &root),
          stop(o, kStop, &active), stopZero(o, kStopZero, &stop, &root), stopNoZero(o, kStopNoZero, &stop, &root),
          moving(o, kMoving, &active), checkCondition(o, kCheckCondition, &moving),
          runScript(o, kRunScript, &checkCondition, &root), checkStartConditions(o, kCheckStartConditions, &checkCondition, &root),
          speed(o, kSpeed, &moving, &root), posSWC(o, kPosSWC, &moving, &root), posMSS(o, kPosMSS, &moving, &root),
          posCondFailed(o, kPosCondFailed, &moving, &root), waitCond(o, kWaitCond, &moving, &root),
          posCond(o, kPosCond, &moving, &root), kickback(o, kKickback, &active), waitPos(o, kWaitPos, &kickback, &root),
          kbConditions(o, kKbConditions, &kickback), kbConditionsRunScript(o, kKbConditionsRunScript, &kbConditions, &root),
          checkKickbackConditions(o, kCheckKickbackConditions, &kbConditions, &root),
          runKickback(o, kRunKickback, &kickback, &root), waitEnd(o, kWaitEnd, &kickback, &root),
          controlLost(o, kControlLost, &active, &root)
    {
    }
    OXF::OMState& operator[](int state)
    {
        OXF::OMState* states[] = {&root, &mssFailed, &init, &active, &stop, &stopZero, &stopNoZero, &moving,
                                  &checkCondition, &runScript, &checkStartConditions, &speed, &posSWC, &posMSS,
                                  &posCondFailed, &waitCond, &posCond, &kickback, &waitPos, &kbConditions,
                                  &kbConditionsRunScript, &checkKickbackConditions, &runKickback, &waitEnd, &controlLost};
        static_assert(std::size(states) == kStateCount);
        return *states[state];
    }
    OXF::OMComponentStateOf<S> root;
    Leaf_<S> mssFailed;
    Leaf_<S> init;
    OXF::OMOrStateOf<S> active;
    OXF::OMOrStateOf<S> stop;
    Leaf_<S> stopZero;
    Leaf_<S> stopNoZero;
    OXF::OMOrStateOf<S> moving;
    OXF::OMOrStateOf<S> checkCondition;
    Leaf_<S> runScript;
    Leaf_<S> checkStartConditions;
    Leaf_<S> speed;
    Leaf_<S> posSWC;
    Leaf_<S> posMSS;
    Leaf_<S> posCondFailed;
    Leaf_<S> waitCond;
    Leaf_<S> posCond;
    OXF::OMOrStateOf<S> kickback;
    Leaf_<S> waitPos;
    OXF::OMOrStateOf<S> kbConditions;
    Leaf_<S> kbConditionsRunScript;
    Leaf_<S> checkKickbackConditions;
    Leaf_<S> runKickback;
    Leaf_<S> waitEnd;
    Leaf_<S> controlLost;
};

CUpperShaftControlSWC::CUpperShaftControlSWC(OXF::OMThread* thread)
    : CStepReactive(thread), m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root);
    createKickbackCheck();
    createMachineStateObserver();
    loadStartScript();
    loadStopScript();
    loadKickbackScript();
    QEL_ASSERT(getThread() != OXF::OMMainThread::instance(false));
    const bool started = startBehavior();
    QEL_ASSERT(started);
}

CUpperShaftControlSWC::~CUpperShaftControlSWC()
{
    unsubscribeReceivers();
    cancelTimeout(m_conditionWait);
    cancelTimeout(m_kickbackEnd);
    cancelEvents();
}

// The interface.

void CUpperShaftControlSWC::stopFading()
{
    setEffectiveMaxSpeed(m_fading.setRequest(getRequestedMaxSpeed()));
    raise(toChangeMaxSpeed);
}

void CUpperShaftControlSWC::startFading()
{
    setEffectiveMaxSpeed(m_fading.startFading(getFadingSpeed()));
    raise(toStartFading);
}

void CUpperShaftControlSWC::fadeMaxSpeed()
{
    setEffectiveMaxSpeed(m_fading.startFading(getFadingSpeed()));
    raise(toChangeMaxSpeed);
}

void CUpperShaftControlSWC::applyMaxSpeed(std::uint32_t value)
{
    setEffectiveMaxSpeed(m_fading.updateRequest(value));
    raise(toChangeMaxSpeed);
}

void CUpperShaftControlSWC::stopAt(const char* window, bool soft)
{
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
    std::uint32_t speed = limit <= getMinMSSSpeed() ? limit : CUpperShaftControl::getMSSSpeed();
    std::uint32_t cap = 0;
    if (lastValue(kSewMaxSpeed, cap)) speed = std::min(speed, cap);
    if (lastValue(kPresserFootSpeedMax, cap)) speed = std::min(speed, cap);
    return speed;
}

// The statechart.

bool CUpperShaftControlSWC::isIn(State state) const
{
    return (*m_states)[state].isIn();
}

bool CUpperShaftControlSWC::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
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

void CUpperShaftControlSWC::entryAction(int state)
{
    switch (state) {
    case kInit:
        showBlockedLeds();
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Start USC");
        break;
    case kStop:
        showReadyLeds();
        runStopScript();
        break;
    case kStopZero: answerStopped(); break;
    case kMoving: showRunningLeds(); break;
    case kCheckStartConditions: checkStartConditions(); break;
    case kSpeed: runAtSpeed(1); break;
    case kPosSWC: positionToNeedleStop(false); break;
    case kPosMSS: positionToNeedleStop(true); break;
    case kPosCondFailed: stopInBigWindow(); break;
    case kWaitCond: m_conditionWait = scheduleTimeout(kWaitMs, nullptr); break;
    case kPosCond: moveToNeedleUpSlow(); break;
    case kKickback: showRunningLeds(); break;
    case kWaitPos: watchKickbackWindow(); break;
    case kCheckKickbackConditions: checkKickbackConditions(); break;
    case kRunKickback: showRunningLeds(); break;
    case kWaitEnd: m_kickbackEnd = scheduleTimeout(kWaitMs, nullptr); break;
    default: break;
    }
}

void CUpperShaftControlSWC::exitAction(int state)
{
    switch (state) {
    case kActive:
    case kMoving: ignoreRunConditions(); break;
    case kWaitCond: cancelTimeout(m_conditionWait); break;
    case kKickback: ignoreKickbackConditions(); break;
    case kWaitPos:
        if (CCheckKickbackPosition* check = getKickbackCheck()) check->unwatch();
        break;
    case kWaitEnd: cancelTimeout(m_kickbackEnd); break;
    default: break;
    }
}

int CUpperShaftControlSWC::defaultTransition(int state)
{
    CStates& s = *m_states;
    switch (state) {
    case kActive: return s.stop.enterDefault();
    case kStop: return s.stopZero.enterDefault();
    case kMoving: return s.checkCondition.enterDefault();
    case kCheckCondition: return runStartScript() ? s.runScript.enterDefault() : s.checkStartConditions.enterDefault();
    case kKickback: return s.waitPos.enterDefault();
    case kKbConditions:
        return runKickbackScript() ? s.kbConditionsRunScript.enterDefault() : s.checkKickbackConditions.enterDefault();
    default:
        answerReady();
        return s.init.enterDefault();
    }
}

int CUpperShaftControlSWC::go(int from, int to)
{
    (*m_states)[from].exitState();
    (*m_states)[to].enterDefault();
    complete();
    return eventConsumed;
}

int CUpperShaftControlSWC::stopNoZero(int from)
{
    (*m_states)[from].exitState();
    answerStoppedNoZero();
    m_states->stop.enterState();
    m_states->stopNoZero.enterDefault();
    return eventConsumed;
}

void CUpperShaftControlSWC::complete()
{
    if (isIn(kRunKickback)) go(kRunKickback, kWaitEnd);
}

bool CUpperShaftControlSWC::isTimeout(OXF::IOxfTimeout* handle) const
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    return handle != nullptr && event->isTypeOf(OXF::OMTimeoutEventId) && event == handle;
}

int CUpperShaftControlSWC::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto is = [event](std::int16_t id) { return event->isTypeOf(id); };
    const bool stopImmediate = isStopImmediateAtConditionFailed();
    switch (state) {
    case kInit:
        if (is(toMSSAbort)) {
            QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "could not start MSS");
            return go(kInit, kMSSFailed);
        }
        if (is(toMSSStop)) return go(kInit, kActive);
        break;
    case kStop:
        if (is(toMSSStart)) {
            return OXF::transit((*m_states)[kStop], m_states->moving, [&] {
                answerStarted();
                ignoreRunConditions();
            });
        }
        if (is(toStartFading)) {
            return OXF::transit((*m_states)[kStop], m_states->moving, [&] { ignoreRunConditions(); });
        }
        if (is(toMSSKickback)) return go(kStop, kKickback);
        break;
    case kMoving:
        if (is(toUMSControlLost)) return go(kMoving, kControlLost);
        if (is(toConditionsFailed) || is(toUMSResultStop)) return go(kMoving, kStop);
        break;
    case kCheckCondition:
        if (is(toMSSStop) || is(toStop)) return go(kMoving, kStop);
        if (is(toConditionsOk)) {
            return OXF::transit((*m_states)[kCheckCondition], m_states->speed, [&] { assertRunConditions(); });
        }
        break;
    case kRunScript:
        if (is(toScriptFailed) || is(toScriptOk)) return go(kRunScript, kCheckStartConditions);
        break;
    case kSpeed:
        if (is(toMSSChange)) {
            runAtSpeed(1);
            return eventConsumed;
        }
        if (is(toChangeMaxSpeed)) {
            runAtSpeed(0);
            return eventConsumed;
        }
        if (is(toConditionsFailed)) return go(kSpeed, stopImmediate ? kPosCondFailed : kPosSWC);
        if (is(toMSSStop)) return go(kSpeed, kPosMSS);
        if (is(toStop)) return go(kSpeed, kPosSWC);
        break;
    case kPosSWC:
        if (is(toConditionsFailed) && stopImmediate) return go(kPosSWC, kPosCondFailed);
        break;
    case kPosMSS:
        if (is(toMSSChange)) return go(kPosMSS, kSpeed);
        if (is(toConditionsFailed) && stopImmediate) return go(kPosMSS, kPosCondFailed);
        if (is(toUMSResultStop)) return stopNoZero(kMoving);
        break;
    case kPosCondFailed:
        if (is(toConditionsFailed)) return eventConsumed;
        if (is(toUMSResultSoftStop)) return go(kPosCondFailed, kWaitCond);
        break;
    case kWaitCond:
        if (isTimeout(m_conditionWait)) return go(kWaitCond, kPosCond);
        break;
    case kKickback:
        if (is(toConditionsFailed)) {
            return OXF::transit((*m_states)[kKickback], m_states->stop, [&] { stopInBigWindow(); });
        }
        if (is(toUMSResultStop) && !isLastMSSRequest(MSSI::eKickback, 1)) return go(kKickback, kStop);
        break;
    case kWaitPos:
        if (is(toKickBackNeedleUp)) {
            (*m_states)[kWaitPos].exitState();
            moveToKickbackNeedleStop();
            m_states->runKickback.enterDefault();
            complete();
            return eventConsumed;
        }
        if (is(toKickBackNeedleDown)) return go(kWaitPos, kKbConditions);
        break;
    case kKbConditions:
        if (is(toConditionsOk)) {
            (*m_states)[kKbConditions].exitState();
            assertKickbackConditions();
            moveToKickbackNeedleStop();
            m_states->runKickback.enterDefault();
            complete();
            return eventConsumed;
        }
        break;
    case kKbConditionsRunScript:
        if (is(toScriptFailed) || is(toScriptOk)) return go(kKbConditionsRunScript, kCheckKickbackConditions);
        break;
    case kWaitEnd:
        if (isTimeout(m_kickbackEnd)) {
            return OXF::transit((*m_states)[kKickback], m_states->stop, [&] {
                answerStopped();
                showReadyLeds();
            });
        }
        break;
    case kControlLost:
        if (is(toUMSResultStop)) return go(kControlLost, kStop);
        break;
    default: break;
    }
    return 0;
}

}  // namespace USC
