#include "machine/USC/CUpperShaftControlEMC.h"

#include <algorithm>
#include <iterator>

#include "framework/OXF/OMMainThread.h"
#include "framework/OXF/OMStateOf.h"
#include "framework/TCSI/Assertion.h"
#include "machine/USC/TraceChannel.h"

namespace USC {

struct CUpperShaftControlEMC::CStates {
    using S = CUpperShaftControlEMC;
    using Leaf = OXF::OMLeafStateOf<S>;
    using Or = OXF::OMOrStateOf<S>;
    explicit CStates(S& o)
        : root(o, kRoot), init(o, kInit, &root, &root), mssFailed(o, kMSSFailed, &root, &root), active(o, kActive, &root),
          stop(o, kStop, &active, &root), moving(o, kMoving, &active), waitCondition(o, kWaitCondition, &moving),
          checkPreConditions(o, kCheckPreConditions, &waitCondition),
          moduleAttached(o, kModuleAttached, &checkPreConditions, &root),
          moduleReady(o, kModuleReady, &checkPreConditions, &root), runScript(o, kRunScript, &waitCondition, &root),
          checkStartConditions(o, kCheckStartConditions, &waitCondition, &root), run(o, kRun, &moving, &root),
          posMSS(o, kPosMSS, &moving, &root), posEMC(o, kPosEMC, &moving, &root), soft(o, kSoft, &moving),
          posSoft(o, kPosSoft, &soft, &root), softstop(o, kSoftstop, &soft, &root), submode(o, kSubmode, &soft, &root),
          stoppedInSubmode(o, kStoppedInSubmode, &soft, &root), resumeToStop(o, kResumeToStop, &soft, &root),
          resumeScript(o, kResumeScript, &moving, &root), waitStopScript(o, kWaitStopScript, &moving, &root),
          scriptStopped(o, kScriptStopped, &moving, &root), waitScriptSoft(o, kWaitScriptSoft, &moving, &root),
          waitCondSoft(o, kWaitCondSoft, &moving, &root)
    {
    }
    OXF::OMState& operator[](int state)
    {
        OXF::OMState* states[] = {&root, &init, &mssFailed, &active, &stop, &moving, &waitCondition, &checkPreConditions,
                                  &moduleAttached, &moduleReady, &runScript, &checkStartConditions, &run, &posMSS,
                                  &posEMC, &soft, &posSoft, &softstop, &submode, &stoppedInSubmode, &resumeToStop,
                                  &resumeScript, &waitStopScript, &scriptStopped, &waitScriptSoft, &waitCondSoft};
        static_assert(std::size(states) == kStateCount);
        return *states[state];
    }
    OXF::OMComponentStateOf<S> root;
    Leaf init, mssFailed;
    Or active;
    Leaf stop;
    Or moving, waitCondition, checkPreConditions;
    Leaf moduleAttached, moduleReady, runScript, checkStartConditions, run, posMSS, posEMC;
    Or soft;
    Leaf posSoft, softstop, submode, stoppedInSubmode, resumeToStop, resumeScript, waitStopScript, scriptStopped,
        waitScriptSoft, waitCondSoft;
};

CUpperShaftControlEMC::CUpperShaftControlEMC(OXF::OMThread* thread)
    : CStepReactive(thread), m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root);
    createKickbackCheck();
    createMachineStateObserver();
    loadStartScript();
    loadResumeScript();
    QEL_ASSERT(getThread() != OXF::OMMainThread::instance(false));
    const bool started = startBehavior();
    QEL_ASSERT(started);
}

CUpperShaftControlEMC::~CUpperShaftControlEMC()
{
    unsubscribeReceivers();
    UMSI::CMsgUMSDisableStart::CMsgUMSDisableStartReceiver::leave();
    cancelEvents();
}

void CUpperShaftControlEMC::stopNeedleUp(bool soft)
{
    setNeedleStopWindow(kEmbroideryNeedleStopTop);
    soft ? raise(toSoftStop) : raiseStop();
}

void CUpperShaftControlEMC::resume()
{
    enableStart();
    raise(toResumeSoftStop);
}

void CUpperShaftControlEMC::raiseMSSStopNozero()
{
    if (isIn(kStop) || isIn(kInit) || isIn(kMSSFailed)) {
        answerStopped();
    } else {
        raise(toMSSStop);
    }
}

void CUpperShaftControlEMC::receive(const UMSI::CMsgUMSDisableStart& message)
{
    raise(message.getSet() ? toRecDisableStart : toRecEnableStart);
}

std::uint32_t CUpperShaftControlEMC::getSpeedLimit()
{
    std::uint32_t limit = kNoLimit;
    for (std::int32_t id : {kEbySpeedLimit, kQelSpeedLimit, kPresserFootSpeedMax}) {
        std::uint32_t value = 0;
        if (lastValue(id, value)) limit = std::min(limit, value);
    }
    return limit == kNoLimit ? kDefaultSpeedLimit : limit;
}

void CUpperShaftControlEMC::softStopToNeedleStop()
{
    move(getNeedleStopWindow(), true, 1, 0, getPosSpeed());
    setCommandedSpeed(getPosSpeed());
}

// The statechart.

bool CUpperShaftControlEMC::isIn(State state) const
{
    return (*m_states)[state].isIn();
}

void CUpperShaftControlEMC::entryAction(int state)
{
    switch (state) {
    case kStop: UMSI::CMsgUMSDisableStart::isStartDisabled() ? showBlockedLeds() : showSoftStopLeds(); break;
    case kMoving: showRunningLeds(); break;
    case kModuleAttached:
        m_savedStartSet = getStartSet();
        setStartConditionSet(kModuleAttachedSet);
        checkStartConditions();
        break;
    case kModuleReady:
        setStartConditionSet(kModuleReadySet);
        checkStartConditions();
        break;
    case kCheckStartConditions: checkStartConditions(); break;
    case kRun: runAtSpeed(1); break;
    case kPosEMC: sendMove(kEmbroideryNeedleStopTop, false, 1, 1, getCommandedSpeed()); break;
    case kSoft: ignoreRunConditions(); break;
    case kSubmode: QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Enter submode"); break;
    case kResumeToStop:
        move(getNeedleStopWindow(), false, 1, 0, getCommandedSpeed());
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "resumeToStop");
        break;
    case kResumeScript:
        showRunningLeds();
        assertRunConditions();
        break;
    case kScriptStopped: sendMove(kEmbroideryNeedleStopTop, false, 1, 0, getCommandedSpeed()); break;
    default: break;
    }
}

void CUpperShaftControlEMC::exitAction(int state)
{
    switch (state) {
    case kCheckPreConditions: setStartConditionSet(m_savedStartSet); break;
    case kRunScript: abortStartScript(); break;
    case kSubmode: QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Leave submode"); break;
    case kWaitStopScript: sendMove(kEmbroideryNeedleStopTop, false, 1, 0, getCommandedSpeed()); break;
    default: break;
    }
}

int CUpperShaftControlEMC::defaultTransition(int state)
{
    CStates& s = *m_states;
    switch (state) {
    case kActive:
        answerStopped();
        return s.stop.enterDefault();
    case kMoving: return s.waitCondition.enterDefault();
    case kWaitCondition: return s.checkPreConditions.enterDefault();
    case kCheckPreConditions: return s.moduleAttached.enterDefault();
    case kSoft: return s.posSoft.enterDefault();
    default:
        answerReady();
        return s.init.enterDefault();
    }
}

int CUpperShaftControlEMC::go(int from, int to)
{
    return OXF::transit((*m_states)[from], (*m_states)[to]);
}

int CUpperShaftControlEMC::takeEventIn(int state)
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
    case kActive:
        if (is(toUMSResultSoftStop)) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Transition 11 Softstop at active");
            return go(kActive, kActive);
        }
        break;
    case kStop:
        if (is(toRecDisableStart)) {
            showBlockedLeds();
            return eventConsumed;
        }
        if (is(toRecEnableStart)) {
            showSoftStopLeds();
            return eventConsumed;
        }
        if (is(toMSSStart)) {
            return OXF::transit(s.stop, s.moving, [&] { answerStarted(); });
        }
        break;
    case kMoving:
        if (is(toConditionsFailed) || is(toMSSStop) || is(toUMSResultStop) || is(toScriptFailed)) {
            return OXF::transit(s.moving, s.stop, [&] {
                answerStopped();
                ignoreRunConditions();
            });
        }
        break;
    case kWaitCondition:
        if (is(toSoftStop)) return go(kWaitCondition, kWaitCondSoft);
        if (is(toConditionsOk)) {
            return OXF::transit(s.waitCondition, s.run, [&] { assertRunConditions(); });
        }
        break;
    case kCheckPreConditions:
        if (is(toConditionsOk)) {
            const bool started = runStartScript();
            return go(kCheckPreConditions, started ? kRunScript : kCheckStartConditions);
        }
        break;
    case kModuleAttached:
        if (is(toConditionsOk)) return go(kModuleAttached, kModuleReady);
        break;
    case kRunScript:
        if (is(toConditionsFailed) || is(toConditionsOk)) return eventConsumed;
        if (is(toScriptOk)) return go(kRunScript, kCheckStartConditions);
        break;
    case kRun:
        if (is(toMSSChange) || is(toChangeMaxSpeed)) {
            runAtSpeed(1);
            return eventConsumed;
        }
        if (is(toConditionsFailed) || is(toStop)) return go(kRun, kPosEMC);
        if (is(toMSSStop)) {
            return OXF::transit(s.run, s.posMSS, [&] { positionToNeedleStop(false); });
        }
        if (is(toSoftStop)) {
            return OXF::transit(s.run, s.soft, [&] {
                softStopToNeedleStop();
                ignoreRunConditions();
            });
        }
        break;
    case kPosMSS:
        if (is(toMSSChange)) return go(kPosMSS, kRun);
        break;
    case kSoft:
        if (is(toUMSResultSoftStop)) return eventConsumed;
        if (is(toResumeSoftStop) && runResumeScript()) return go(kSoft, kResumeScript);
        break;
    case kPosSoft:
        if (is(toMSSStop) || is(toStop)) return go(kPosSoft, kResumeToStop);
        if (is(toUMSResultSoftStop)) return go(kPosSoft, kSoftstop);
        break;
    case kSoftstop:
        if (is(toMSSStop) || is(toStop)) return go(kSoftstop, kResumeToStop);
        if (is(toUMSResultSoftStop)) return eventConsumed;
        if (is(toEnterSubmode)) return go(kSoftstop, kSubmode);
        break;
    case kSubmode:
        if (is(toLeaveSubmode)) return go(kSubmode, kSoftstop);
        if (is(toMSSStop) || is(toStop)) return go(kSubmode, kStoppedInSubmode);
        break;
    case kStoppedInSubmode:
        if (is(toLeaveSubmode)) return go(kStoppedInSubmode, kResumeToStop);
        break;
    case kResumeToStop:
        if (is(toUMSResultSoftStop)) return eventConsumed;
        break;
    case kResumeScript:
        if (is(toConditionsFailed) || is(toMSSStop) || is(toStop) || is(toUMSResultSoftStop)) {
            return go(kResumeScript, kWaitStopScript);
        }
        if (is(toScriptFailed) || is(toScriptOk)) return go(kResumeScript, kRun);
        if (is(toSoftStop)) return go(kResumeScript, kWaitScriptSoft);
        if (is(toConditionsOk)) return eventConsumed;
        break;
    case kWaitStopScript:
        if (is(toScriptFailed) || is(toScriptOk)) return go(kWaitStopScript, kScriptStopped);
        break;
    case kWaitScriptSoft:
        if (is(toScriptFailed) || is(toScriptOk)) return go(kWaitScriptSoft, kSoft);
        if (is(toUMSResultSoftStop)) return go(kWaitScriptSoft, kScriptStopped);
        break;
    case kWaitCondSoft:
        if (is(toResumeSoftStop)) return go(kWaitCondSoft, kWaitCondition);
        if (is(toConditionsOk)) {
            return OXF::transit(s.waitCondSoft, s.soft, [&] { softStopToNeedleStop(); });
        }
        break;
    default: break;
    }
    return 0;
}

}  // namespace USC
