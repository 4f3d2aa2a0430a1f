#include "machine/USSKZ2/CTriggerMonoFlop.h"

#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMStateOf.h"
#include "framework/TCSI/Assertion.h"
#include "framework/TWD/CThreadWatchDog.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "machine/USSKZ2/TraceChannel.h"
#include "system/EXMI/CQELExceptions.h"
#include "system/EXMI/IExmMGR.h"

namespace USSKZ2 {

namespace {

template <class... Items>
void monoFlopInfo(const Items&... items)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, items...);
}

IOPI::IDigitalOutput* clockOutput(IOPI::IIOPointMGR& points, const char* name)
{
    QEL_ASSERT(points.existsIOPoint(name));
    IOPI::IDigitalOutput* output = IOPI::IDigitalOutput::fromIOPoint(points.getIOPoint(name));
    QEL_ASSERT(output != nullptr);
    return output;
}

}  // namespace

using CTriggerMonoFlop = CUpperShaftSecurity::CTriggerMonoFlop;

struct CTriggerMonoFlop::CStates {
    explicit CStates(CTriggerMonoFlop& owner)
        : root(owner, kRoot), idle(owner, kIdle, &root, &root), waitFFStart1(owner, kWaitFFStart1, &root, &root),
          waitFFStart2(owner, kWaitFFStart2, &root, &root), triggerMF(owner, kTriggerMF, &root, &root)
    {
    }
    OXF::OMComponentStateOf<CTriggerMonoFlop> root;
    OXF::OMLeafStateOf<CTriggerMonoFlop> idle;
    OXF::OMLeafStateOf<CTriggerMonoFlop> waitFFStart1;
    OXF::OMLeafStateOf<CTriggerMonoFlop> waitFFStart2;
    OXF::OMLeafStateOf<CTriggerMonoFlop> triggerMF;
};

CTriggerMonoFlop::CTriggerMonoFlop(OXF::OMThread* thread)
    : OMReactive(thread), m_watchDog(std::make_unique<TWD::CThreadWatchDog>(thread)), m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root);
}

// A watchdog whose supervision was never ended is left to the end of the process: its
// parasites still run on the threads they watch.
CTriggerMonoFlop::~CTriggerMonoFlop()
{
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
    cancelTimeout(m_timeout);
    cancelEvents();
    if (!m_watchDogStopped && !m_watchDog->getParasites().empty()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "The thread watchdog was not stopped");
        static_cast<void>(m_watchDog.release());
    }
}

bool CTriggerMonoFlop::lookUpOutputs()
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    QEL_ASSERT(points != nullptr);
    m_flipflopClock = clockOutput(*points, "doScFlipflopClock");
    m_monoflopClock = clockOutput(*points, "doScMonoflopClock");
    return true;
}

void CTriggerMonoFlop::initialize(SYMI::CConfirmationTokenPtr token, std::uint32_t periodMs)
{
    m_periodMs = periodMs;
    m_watchDog->addThreads(kDeadlineMs, 0, token);
    bool ready = m_flipflopClock->startup();
    ready = m_flipflopClock->enable() && ready;
    ready = m_monoflopClock->startup() && ready;
    ready = m_monoflopClock->enable() && ready;
    if (!ready) token->fail();
    if (!startBehavior()) token->fail();
}

void CTriggerMonoFlop::deInit(SYMI::CConfirmationTokenPtr token)
{
    stopTrigger();
    m_watchDog->stopAll(token);
    m_watchDogStopped = true;
}

void CTriggerMonoFlop::handle(std::int16_t id)
{
    OXF::OMEvent event(id, this);
    event.setDeleteAfterConsume(false);
    handleEventSynchronously(&event);
}

void CTriggerMonoFlop::startTrigger()
{
    handle(toStartTrigger);
}

void CTriggerMonoFlop::stopTrigger()
{
    handle(toStopTrigger);
}

void CTriggerMonoFlop::pulse(IOPI::IDigitalOutput* output)
{
    for (std::int32_t i = 0; i < kPulseLength; ++i) output->setValue(1);
    output->setValue(0);
}

void CTriggerMonoFlop::pulseMonoflopClock()
{
    pulse(m_monoflopClock);
}

void CTriggerMonoFlop::pulseFlipflopClock()
{
    pulse(m_flipflopClock);
}

void CTriggerMonoFlop::receive(const MSGI::CMsgTimer&)
{
    if (m_states->triggerMF.isIn()) onTimer();
}

void CTriggerMonoFlop::onTimer()
{
    pulseMonoflopClock();
    if (m_watchDog->checkNext()) return;
    stopTrigger();
    auto* exception = new EXMI::CQEL_ThreadWatchdogDeadlineMissed("A Process has missed its deadline!", EXMI::Error);
    exception->addRef();
    if (EXMI::IExmMGR* exm = EXMI::IExmMGR::getInstance()) exm->throwException(exception);
    exception->release();
}

bool CTriggerMonoFlop::isIn(State state) const
{
    const OXF::OMState* states[] = {&m_states->root, &m_states->idle, &m_states->waitFFStart1, &m_states->waitFFStart2,
                                    &m_states->triggerMF};
    return states[state]->isIn();
}

bool CTriggerMonoFlop::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_timeout) return false;
    m_timeout = nullptr;
    return true;
}

void CTriggerMonoFlop::entryAction(int state)
{
    switch (state) {
    case kIdle: monoFlopInfo("stop Trigger"); break;
    case kWaitFFStart1:
    case kWaitFFStart2: m_timeout = scheduleTimeout(kStartStepMs, nullptr); break;
    case kTriggerMF:
        pulseMonoflopClock();
        startPeriodic(m_periodMs);
        break;
    default: break;
    }
}

void CTriggerMonoFlop::exitAction(int state)
{
    switch (state) {
    case kIdle: monoFlopInfo("start Trigger"); break;
    case kWaitFFStart1:
    case kWaitFFStart2: cancelTimeout(m_timeout); break;
    case kTriggerMF: MSGI::CMsgTimer::CMsgTimerReceiver::stop(); break;
    default: break;
    }
}

int CTriggerMonoFlop::defaultTransition(int)
{
    m_monoflopClock->setValue(0);
    m_flipflopClock->setValue(0);
    return m_states->idle.enterDefault();
}

int CTriggerMonoFlop::transition(OXF::OMState& from, OXF::OMState& to)
{
    from.exitState();
    to.enterDefault();
    return eventConsumed;
}

int CTriggerMonoFlop::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const bool timedOut = event->isTypeOf(OXF::OMTimeoutEventId) && event == m_timeout;
    CStates& s = *m_states;
    switch (state) {
    case kIdle:
        if (!event->isTypeOf(toStartTrigger)) break;
        s.idle.exitState();
        m_watchDog->markAllAlive();
        pulseMonoflopClock();
        s.waitFFStart1.enterDefault();
        return eventConsumed;
    case kWaitFFStart1:
        if (!timedOut) break;
        s.waitFFStart1.exitState();
        pulseFlipflopClock();
        s.waitFFStart2.enterDefault();
        return eventConsumed;
    case kWaitFFStart2:
        if (timedOut) return transition(s.waitFFStart2, s.triggerMF);
        break;
    case kTriggerMF:
        if (event->isTypeOf(toStopTrigger)) return transition(s.triggerMF, s.idle);
        break;
    default: break;
    }
    return 0;
}

}  // namespace USSKZ2
