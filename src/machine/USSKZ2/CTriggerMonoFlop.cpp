/*
 * Drives the two clock outputs through a small statechart and ties the recurring pulses to the
 * watchdog's verdict on the supervised threads. The outputs must be looked up before initialize,
 * which enables them and starts the chart; startTrigger and stopTrigger then only feed it events.
 * Entering TriggerMF starts the periodic timer, whose messages come back through receive and
 * onTimer, and leaving that state stops it. A failed check uses the same stop event as an ordinary
 * stop and then raises an exception.
 */
#include "machine/USSKZ2/CTriggerMonoFlop.h"

#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMStatechart.h"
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

// The clocks start low; the start sequence steps on each state's own timeout.
struct CTriggerMonoFlop::CChart : OXF::OMChartOf<CTriggerMonoFlop, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot}, {kIdle, kRoot}, {kWaitFFStart1, kRoot}, {kWaitFFStart2, kRoot}, {kTriggerMF, kRoot},
    };
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state        entry                                       exit
        {kIdle,         &S::traceStop,                              &S::traceStart},
        {kWaitFFStart1, &S::scheduleStep,                           &S::cancelStep},
        {kWaitFFStart2, &S::scheduleStep,                           &S::cancelStep},
        {kTriggerMF,    {&S::pulseMonoflopClock, &S::startPeriod},  &S::stopPeriod},
    };
    // With a start at 0 ms the monoflop is pulsed at once, the flip-flop at about 5 ms and the
    // monoflop again at about 10 ms, where the period begins; a period of 20 ms puts the next
    // pulse near 30 ms. A start trigger has a row only in Idle, so a second one while the sequence
    // or the period runs does not restart it.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source       trigger          guard  actions                                     target
        {kRoot,         OXF::OMDefault,  {},    &S::clearClocks,                            kIdle},
        {kIdle,         toStartTrigger,  {},    {&S::markAllAlive, &S::pulseMonoflopClock}, kWaitFFStart1},
        {kWaitFFStart1, &S::m_timeout,   {},    &S::pulseFlipflopClock,                     kWaitFFStart2},
        {kWaitFFStart2, &S::m_timeout,   {},    {},                                         kTriggerMF},
        {kTriggerMF,    toStopTrigger,   {},    {},                                         kIdle},
    };
};

CTriggerMonoFlop::CTriggerMonoFlop(OXF::OMThread* thread)
    : OMTableReactive(thread), m_watchDog(std::make_unique<TWD::CThreadWatchDog>(thread))
{
    makeChart(CChart::table());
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

// A missing output ends in an assertion, so true is the only value returned. The pointers set here
// are used unchecked by initialize and by the pulses.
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
    // The call stands left of the && so that it runs even when an earlier step has failed; the
    // other way round, one failure would skip the remaining outputs.
    ready = m_flipflopClock->enable() && ready;
    ready = m_monoflopClock->startup() && ready;
    ready = m_monoflopClock->enable() && ready;
    if (!ready) token->fail();
    // Starts the chart after the outputs are enabled, because its default transition already
    // writes 0 to both clocks.
    if (!startBehavior()) token->fail();
}

void CTriggerMonoFlop::deInit(SYMI::CConfirmationTokenPtr token)
{
    stopTrigger();
    m_watchDog->stopAll(token);
    // Tells the destructor that supervision has ended and the watchdog may be deleted with this
    // object.
    m_watchDogStopped = true;
}

void CTriggerMonoFlop::handle(std::int16_t id)
{
    // A stack event handled synchronously: the transition and its actions have run when this
    // returns, and the event must not be deleted by its consumer.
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
    // The high time is however long ten writes take; no timer is involved.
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
    // A tick that arrives outside TriggerMF is dropped, so it can neither pulse the clock nor
    // query the watchdog.
    if (isIn(kTriggerMF)) onTimer();
}

void CTriggerMonoFlop::onTimer()
{
    // The pulse comes before the check, so the tick that finds a missed deadline still retriggers
    // once; the stop takes effect from the next period on.
    pulseMonoflopClock();
    if (m_watchDog->checkNext()) return;
    stopTrigger();
    auto* exception = new EXMI::CQEL_ThreadWatchdogDeadlineMissed("A Process has missed its deadline!", EXMI::Error);
    // The reference taken here keeps the exception valid during throwException and is given back
    // afterwards, also when there is no exception manager.
    exception->addRef();
    if (EXMI::IExmMGR* exm = EXMI::IExmMGR::getInstance()) exm->throwException(exception);
    exception->release();
}

bool CTriggerMonoFlop::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_timeout) return false;
    // Forgets the destroyed timeout, so that a later cancelStep does not work on a dangling
    // pointer.
    m_timeout = nullptr;
    return true;
}

void CTriggerMonoFlop::clearClocks()
{
    m_monoflopClock->setValue(0);
    m_flipflopClock->setValue(0);
}

void CTriggerMonoFlop::markAllAlive()
{
    m_watchDog->markAllAlive();
}

void CTriggerMonoFlop::scheduleStep()
{
    m_timeout = scheduleTimeout(kStartStepMs, nullptr);
}

void CTriggerMonoFlop::cancelStep()
{
    cancelTimeout(m_timeout);
}

void CTriggerMonoFlop::startPeriod()
{
    startPeriodic(m_periodMs);
}

void CTriggerMonoFlop::stopPeriod()
{
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
}

void CTriggerMonoFlop::traceStop()
{
    monoFlopInfo("stop Trigger");
}

void CTriggerMonoFlop::traceStart()
{
    monoFlopInfo("start Trigger");
}

}  // namespace USSKZ2
