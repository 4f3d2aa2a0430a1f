#include "commands/CMDI/CAsyncRunner.h"

#include <algorithm>

#include "commands/CMDI/CMDIEvents.h"
#include "framework/OXF/OMStateOf.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OMThreadManager.h"
#include "framework/TCSI/Assertion.h"
#include "messaging/MSGI/CMsgTimer.h"

namespace CMDI {

using CRunner = ICmd::CAsyncRunner;

class CRunner::CTimeout : public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    explicit CTimeout(CRunner& runner) : m_runner(runner) {}
    void receive(const MSGI::CMsgTimer&) override { m_runner.onExpired(); }

private:
    CRunner& m_runner;
};

// The runner's own execute event: from the heap, as it lives as long as its runner.
struct CRunner::COwnExecute : evCMDIDoExecute {
    COwnExecute() : evCMDIDoExecute(0) { setDeleteAfterConsume(false); }
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* block) { ::operator delete(block); }
};

namespace {

class CAsyncRunner_ROOT final : public OXF::OMComponentStateOf<CRunner> {
    using OMComponentStateOf::OMComponentStateOf;
};
class CAsyncRunner_running final : public OXF::OMLeafStateOf<CRunner> {
    using OMLeafStateOf::OMLeafStateOf;
};
class CAsyncRunner_checkTimeout final : public OXF::OMLeafStateOf<CRunner> {
    using OMLeafStateOf::OMLeafStateOf;
};

}  // namespace

CRunner::CAsyncRunner(ICmd& command, OXF::OMThread* thread)
    : OMReactive(thread), m_command(command), m_execute(new COwnExecute)
{
    auto* root = new CAsyncRunner_ROOT(*this, ROOT);
    m_states[ROOT] = root;
    m_states[running] = new CAsyncRunner_running(*this, running, root, root);
    m_states[checkTimeout] = new CAsyncRunner_checkTimeout(*this, checkTimeout, root, root);
    setRootState(root);
    const bool started = startBehavior();
    QEL_ASSERT(started);
}

CRunner::~CAsyncRunner()
{
    if (OXF::OMThread* thread = getThread()) {
        OXF::OMThreadManager::instance().withThread(thread, [this](OXF::OMThread* t) { t->cancelEventsOfDestroyed(this); });
    }
    if (getCurrentEvent() == m_execute) {
        m_execute->setDeleteAfterConsume(true);
    } else {
        delete m_execute;
    }
    delete m_timer;
    for (int state = stateCount - 1; state >= 0; --state) delete m_states[state];
}

void CRunner::sendExecute(std::uint32_t run)
{
    // Starts come one at a time (ICmd.h): only the runner's take clears the mark meanwhile.
    if (m_executeQueued.load(std::memory_order_acquire)) {
        sendOrFail(new evCMDIDoExecute(run));
        return;
    }
    m_executeQueued.store(true, std::memory_order_relaxed);
    m_execute->run = run;
    if (send(m_execute)) return;
    m_executeQueued.store(false, std::memory_order_release);
    QEL_ASSERT(false);
}

int CRunner::rootTakeEvent()
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (event == m_execute) {
        // Read before the event is free again for the next start (also from other threads).
        m_takenRun = m_execute->run;
        m_executeQueued.store(false, std::memory_order_release);
        // What takeEventIn(running) does with it, without the walk through the states.
        if (!isTimingOut() && !isTerminating() && getRootState() != nullptr) {
            m_command.runIfCurrent(m_takenRun);
            return eventConsumed;
        }
    } else if (event->isTypeOf(evCMDIDoExecute::eventId)) {
        m_takenRun = static_cast<const evCMDIDoExecute*>(event)->run;
    }
    return OMReactive::rootTakeEvent();
}

void CRunner::sendCancel()
{
    sendOrFail(new evCMDICancelTimeout);
}

bool CRunner::isIn(State state) const
{
    return m_states[state]->isIn();
}

void CRunner::entryAction(int state)
{
    if (state == checkTimeout) m_timing.store(true, std::memory_order_relaxed);
}

void CRunner::exitAction(int state)
{
    if (state != checkTimeout) return;
    m_timing.store(false, std::memory_order_relaxed);
    m_leftMs = 0;
    if (m_timer != nullptr) m_timer->stop();
}

int CRunner::defaultTransition(int state)
{
    return state == ROOT ? m_states[running]->enterDefault() : 0;
}

int CRunner::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (state == running) {
        if (event->isTypeOf(evCMDIDoExecute::eventId)) {
            m_command.runIfCurrent(m_takenRun);
            return eventConsumed;
        }
        if (event->isTypeOf(evCMDIWaitForTimeout::eventId) && m_command.isRunning()) {
            m_states[running]->exitState();
            if (m_timer == nullptr) m_timer = new CTimeout(*this);
            m_leftMs = static_cast<const evCMDIWaitForTimeout*>(event)->milliseconds;
            startLap();
            m_states[checkTimeout]->enterDefault();
            return eventConsumed;
        }
        return 0;
    }
    if (state == checkTimeout && event->isTypeOf(evCMDICancelTimeout::eventId)) {
        m_states[checkTimeout]->exitState();
        m_states[running]->enterDefault();
        return eventConsumed;
    }
    return 0;
}

void CRunner::startLap()
{
    const std::int32_t lap = std::min(m_leftMs, maxLapMs);
    m_leftMs -= lap;
    if (m_timer->isRunning()) m_timer->stop();
    m_timer->startOnce(static_cast<std::uint32_t>(lap));
}

// The timer's handler, on the session's thread.
void CRunner::onExpired()
{
    if (m_leftMs > 0) {
        startLap();
        return;
    }
    m_command.cancelTimeout();
    if (m_command.isRunning()) m_command.onTimeout();
}

}  // namespace CMDI
