/*
 * Turns input levels, key presses, shaft messages and fatal errors into events for one statechart,
 * which switches the monoflop trigger and reports whether the security is active. Every event
 * passes through handle and is processed before the call returns. createComponents must come
 * before initialize, which prepares the inputs and the monoflop and then starts the chart; polling
 * begins only from the chart's default transition. The monoflop runs from the key sense on, but
 * the active report waits until the main-motor level has been checked.
 */
#include "machine/USSKZ2/CUpperShaftSecurity.h"

#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "machine/USSKZ2/CInputPollerContext.h"
#include "machine/USSKZ2/CTriggerMonoFlop.h"
#include "machine/USSKZ2/TraceChannel.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace USSKZ2 {

namespace {

template <class... Items>
void securityInfo(const Items&... items)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, items...);
}

// Takes 64 bits so that signed and unsigned settings both fit before they are clamped: -5 becomes
// 0, and 3000000000 becomes 2147483647 instead of wrapping to a negative delay.
std::int32_t delayOf(std::int64_t ms)
{
    return static_cast<std::int32_t>(ms < 0 ? 0 : ms > 2147483647 ? 2147483647 : ms);
}

}  // namespace

// The statechart as its rows.
struct CUpperShaftSecurity::CChart : OXF::OMChartOf<CUpperShaftSecurity, CChart> {
    // Activate, Hold and WaitRetrigger lie under TriggerState, so its two rows for motor off and
    // thread failure cover all three.
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kInaktiv,       kRoot},
        {kWaitCTL,       kRoot},
        {kTriggerState,  kRoot},
        {kActivate,      kTriggerState},
        {kHold,          kTriggerState},
        {kWaitRetrigger, kTriggerState},
        {kThreadFailed,  kRoot},
    };
    // Hold has no timer: leaving Activate or WaitRetrigger cancels theirs, so a held activation
    // has no time limit of its own.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state         entry                   exit
        {kWaitCTL,       &S::startWaitCtl,       &S::cancelWaitCtl},
        {kActivate,      &S::startActiveTime,    &S::cancelTriggerTimeout},
        {kWaitRetrigger, &S::startRetriggerWait, &S::cancelTriggerTimeout},
        {kThreadFailed,  &S::traceThreadFailed,  {}},
    };
    // With the default times, a key sense at 0 ms leads to the motor check at 80 ms and, if the
    // level is high, to active until 2080 ms. An activate message at 1000 ms holds it; a
    // deactivate message at 5000 ms leaves 500 ms, so it ends at 5500 ms. A key sense during
    // Activate starts the 2000 ms anew. For the waitCTL timeout the guarded row must stand before
    // the unguarded one, which is the fallback for a low motor level. ThreadFailed has no row
    // leading out.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source        trigger                 guard                  actions                                 target
        {kRoot,          OXF::OMDefault,         {},                    {&S::reportInactive, &S::startPolling}, kInaktiv},
        {kInaktiv,       toKeySense,             {},                    &S::startTrigger,                       kWaitCTL},
        {kInaktiv,       toThreadFailed,         {},                    {},                                     kThreadFailed},
        {kWaitCTL,       &S::m_waitCtlTimeout,   &S::isMotorControlOn,  &S::reportActive,                       kActivate},
        {kWaitCTL,       &S::m_waitCtlTimeout,   {},                    &S::stopTrigger,                        kInaktiv},
        {kWaitCTL,       toThreadFailed,         {},                    &S::stopTrigger,                        kThreadFailed},
        {kTriggerState,  toMotorCtrlOff,         {},                    {&S::reportInactive, &S::stopTrigger},  kInaktiv},
        {kTriggerState,  toThreadFailed,         {},                    {&S::reportInactive, &S::stopTrigger},  kThreadFailed},
        {kActivate,      &S::m_triggerTimeout,   {},                    {&S::reportInactive, &S::stopTrigger},  kInaktiv},
        {kActivate,      toKeySense,             {},                    {},                                     kActivate},
        {kActivate,      toActivateMsg,          {},                    {},                                     kHold},
        {kHold,          toDeactivateMsg,        {},                    {},                                     kWaitRetrigger},
        {kWaitRetrigger, &S::m_triggerTimeout,   {},                    {&S::stopTrigger, &S::reportInactive},  kInaktiv},
        {kWaitRetrigger, toKeySense,             {},                    {},                                     kActivate},
        {kWaitRetrigger, toActivateMsg,          {},                    {},                                     kHold},
    };
};

CUpperShaftSecurity::CUpperShaftSecurity(OXF::OMThread* thread)
    : OMReactive(thread), USSI::CMsgUSSSet::CMsgUSSSetReceiver(NotSubscribed{})
{
    makeChart(CChart::table());
}

// The pollers end before the contexts that they call go.
CUpperShaftSecurity::~CUpperShaftSecurity()
{
    // Unsubscribes first, so that no shaft message reaches the chart while its parts are being
    // destroyed.
    USSI::CMsgUSSSet::CMsgUSSSetReceiver::unsubscribe();
    m_footControl.reset();
    m_key.reset();
    m_mainMotor.reset();
    m_monoFlop.reset();
    cancelTimeout(m_waitCtlTimeout);
    cancelTimeout(m_triggerTimeout);
    cancelEvents();
}

void CUpperShaftSecurity::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "PollingRate", m_pollingRate);
    SERI::stream(context, "TimeOutUSS", m_timeOutUSS);
    SERI::stream(context, "TimeWaitCtlMs", m_timeWaitCtlMs);
    SERI::stream(context, "WaitRetriggerMs", m_waitRetriggerMs);
    SERI::stream(context, "TimeOutMonoFlopMs", m_timeOutMonoFlopMs);
}

bool CUpperShaftSecurity::readConfiguration()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    // A missing persistence manager counts as a failed read. The range check below still runs, so
    // both problems can be traced in one pass.
    const bool read = persistence != nullptr && persistence->readConfiguration(*this);
    if (!read) QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName, " could not be read");
    // The monoflop's timer counts 10 ms ticks from 1 to 65535.
    const bool valid = m_timeOutMonoFlopMs >= 1 && m_timeOutMonoFlopMs < 655360;
    // The upper bound follows from the ticks: 655359 ms holds 65535 whole ticks of 10 ms, while
    // 655360 ms would need 65536, one more than the counter takes.
    if (!valid) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName, ": TimeOutMonoFlopMs ",
                  m_timeOutMonoFlopMs, " lies outside 1 to 655359");
    }
    return read && valid;
}

bool CUpperShaftSecurity::createComponents()
{
    OXF::OMThread* thread = getThread();
    m_key = std::make_unique<CInputPollerContext>(kKeyInput, this, thread);
    m_footControl = std::make_unique<CInputPollerContext>(kFootControlInput, this, thread);
    m_mainMotor = std::make_unique<CInputPollerContext>(kMainMotorInput, this, thread);
    m_monoFlop = std::make_unique<CTriggerMonoFlop>(thread);
    // The result is that of the clock lookup alone; whether the three inputs exist is found out
    // later, in their initialize.
    return m_monoFlop->lookUpOutputs();
}

void CUpperShaftSecurity::initialize(SYMI::CConfirmationTokenPtr token)
{
    // The contexts and the monoflop are used without a null check, so createComponents must have
    // run.
    m_footControl->initialize(token);
    m_key->initialize(token);
    m_mainMotor->initialize(token);
    m_monoFlop->initialize(token, m_timeOutMonoFlopMs);
    // The constructor leaves the receiver unsubscribed; shaft messages can arrive from here on.
    subscribe();
    // Comes last because the default transition starts the pollers, which the contexts' initialize
    // creates, and a key sense from them needs the monoflop's own chart to be running.
    if (!startBehavior()) token->fail();
}

void CUpperShaftSecurity::deInit(SYMI::CConfirmationTokenPtr token)
{
    for (CInputPollerContext* context : {m_footControl.get(), m_key.get(), m_mainMotor.get()}) {
        // The null checks let this run even when createComponents never did. Each part gets the
        // same token, so the step stays open until the last one has stopped.
        if (context != nullptr) context->deInit(token);
    }
    if (m_monoFlop) m_monoFlop->deInit(token);
}

void CUpperShaftSecurity::onFatalError()
{
    handle(toThreadFailed);
}

void CUpperShaftSecurity::onKeyStateChanged(bool pressed)
{
    // A release has no row in the chart, so letting go of the key does not shorten the active
    // time.
    handle(pressed ? toKeySense : toKeyRelease);
}

void CUpperShaftSecurity::onInputChanged(CInputPollerContext* context, std::int32_t level)
{
    // Any level other than 0 counts as high. The context's address tells which input has changed.
    const bool high = level != 0;
    if (context == m_footControl.get()) {
        securityInfo(high ? "Input FootControlActive high" : "Input FootControlActive low");
        handle(high ? toKeySense : toKeyRelease);
    } else if (context == m_key.get()) {
        securityInfo(high ? "Input KeySense high" : "Input KeySense low");
        handle(high ? toKeySense : toKeyRelease);
    } else {
        // Only three contexts are created, so what is neither foot control nor key must be the
        // main motor.
        QEL_ASSERT(context == m_mainMotor.get());
        securityInfo(high ? "Input MotorStopControl high" : "Input MotorStopControl low");
        handle(high ? toMotorCtrlOn : toMotorCtrlOff);
    }
}

bool CUpperShaftSecurity::isMotorControlOn() const
{
    // A main-motor input that does not exist keeps its initial level 1 and so counts as on, as
    // does a missing context; the wait then always ends in Activate.
    return m_mainMotor == nullptr || m_mainMotor->getLastLevel() != 0;
}

void CUpperShaftSecurity::receive(const USSI::CMsgUSSSet& message)
{
    // The activate message has rows only in Activate and WaitRetrigger: it can prolong an
    // activation but not begin one from Inaktiv.
    handle(message.getActivate() ? toActivateMsg : toDeactivateMsg);
}

void CUpperShaftSecurity::handle(std::int16_t id)
{
    // Handled synchronously from the stack, so the consumer must not delete it.
    OXF::OMEvent event(id, this);
    event.setDeleteAfterConsume(false);
    handleEventSynchronously(&event);
}

void CUpperShaftSecurity::report(bool active)
{
    // Also sent by the default transition, so receivers are told of the inactive state when the
    // chart starts.
    USSI::CMsgUSSState::CMsgUSSStateSender::send(active);
}

void CUpperShaftSecurity::startTrigger()
{
    if (m_monoFlop) m_monoFlop->startTrigger();
}

void CUpperShaftSecurity::stopTrigger()
{
    if (m_monoFlop) m_monoFlop->stopTrigger();
}

void CUpperShaftSecurity::startPolling()
{
    for (CInputPollerContext* context : {m_footControl.get(), m_key.get(), m_mainMotor.get()}) {
        if (context != nullptr) context->startPolling();
    }
}

bool CUpperShaftSecurity::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    // Clears whichever member held the destroyed timeout, so that the exit actions do not cancel a
    // dangling pointer; false means that it was neither of the two.
    for (OXF::IOxfTimeout** member : {&m_waitCtlTimeout, &m_triggerTimeout}) {
        if (*member == timeout) {
            *member = nullptr;
            return true;
        }
    }
    return false;
}

void CUpperShaftSecurity::startWaitCtl()
{
    // The trigger is already running during this wait. The default 80 ms covers about four polls
    // of 20 ms, so a motor input that goes high in that time can be seen before the guard reads
    // it. A drop during the wait has no row of its own; only the level at its end counts.
    m_waitCtlTimeout = scheduleTimeout(delayOf(m_timeWaitCtlMs), nullptr);
}

void CUpperShaftSecurity::cancelWaitCtl()
{
    cancelTimeout(m_waitCtlTimeout);
}

void CUpperShaftSecurity::startActiveTime()
{
    m_triggerTimeout = scheduleTimeout(delayOf(m_timeOutUSS), nullptr);
}

void CUpperShaftSecurity::startRetriggerWait()
{
    // Uses the same member as the active time. That works because the two states are never active
    // together and each cancels its timeout on exit.
    m_triggerTimeout = scheduleTimeout(delayOf(m_waitRetriggerMs), nullptr);
}

void CUpperShaftSecurity::cancelTriggerTimeout()
{
    cancelTimeout(m_triggerTimeout);
}

void CUpperShaftSecurity::traceThreadFailed()
{
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "SW Failure - No Retrigger possible");
}

CUpperShaftSecurity::CFakeButton::CFakeButton(std::int32_t keyCode, CUpperShaftSecurity& security)
    : m_keyCode(keyCode), m_security(security)
{
    registerKeyCode(keyCode, true, false);
}

// Registers no key code here, and m_keyCode stays 0.
CUpperShaftSecurity::CFakeButton::CFakeButton(CUpperShaftSecurity& security) : m_security(security) {}

void CUpperShaftSecurity::CFakeButton::receive(const KICI::CMsgKICKeyStateChanged& message)
{
    // Takes the same path as a level change of the activation key: a press can start the trigger
    // or renew the active time.
    m_security.onKeyStateChanged(message.getKeyPressed());
}

}  // namespace USSKZ2
