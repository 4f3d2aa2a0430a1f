#include "machine/USC/CUpperShaftControlPennaro.h"

#include <iterator>

#include "framework/OXF/OMMainThread.h"
#include "framework/OXF/OMStateOf.h"
#include "framework/TCSI/Assertion.h"
#include "machine/USC/TraceChannel.h"

namespace USC {

struct CUpperShaftControlPennaro::CStates {
    using S = CUpperShaftControlPennaro;
    using Leaf = OXF::OMLeafStateOf<S>;
    using Or = OXF::OMOrStateOf<S>;
    explicit CStates(S& o)
        : root(o, kRoot), mmsFailed(o, kMMSFailed, &root, &root), init(o, kInit, &root, &root), active(o, kActive, &root),
          stop(o, kStop, &active, &root), moving(o, kMoving, &active), checkConditions(o, kCheckConditions, &moving),
          checkPreConditions(o, kCheckPreConditions, &checkConditions),
          moduleAttached(o, kModuleAttached, &checkPreConditions, &root),
          moduleReady(o, kModuleReady, &checkPreConditions, &root),
          checkStartConditions(o, kCheckStartConditions, &checkConditions, &root),
          waitCondSoft(o, kWaitCondSoft, &moving, &root), run(o, kRun, &moving),
          posNeedleDown(o, kPosNeedleDown, &run, &root), needleDown(o, kNeedleDown, &run, &root),
          softStop(o, kSoftStop, &moving), posNeedleUp(o, kPosNeedleUp, &softStop, &root),
          needleUp(o, kNeedleUp, &softStop, &root), posStop(o, kPosStop, &moving, &root)
    {
    }
    OXF::OMState& operator[](int state)
    {
        OXF::OMState* states[] = {&root, &mmsFailed, &init, &active, &stop, &moving, &checkConditions,
                                  &checkPreConditions, &moduleAttached, &moduleReady, &checkStartConditions,
                                  &waitCondSoft, &run, &posNeedleDown, &needleDown, &softStop, &posNeedleUp,
                                  &needleUp, &posStop};
        static_assert(std::size(states) == kStateCount);
        return *states[state];
    }
    OXF::OMComponentStateOf<S> root;
    Leaf mmsFailed, init;
    Or active;
    Leaf stop;
    Or moving, checkConditions, checkPreConditions;
    Leaf moduleAttached, moduleReady, checkStartConditions, waitCondSoft;
    Or run;
    Leaf posNeedleDown, needleDown;
    Or softStop;
    Leaf posNeedleUp, needleUp, posStop;
};

CUpperShaftControlPennaro::CUpperShaftControlPennaro(OXF::OMThread* thread)
    : CStepReactive(thread), m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root);
    registerWindow(kNeedleDownWindow, 0);
    registerWindow(kNeedleUpWindow, 0);
    QEL_ASSERT(getThread() != OXF::OMMainThread::instance(false));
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
    cancelEvents();
}

void CUpperShaftControlPennaro::raiseMSSStopNozero()
{
    if (isIn(kStop) || isIn(kInit) || isIn(kMMSFailed)) {
        answerStopped();
    } else {
        raise(toMSSStop);
    }
}

void CUpperShaftControlPennaro::receive(const UMSI::CMsgUMSDisableStart& message)
{
    raise(message.getSet() ? toRecDisableStart : toRecEnableStart);
}

void CUpperShaftControlPennaro::receive(const UMSI::CMsgUMSPositionWindowReached& report)
{
    const bool in = report.getInWindow();
    if (report.getWindowName() == kNeedleDownWindow) {
        raise(in ? toEnterNeedleDownWindow : toLeaveNeedleDownWindow);
    } else {
        raise(in ? toEnterNeedleUpWindow : toLeaveNeedleUpWindow);
    }
}

// The statechart.

bool CUpperShaftControlPennaro::isIn(State state) const
{
    return (*m_states)[state].isIn();
}

void CUpperShaftControlPennaro::entryAction(int state)
{
    switch (state) {
    case kInit: answerReady(); break;
    case kStop:
        notifyStopped(false);
        answerStopped();
        UMSI::CMsgUMSDisableStart::isStartDisabled() ? showBlockedLeds() : showSoftStopLeds();
        break;
    case kMoving: showRunningLeds(); break;
    case kModuleAttached:
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "enter state moduleAttached");
        m_savedStartSet = getStartSet();
        setStartConditionSet(kModuleAttachedSet);
        checkStartConditions();
        break;
    case kModuleReady:
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "enter state moduleReady");
        setStartConditionSet(kModuleReadySet);
        checkStartConditions();
        break;
    case kCheckStartConditions: checkStartConditions(); break;
    case kRun:
        assertRunConditions();
        moveToNeedleDown();
        break;
    case kNeedleDown: notifyStarted(); break;
    case kPosNeedleUp:
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "enter state_PosNeedleUp");
        moveToNeedleUp(true);
        break;
    case kNeedleUp:
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "enter state_NeedleUp");
        notifyStopped(true);
        break;
    case kPosStop: moveToNeedleUp(false); break;
    default: break;
    }
}

void CUpperShaftControlPennaro::exitAction(int state)
{
    switch (state) {
    case kInit: notifyStopped(false); break;
    case kMoving:
        answerStopped();
        ignoreRunConditions();
        break;
    case kCheckPreConditions: setStartConditionSet(m_savedStartSet); break;
    default: break;
    }
}

int CUpperShaftControlPennaro::defaultTransition(int state)
{
    CStates& s = *m_states;
    switch (state) {
    case kActive: return s.stop.enterDefault();
    case kMoving: return s.checkConditions.enterDefault();
    case kCheckConditions: return s.checkPreConditions.enterDefault();
    case kCheckPreConditions: return s.moduleAttached.enterDefault();
    case kRun: return s.posNeedleDown.enterDefault();
    case kSoftStop: return s.posNeedleUp.enterDefault();
    default: return s.init.enterDefault();
    }
}

int CUpperShaftControlPennaro::go(int from, int to)
{
    return OXF::transit((*m_states)[from], (*m_states)[to]);
}

int CUpperShaftControlPennaro::stopFromMoving(bool returning, bool ignoreRunSet)
{
    return OXF::transit(m_states->moving, m_states->stop, [&] {
        if (ignoreRunSet) ignoreRunConditions();
        returning ? returnToNeedleUp(false) : moveToNeedleUp(false);
    });
}

int CUpperShaftControlPennaro::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto is = [event](std::int16_t id) { return event->isTypeOf(id); };
    switch (state) {
    case kInit:
        if (is(toMSSAbort)) return go(kInit, kMMSFailed);
        if (is(toMSSStop)) return go(kInit, kActive);
        break;
    case kStop:
        if (is(toMSSStart)) {
            return OXF::transit(m_states->stop, m_states->moving, [&] { answerStarted(); });
        }
        if (is(toRecDisableStart)) {
            showBlockedLeds();
            return eventConsumed;
        }
        if (is(toRecEnableStart)) {
            showSoftStopLeds();
            return eventConsumed;
        }
        break;
    case kMoving:
        if (is(toConditionsFailed)) return stopFromMoving(false, true);
        if (is(toEnterNeedleUpWindow)) return stopFromMoving(true);
        break;
    case kModuleAttached:
        if (is(toConditionsOk)) return go(kModuleAttached, kModuleReady);
        break;
    case kCheckPreConditions:
        if (is(toConditionsOk)) return go(kCheckPreConditions, kCheckStartConditions);
        break;
    case kCheckConditions:
        if (is(toConditionsOk)) return go(kCheckConditions, kRun);
        if (is(toSoftStop)) return go(kCheckConditions, kWaitCondSoft);
        if (is(toTimerReceived)) {
            return OXF::transit(m_states->moving, m_states->stop);
        }
        break;
    case kWaitCondSoft:
        if (is(toConditionsOk)) return go(kWaitCondSoft, kSoftStop);
        break;
    case kRun:
        if (is(toSoftStop)) return go(kRun, kSoftStop);
        if (is(toStop)) return go(kRun, kPosStop);
        if (is(toMSSStop)) return stopFromMoving(false);
        break;
    case kPosNeedleDown:
        if (is(toEnterNeedleDownWindow)) return go(kPosNeedleDown, kNeedleDown);
        break;
    case kNeedleDown:
        if (is(toLeaveNeedleDownWindow)) return go(kNeedleDown, kPosNeedleDown);
        break;
    case kSoftStop:
        if (is(toResumeSoftStop)) return go(kSoftStop, kRun);
        if (is(toMSSStop)) return stopFromMoving(false);
        break;
    case kPosNeedleUp:
        if (is(toEnterNeedleUpWindow)) return go(kPosNeedleUp, kNeedleUp);
        break;
    case kNeedleUp:
        if (is(toLeaveNeedleUpWindow)) return go(kNeedleUp, kPosNeedleUp);
        if (is(toStop)) return go(kSoftStop, kPosStop);
        break;
    default: break;
    }
    return 0;
}

}  // namespace USC
