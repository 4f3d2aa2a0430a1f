#include "io/UHD/CStepperCmdRunner.h"

#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMStateOf.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "framework/THM/CThreadMgr.h"
#include "io/UHD/TraceChannel.h"

namespace UHD {

namespace {

template <class... Items>
void traceLine(std::int32_t level, const Items&... items)
{
    QEL_TRACE(traceChannel(), level, TCSI::Category::Default, items...);
}

std::string positionName()
{
    return THM::CThreadMgr::instance().getThreadName(OXF::getOSFactory()->getCurrentThreadId()) + "-Pos";
}

}  // namespace

struct CStepperCmdRunner::CStates {
    explicit CStates(CStepperCmdRunner& owner)
        : root(owner, kRoot), idle(owner, kIdle, &root, &root), running(owner, kRunning, &root),
          prepared(owner, kPrepared, &running, &root), pendingPrepares(owner, kPendingPrepares, &running, &root),
          executing(owner, kExecuting, &running, &root), abortPending(owner, kAbortPending, &running, &root)
    {
    }
    OXF::OMComponentStateOf<CStepperCmdRunner> root;
    OXF::OMLeafStateOf<CStepperCmdRunner> idle;
    OXF::OMOrStateOf<CStepperCmdRunner> running;
    OXF::OMLeafStateOf<CStepperCmdRunner> prepared;
    OXF::OMLeafStateOf<CStepperCmdRunner> pendingPrepares;
    OXF::OMLeafStateOf<CStepperCmdRunner> executing;
    OXF::OMLeafStateOf<CStepperCmdRunner> abortPending;
};

CStepperCmdRunner::CStepperCmdRunner(OXF::OMThread* thread)
    : OMReactive(thread), m_position(std::make_unique<TCSI::CObservableLong>(positionName(), stepperPosChannel(), 0)),
      m_states(std::make_unique<CStates>(*this))
{
    QEL_ASSERT(thread != nullptr);
    MSGI::IMsgReceiverThread::setThread(thread);
    setRootState(&m_states->root);
    const bool started = startBehavior();
    QEL_ASSERT(started);
}

CStepperCmdRunner::~CStepperCmdRunner()
{
    stop();
    cancelEvents();
    for (IStepperCmd* command : m_pending) delete command;
    m_pending.clear();
    delete m_current;
}

void CStepperCmdRunner::post(OXF::OMEvent& event)
{
    send(&event);
}

void CStepperCmdRunner::addCmd(IStepperCmd* command)
{
    QEL_ASSERT(command != nullptr);
    QEL_ASSERT(isOnOwnThread());
    for (IStepperCmd* pending : m_pending) {
        if (pending->isMergeable() && pending->merge(command)) {
            delete command;
            return;
        }
    }
    if (m_current != nullptr) {
        m_pending.push_back(command);
        post(m_evCheckPending);
        return;
    }
    makeCurrent(command);
}

void CStepperCmdRunner::clearCmds()
{
    QEL_ASSERT(isOnOwnThread());
    for (IStepperCmd* command : m_pending) delete command;
    m_pending.clear();
    post(m_evAbort);
}

std::int32_t CStepperCmdRunner::getCmdCount() const
{
    return static_cast<std::int32_t>(m_pending.size()) + (m_current != nullptr ? 1 : 0);
}

bool CStepperCmdRunner::isIn(State state) const
{
    switch (state) {
    case kRoot: return true;
    case kIdle: return m_states->idle.isIn();
    case kRunning: return m_states->running.isIn();
    case kPrepared: return m_states->prepared.isIn();
    case kPendingPrepares: return m_states->pendingPrepares.isIn();
    case kExecuting: return m_states->executing.isIn();
    case kAbortPending: return m_states->abortPending.isIn();
    }
    return false;
}

void CStepperCmdRunner::onCmdDone()
{
    m_interruptTimeUs = elapsedUs();
    m_interruptPending = false;
    post(m_evDone);
}

void CStepperCmdRunner::onCmdFailed()
{
    m_interruptTimeUs = elapsedUs();
    post(m_evFailed);
}

void CStepperCmdRunner::onCmdPrepared()
{
    post(m_evPrepared);
}

void CStepperCmdRunner::onCmdTriggered()
{
    post(m_evTriggered);
}

void CStepperCmdRunner::receive(const MSGI::CMsgTimer&)
{
    traceLine(TCSI::Level::Error, "Stepper Timeout! - Stepper still Moving");
    if (m_interruptPending) traceLine(TCSI::Level::Error, "...Interrupt Pending!");
    traceLine(TCSI::Level::Error, "Stepper is moving since ", elapsedUs(), " us! (Calculated: ", m_calculatedTimeUs,
              " us)");
    traceLine(TCSI::Level::Error, "Try to abort stepper!");
    // A motion that never reports would hold every later command: it ends as failed.
    if (m_states->executing.isIn()) leaveRunningTo(&CStepperCmdRunner::failureAction);
}

void CStepperCmdRunner::entryAction(int state)
{
    if (state == kPrepared && !m_pending.empty()) post(m_evCheckPending);
}

int CStepperCmdRunner::defaultTransition(int state)
{
    if (state == kRunning) return m_states->prepared.enterDefault();
    return m_states->idle.enterDefault();
}

int CStepperCmdRunner::leaveRunningTo(void (CStepperCmdRunner::*action)())
{
    m_states->running.exitState();
    (this->*action)();
    m_states->idle.enterDefault();
    return eventConsumed;
}

int CStepperCmdRunner::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto is = [event](std::int16_t id) { return event->isTypeOf(id); };
    switch (state) {
    case kIdle:
        if (is(evStepperCmdPrepared::eventId)) {
            m_states->idle.exitState();
            if (m_current != nullptr) m_current->enableTrigger(true);
            m_states->running.enterDefault();
            return eventConsumed;
        }
        if (is(evStepperCmdFailed::eventId)) {
            failureAction();
            return eventConsumed;
        }
        break;
    case kRunning:
        if (is(evStepperCmdFailed::eventId)) return leaveRunningTo(&CStepperCmdRunner::failureAction);
        break;
    case kPrepared:
        if (is(evStepperCmdCheckPendingCmd::eventId) && mergePending()) {
            m_states->prepared.exitState();
            m_current->enableTrigger(false);
            m_current->prepare();
            m_states->pendingPrepares.enterDefault();
            return eventConsumed;
        }
        if (is(evStepperCmdTriggered::eventId)) {
            m_states->prepared.exitState();
            startExecution();
            m_states->executing.enterDefault();
            return eventConsumed;
        }
        if (is(evStepperCmdAbort::eventId)) return leaveRunningTo(&CStepperCmdRunner::abortAction);
        break;
    case kPendingPrepares:
        if (is(evStepperCmdPrepared::eventId)) {
            m_states->pendingPrepares.exitState();
            m_current->enableTrigger(true);
            m_states->prepared.enterDefault();
            return eventConsumed;
        }
        if (is(evStepperCmdAbort::eventId)) {
            m_states->pendingPrepares.exitState();
            m_states->abortPending.enterDefault();
            return eventConsumed;
        }
        break;
    case kExecuting:
        if (is(evStepperCmdDone::eventId)) return leaveRunningTo(&CStepperCmdRunner::doneAction);
        break;
    case kAbortPending:
        if (is(evStepperCmdPrepared::eventId)) return leaveRunningTo(&CStepperCmdRunner::abortAction);
        break;
    default:
        break;
    }
    return eventNotConsumed;
}

void CStepperCmdRunner::makeCurrent(IStepperCmd* command)
{
    m_current = command;
    m_current->setCB(this);
    m_current->prepare();
}

void CStepperCmdRunner::startNext()
{
    if (m_pending.empty()) return;
    IStepperCmd* next = m_pending.front();
    m_pending.pop_front();
    makeCurrent(next);
}

void CStepperCmdRunner::startExecution()
{
    m_interruptPending = true;
    m_calculatedTimeUs = m_current->getCalculatedTimeUs();
    OSSI::IOSServiceMGR::getTimeStamp(m_startTime);
    std::int32_t ms = m_calculatedTimeUs / 1000;
    if (ms < 10) ms = 3000;
    stop();
    startOnce(static_cast<std::uint32_t>(ms + 200));
    m_current->execute();
}

void CStepperCmdRunner::doneAction()
{
    const std::int32_t elapsed = elapsedUs();
    stop();
    traceLine(TCSI::Level::Info, "Stepper needed ", elapsed, " us (Calculated: ", m_calculatedTimeUs,
              " us, Interrupt: ", m_interruptTimeUs.load(), " us)");
    QEL_ASSERT(m_current != nullptr);
    m_current->finish();
    m_position->set(m_current->getPosition());
    if (m_runnerCB != nullptr) m_runnerCB->onCmdDone(m_current);
    delete m_current;
    m_current = nullptr;
    startNext();
}

void CStepperCmdRunner::failureAction()
{
    const std::int32_t elapsed = elapsedUs();
    stop();
    traceLine(TCSI::Level::Warning, "Stepper failed at ", elapsed, " us!");
    if (m_current != nullptr) m_current->finish();
    if (m_runnerCB != nullptr) m_runnerCB->onCmdFailed(m_current);
    delete m_current;
    m_current = nullptr;
    startNext();
}

void CStepperCmdRunner::abortAction()
{
    if (m_current != nullptr) {
        m_current->finish();
        delete m_current;
        m_current = nullptr;
    }
    startNext();
}

bool CStepperCmdRunner::mergePending()
{
    if (m_current == nullptr || !m_current->isMergeable()) return false;
    bool merged = false;
    auto it = m_pending.begin();
    while (it != m_pending.end()) {
        QEL_ASSERT(*it != m_current);
        if (m_current->merge(*it)) {
            merged = true;
            delete *it;
            m_pending.erase(it);
            it = m_pending.begin();
            if (it == m_pending.end()) break;
        }
        ++it;
    }
    return merged;
}

std::int32_t CStepperCmdRunner::elapsedUs() const
{
    OSSI::TimeStamp now = 0;
    OSSI::IOSServiceMGR::getTimeStamp(now);
    return OSSI::IOSServiceMGR::getElapsedMicroseconds(m_startTime, now);
}

}  // namespace UHD
