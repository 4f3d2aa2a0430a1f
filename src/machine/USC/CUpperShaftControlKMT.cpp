#include "machine/USC/CUpperShaftControlKMT.h"

#include <iterator>

#include "framework/OXF/OMMainThread.h"
#include "framework/OXF/OMStateOf.h"
#include "framework/TCSI/Assertion.h"
#include "machine/USC/TraceChannel.h"

namespace USC {

struct CUpperShaftControlKMT::CStates {
    using S = CUpperShaftControlKMT;
    using Leaf = OXF::OMLeafStateOf<S>;
    using Or = OXF::OMOrStateOf<S>;
    explicit CStates(S& o)
        : root(o, kRoot), init(o, kInit, &root, &root), mssFailed(o, kMSSFailed, &root, &root), active(o, kActive, &root),
          stop(o, kStop, &active, &root), moving(o, kMoving, &active), waitCondition(o, kWaitCondition, &moving),
          runScript(o, kRunScript, &waitCondition, &root),
          checkStartConditions(o, kCheckStartConditions, &waitCondition, &root), speed(o, kSpeed, &moving, &root),
          posSWC(o, kPosSWC, &moving, &root), posMSS(o, kPosMSS, &moving, &root), kickback(o, kKickback, &active),
          waitPos(o, kWaitPos, &kickback, &root), kbCondition(o, kKbCondition, &kickback),
          kbConditionRunScript(o, kKbConditionRunScript, &kbCondition, &root),
          checkCondition(o, kCheckCondition, &kbCondition, &root), runKickback(o, kRunKickback, &kickback, &root),
          waitEnd(o, kWaitEnd, &kickback, &root), fading(o, kFading, &active), waitConditon(o, kWaitConditon, &fading),
          waitConditonRunScript(o, kWaitConditonRunScript, &waitConditon, &root),
          waitConditonCheckStartConditions(o, kWaitConditonCheckStartConditions, &waitConditon, &root),
          runFading(o, kRunFading, &fading, &root), posFading(o, kPosFading, &fading, &root)
    {
    }
    OXF::OMState& operator[](int state)
    {
        OXF::OMState* states[] = {&root, &init, &mssFailed, &active, &stop, &moving, &waitCondition, &runScript,
                                  &checkStartConditions, &speed, &posSWC, &posMSS, &kickback, &waitPos, &kbCondition,
                                  &kbConditionRunScript, &checkCondition, &runKickback, &waitEnd, &fading,
                                  &waitConditon, &waitConditonRunScript, &waitConditonCheckStartConditions,
                                  &runFading, &posFading};
        static_assert(std::size(states) == kStateCount);
        return *states[state];
    }
    OXF::OMComponentStateOf<S> root;
    Leaf init, mssFailed;
    Or active;
    Leaf stop;
    Or moving, waitCondition;
    Leaf runScript, checkStartConditions, speed, posSWC, posMSS;
    Or kickback;
    Leaf waitPos;
    Or kbCondition;
    Leaf kbConditionRunScript, checkCondition, runKickback, waitEnd;
    Or fading, waitConditon;
    Leaf waitConditonRunScript, waitConditonCheckStartConditions, runFading, posFading;
};

CUpperShaftControlKMT::CUpperShaftControlKMT(OXF::OMThread* thread)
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

CUpperShaftControlKMT::~CUpperShaftControlKMT()
{
    unsubscribeReceivers();
    ASLI::CMsgASLSewResult::CMsgASLSewResultReceiver::leave();
    cancelTimeout(m_endTimeout);
    cancelEvents();
}

// The inputs.

void CUpperShaftControlKMT::receive(const MSSI::CMsgMSSSet& request)
{
    keepRequest(request);
    switch (request.getState()) {
    case MSSI::eStop: raise(toMSSStop); break;
    case MSSI::eStartFC:
    case MSSI::eStartSU:
        m_startStateOne = request.getState() == MSSI::eStartFC;
        raise(toMSSStart);
        break;
    case MSSI::eKickback: raise(request.getValue() != 0 ? toMSSKickback : toMSSKickbackEnd); break;
    case MSSI::eAbort: raise(toMSSAbort); break;
    default: break;
    }
}

void CUpperShaftControlKMT::receive(const UMSI::CMsgUMSResult& result)
{
    const std::int32_t state = result.getState();
    const std::int32_t reason = result.getReason();
    CMachineStateObserver* observer = getMachineStateObserver();
    if (state == -1) {
        if (observer != nullptr) observer->toStop();
        if (reason != 3) raise(toUMSResultStop);
    } else if (state == 1) {
        if (observer != nullptr) observer->toRun();
    } else if (state == 0 && reason != 5) {
        if (observer != nullptr) observer->toStop();
    }
    if (result.getId() == getMoveNumber() && state == 0 && reason != 5) raise(toUMSResultStop);
}

void CUpperShaftControlKMT::receive(const ASLI::CMsgASLSewResult& result)
{
    if (result.isDoneFor(m_sewCommandNumber)) raise(toASLStop);
}

// The statechart.

bool CUpperShaftControlKMT::isIn(State state) const
{
    return (*m_states)[state].isIn();
}

bool CUpperShaftControlKMT::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_endTimeout) return false;
    m_endTimeout = nullptr;
    return true;
}

void CUpperShaftControlKMT::entryAction(int state)
{
    switch (state) {
    case kStop: showReadyLeds(); break;
    case kMoving: showRunningLeds(); break;
    case kCheckStartConditions:
    case kWaitConditonCheckStartConditions: checkStartConditions(); break;
    case kKickback:
    case kFading: showBlockedLeds(); break;
    case kWaitPos: watchKickbackWindow(); break;
    case kCheckCondition: checkKickbackConditions(); break;
    case kWaitEnd: m_endTimeout = scheduleTimeout(kWaitMs, nullptr); break;
    case kRunFading:
        assertRunConditions();
        fadeRun();
        break;
    case kPosFading: fadeStopInBigWindow(); break;
    default: break;
    }
}

void CUpperShaftControlKMT::exitAction(int state)
{
    switch (state) {
    case kActive: showBlockedLeds(); break;
    case kKickback: ignoreKickbackConditions(); break;
    case kWaitPos:
        if (CCheckKickbackPosition* check = getKickbackCheck()) check->unwatch();
        break;
    case kWaitEnd: cancelTimeout(m_endTimeout); break;
    case kPosFading: ignoreRunConditions(); break;
    default: break;
    }
}

int CUpperShaftControlKMT::defaultTransition(int state)
{
    CStates& s = *m_states;
    switch (state) {
    case kActive:
        answerStopped();
        return s.stop.enterDefault();
    case kMoving: return s.waitCondition.enterDefault();
    case kWaitCondition: return runStartScript() ? s.runScript.enterDefault() : s.checkStartConditions.enterDefault();
    case kKickback: return s.waitPos.enterDefault();
    case kKbCondition:
        return runKickbackScript() ? s.kbConditionRunScript.enterDefault() : s.checkCondition.enterDefault();
    case kFading: return s.waitConditon.enterDefault();
    case kWaitConditon:
        return runStartScript() ? s.waitConditonRunScript.enterDefault() : s.waitConditonCheckStartConditions.enterDefault();
    default:
        answerReady();
        return s.init.enterDefault();
    }
}

int CUpperShaftControlKMT::go(int from, int to)
{
    return OXF::transit((*m_states)[from], (*m_states)[to]);
}

int CUpperShaftControlKMT::stopFrom(int from, bool ignoreRunSet)
{
    return OXF::transit((*m_states)[from], m_states->stop, [&] {
        answerStopped();
        if (ignoreRunSet) ignoreRunConditions();
    });
}

int CUpperShaftControlKMT::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto is = [event](std::int16_t id) { return event->isTypeOf(id); };
    CStates& s = *m_states;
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
            return OXF::transit(s.stop, s.moving, [&] { answerStarted(); });
        }
        if (is(toStartFading)) {
            return OXF::transit(s.stop, s.fading, [&] { ignoreRunConditions(); });
        }
        if (is(toMSSKickback)) return go(kStop, kKickback);
        break;
    case kMoving:
        if (is(toConditionsFailed) || is(toASLStop)) return stopFrom(kMoving, true);
        break;
    case kWaitCondition:
        if (is(toMSSStop) || is(toStop)) return stopFrom(kMoving, false);
        if (is(toConditionsOk)) {
            return OXF::transit(s.waitCondition, s.speed, [&] {
                assertRunConditions();
                sewStart();
            });
        }
        break;
    case kRunScript:
        if (is(toScriptFailed) || is(toScriptOk)) return go(kRunScript, kCheckStartConditions);
        break;
    case kSpeed:
        if (is(toConditionsFailed)) {
            return OXF::transit(s.speed, s.posSWC, [&] { sewConditionsFailed(); });
        }
        if (is(toMSSStop)) {
            return OXF::transit(s.speed, s.posMSS, [&] {
                sewStop();
                answerStopped();
            });
        }
        if (is(toStop)) {
            return OXF::transit(s.speed, s.posSWC, [&] { sewStop(); });
        }
        break;
    case kPosMSS:
        if (is(toMSSStart)) {
            return OXF::transit(s.posMSS, s.speed, [&] {
                answerStarted();
                sewStart();
            });
        }
        break;
    case kKickback:
        if (is(toConditionsFailed) || is(toUMSResultStop)) return stopFrom(kKickback, false);
        break;
    case kWaitPos:
        if (is(toKickBackNeedleUp)) {
            return OXF::transit(s.waitPos, s.runKickback, [&] { moveToKickbackNeedleStop(); });
        }
        if (is(toKickBackNeedleDown)) return go(kWaitPos, kKbCondition);
        break;
    case kKbCondition:
        if (is(toConditionsOk)) {
            return OXF::transit(s.kbCondition, s.runKickback, [&] {
                assertKickbackConditions();
                moveToKickbackNeedleStop();
            });
        }
        break;
    case kKbConditionRunScript:
        if (is(toScriptFailed) || is(toScriptOk)) return go(kKbConditionRunScript, kCheckCondition);
        break;
    case kRunKickback:
        if (is(toMSSKickbackEnd)) return go(kRunKickback, kWaitEnd);
        break;
    case kWaitEnd:
        if (getCurrentEvent()->isTypeOf(OXF::OMTimeoutEventId) && getCurrentEvent() == m_endTimeout) {
            stopFrom(kKickback, false);
            showReadyLeds();
            return eventConsumed;
        }
        break;
    case kFading:
        if (is(toConditionsFailed)) return go(kFading, kStop);
        if (is(toUMSResultStop) || is(toStop)) return stopFrom(kFading, false);
        break;
    case kWaitConditon:
        if (is(toConditionsOk)) return go(kWaitConditon, kRunFading);
        break;
    case kWaitConditonRunScript:
        if (is(toScriptFailed) || is(toScriptOk)) return go(kWaitConditonRunScript, kWaitConditonCheckStartConditions);
        break;
    case kRunFading:
        if (is(toConditionsFailed) || is(toStop)) return go(kRunFading, kPosFading);
        break;
    default: break;
    }
    return 0;
}

}  // namespace USC
