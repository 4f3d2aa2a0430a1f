#include "machine/USSKZ2/CUpperShaftSecurity.h"

#include "framework/OXF/OMEvent.h"
#include "framework/OXF/OMStateOf.h"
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

std::int32_t delayOf(std::int64_t ms)
{
    return static_cast<std::int32_t>(ms < 0 ? 0 : ms > 2147483647 ? 2147483647 : ms);
}

}  // namespace

struct CUpperShaftSecurity::CStates {
    explicit CStates(CUpperShaftSecurity& owner)
        : root(owner, kRoot), inaktiv(owner, kInaktiv, &root, &root), waitCTL(owner, kWaitCTL, &root, &root),
          triggerState(owner, kTriggerState, &root), activate(owner, kActivate, &triggerState, &root),
          hold(owner, kHold, &triggerState, &root), waitRetrigger(owner, kWaitRetrigger, &triggerState, &root),
          threadFailed(owner, kThreadFailed, &root, &root)
    {
    }
    OXF::OMComponentStateOf<CUpperShaftSecurity> root;
    OXF::OMLeafStateOf<CUpperShaftSecurity> inaktiv;
    OXF::OMLeafStateOf<CUpperShaftSecurity> waitCTL;
    OXF::OMOrStateOf<CUpperShaftSecurity> triggerState;
    OXF::OMLeafStateOf<CUpperShaftSecurity> activate;
    OXF::OMLeafStateOf<CUpperShaftSecurity> hold;
    OXF::OMLeafStateOf<CUpperShaftSecurity> waitRetrigger;
    OXF::OMLeafStateOf<CUpperShaftSecurity> threadFailed;
};

CUpperShaftSecurity::CUpperShaftSecurity(OXF::OMThread* thread)
    : OMReactive(thread), USSI::CMsgUSSSet::CMsgUSSSetReceiver(NotSubscribed{}), m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root);
}

// The pollers end before the contexts that they call go.
CUpperShaftSecurity::~CUpperShaftSecurity()
{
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
    const bool read = persistence != nullptr && persistence->readConfiguration(*this);
    if (!read) QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName, " could not be read");
    // The monoflop's timer counts 10 ms ticks from 1 to 65535.
    const bool valid = m_timeOutMonoFlopMs >= 1 && m_timeOutMonoFlopMs < 655360;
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
    return m_monoFlop->lookUpOutputs();
}

void CUpperShaftSecurity::initialize(SYMI::CConfirmationTokenPtr token)
{
    m_footControl->initialize(token);
    m_key->initialize(token);
    m_mainMotor->initialize(token);
    m_monoFlop->initialize(token, m_timeOutMonoFlopMs);
    subscribe();
    if (!startBehavior()) token->fail();
}

void CUpperShaftSecurity::deInit(SYMI::CConfirmationTokenPtr token)
{
    for (CInputPollerContext* context : {m_footControl.get(), m_key.get(), m_mainMotor.get()}) {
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
    handle(pressed ? toKeySense : toKeyRelease);
}

void CUpperShaftSecurity::onInputChanged(CInputPollerContext* context, std::int32_t level)
{
    const bool high = level != 0;
    if (context == m_footControl.get()) {
        securityInfo(high ? "Input FootControlActive high" : "Input FootControlActive low");
        handle(high ? toKeySense : toKeyRelease);
    } else if (context == m_key.get()) {
        securityInfo(high ? "Input KeySense high" : "Input KeySense low");
        handle(high ? toKeySense : toKeyRelease);
    } else {
        QEL_ASSERT(context == m_mainMotor.get());
        securityInfo(high ? "Input MotorStopControl high" : "Input MotorStopControl low");
        handle(high ? toMotorCtrlOn : toMotorCtrlOff);
    }
}

bool CUpperShaftSecurity::isMotorControlOn() const
{
    return m_mainMotor == nullptr || m_mainMotor->getLastLevel() != 0;
}

bool CUpperShaftSecurity::isIn(State state) const
{
    const OXF::OMState* states[] = {&m_states->root,     &m_states->inaktiv, &m_states->waitCTL,
                                    &m_states->triggerState, &m_states->activate, &m_states->hold,
                                    &m_states->waitRetrigger, &m_states->threadFailed};
    return states[state]->isIn();
}

void CUpperShaftSecurity::receive(const USSI::CMsgUSSSet& message)
{
    handle(message.getActivate() ? toActivateMsg : toDeactivateMsg);
}

void CUpperShaftSecurity::handle(std::int16_t id)
{
    OXF::OMEvent event(id, this);
    event.setDeleteAfterConsume(false);
    handleEventSynchronously(&event);
}

void CUpperShaftSecurity::report(bool active)
{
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
    for (OXF::IOxfTimeout** member : {&m_waitCtlTimeout, &m_triggerTimeout}) {
        if (*member == timeout) {
            *member = nullptr;
            return true;
        }
    }
    return false;
}

void CUpperShaftSecurity::entryAction(int state)
{
    switch (state) {
    case kWaitCTL: m_waitCtlTimeout = scheduleTimeout(delayOf(m_timeWaitCtlMs), nullptr); break;
    case kActivate: m_triggerTimeout = scheduleTimeout(delayOf(m_timeOutUSS), nullptr); break;
    case kWaitRetrigger: m_triggerTimeout = scheduleTimeout(delayOf(m_waitRetriggerMs), nullptr); break;
    case kThreadFailed:
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "SW Failure - No Retrigger possible");
        break;
    default: break;
    }
}

void CUpperShaftSecurity::exitAction(int state)
{
    switch (state) {
    case kWaitCTL: cancelTimeout(m_waitCtlTimeout); break;
    case kActivate:
    case kWaitRetrigger: cancelTimeout(m_triggerTimeout); break;
    default: break;
    }
}

int CUpperShaftSecurity::defaultTransition(int state)
{
    if (state == kTriggerState) return m_states->activate.enterDefault();
    report(false);
    startPolling();
    return m_states->inaktiv.enterDefault();
}

int CUpperShaftSecurity::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const auto is = [event](std::int16_t id) { return event->isTypeOf(id); };
    const auto timedOut = [&](const OXF::IOxfTimeout* member) { return is(OXF::OMTimeoutEventId) && event == member; };
    CStates& s = *m_states;
    // Leaves the state, runs the actions and enters the target.
    const auto go = [](OXF::OMState& from, OXF::OMState& to, auto actions) {
        from.exitState();
        actions();
        to.enterDefault();
        return eventConsumed;
    };
    const auto none = [] {};
    switch (state) {
    case kInaktiv:
        if (is(toKeySense)) return go(s.inaktiv, s.waitCTL, [&] { startTrigger(); });
        if (is(toThreadFailed)) return go(s.inaktiv, s.threadFailed, none);
        break;
    case kWaitCTL:
        if (timedOut(m_waitCtlTimeout)) {
            if (isMotorControlOn()) {
                return go(s.waitCTL, s.activate, [&] {
                    report(true);
                    s.triggerState.enterState();
                });
            }
            return go(s.waitCTL, s.inaktiv, [&] { stopTrigger(); });
        }
        if (is(toThreadFailed)) return go(s.waitCTL, s.threadFailed, [&] { stopTrigger(); });
        break;
    case kTriggerState:
        if (is(toMotorCtrlOff)) return go(s.triggerState, s.inaktiv, [&] {
            report(false);
            stopTrigger();
        });
        if (is(toThreadFailed)) return go(s.triggerState, s.threadFailed, [&] {
            report(false);
            stopTrigger();
        });
        break;
    case kActivate:
        if (timedOut(m_triggerTimeout)) return go(s.triggerState, s.inaktiv, [&] {
            report(false);
            stopTrigger();
        });
        if (is(toKeySense)) return go(s.activate, s.activate, none);
        if (is(toActivateMsg)) return go(s.activate, s.hold, none);
        break;
    case kHold:
        if (is(toDeactivateMsg)) return go(s.hold, s.waitRetrigger, none);
        break;
    case kWaitRetrigger:
        if (timedOut(m_triggerTimeout)) return go(s.triggerState, s.inaktiv, [&] {
            stopTrigger();
            report(false);
        });
        if (is(toKeySense)) return go(s.waitRetrigger, s.activate, none);
        if (is(toActivateMsg)) return go(s.waitRetrigger, s.hold, none);
        break;
    default: break;
    }
    return 0;
}

CUpperShaftSecurity::CFakeButton::CFakeButton(std::int32_t keyCode, CUpperShaftSecurity& security)
    : m_keyCode(keyCode), m_security(security)
{
    registerKeyCode(keyCode, true, false);
}

CUpperShaftSecurity::CFakeButton::CFakeButton(CUpperShaftSecurity& security) : m_security(security) {}

void CUpperShaftSecurity::CFakeButton::receive(const KICI::CMsgKICKeyStateChanged& message)
{
    m_security.onKeyStateChanged(message.getKeyPressed());
}

}  // namespace USSKZ2
