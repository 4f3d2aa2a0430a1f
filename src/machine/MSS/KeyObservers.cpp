#include "machine/MSS/KeyObservers.h"

#include <algorithm>

#include "framework/OXF/OMStateOf.h"
#include "framework/TCSI/Assertion.h"
#include "machine/VFM/CKeyCodeHandler.h"

namespace MSSKZ2 {

// The key observer.

struct CManualSpeedSensor::CVFMObserver::CStates {
    explicit CStates(CVFMObserver& owner)
        : root(owner, kRoot), idle(owner, kIdle, &root, &root), waitUss(owner, kWaitUss, &root, &root)
    {
    }
    OXF::OMComponentStateOf<CVFMObserver> root;
    OXF::OMLeafStateOf<CVFMObserver> idle;
    OXF::OMLeafStateOf<CVFMObserver> waitUss;
};

CManualSpeedSensor::CVFMObserver::CVFMObserver(std::int32_t pressFunction, std::int32_t releaseFunction,
                                               CManualSpeedSensor* sensor, OXF::OMThread* thread)
    : CStepReactive(thread), USSI::CMsgUSSState::CMsgUSSStateReceiver(NotSubscribed{}), m_pressFunction(pressFunction),
      m_releaseFunction(releaseFunction), m_handler(std::make_unique<VFM::CKeyCodeHandler>(thread)), m_sensor(sensor),
      m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root);
}

CManualSpeedSensor::CVFMObserver::~CVFMObserver()
{
    USSI::CMsgUSSState::CMsgUSSStateReceiver::unsubscribe();
    deactivate();
    m_handler.reset();
    cancelEvents();
}

void CManualSpeedSensor::CVFMObserver::activate()
{
    if (m_handler->startBehavior() && !m_activated) {
        m_handler->addStateObserver(static_cast<std::uint16_t>(m_pressFunction), static_cast<std::uint16_t>(m_releaseFunction), this);
        m_activated = true;
    }
    USSI::CMsgUSSState::CMsgUSSStateReceiver::subscribe();
    startBehavior();
}

void CManualSpeedSensor::CVFMObserver::deactivate()
{
    if (!m_activated) return;
    m_handler->removeStateObserver(static_cast<std::uint16_t>(m_pressFunction), static_cast<std::uint16_t>(m_releaseFunction), this);
    m_activated = false;
}

void CManualSpeedSensor::CVFMObserver::onStateEntered(std::uint16_t)
{
    raise(toButtonPressed);
}

void CManualSpeedSensor::CVFMObserver::onStateLeft(std::uint16_t)
{
    raise(toButtonReleased);
}

void CManualSpeedSensor::CVFMObserver::receive(const USSI::CMsgUSSState& state)
{
    if (state.getActive()) raise(toUSSActivated);
}

bool CManualSpeedSensor::CVFMObserver::isIn(State state) const
{
    const OXF::OMState* states[] = {&m_states->root, &m_states->idle, &m_states->waitUss};
    return states[state]->isIn();
}

int CManualSpeedSensor::CVFMObserver::defaultTransition(int)
{
    return m_states->idle.enterDefault();
}

int CManualSpeedSensor::CVFMObserver::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    CStates& s = *m_states;
    const bool active = USSI::CMsgUSSState::getLastActive();
    if (state == kIdle) {
        if (event->isTypeOf(toButtonPressed)) {
            if (active) {
                m_sensor->onVirtualFunction(m_pressFunction);
            } else {
                s.idle.exitState();
                s.waitUss.enterDefault();
            }
            return eventConsumed;
        }
        if (event->isTypeOf(toButtonReleased)) {
            s.idle.exitState();
            m_sensor->onVirtualFunction(m_releaseFunction);
            s.idle.enterDefault();
            return eventConsumed;
        }
    }
    if (state == kWaitUss) {
        const bool pressNow = event->isTypeOf(toUSSActivated) && active;
        if (pressNow || event->isTypeOf(toButtonReleased)) {
            s.waitUss.exitState();
            m_sensor->onVirtualFunction(pressNow ? m_pressFunction : m_releaseFunction);
            s.idle.enterDefault();
            return eventConsumed;
        }
    }
    return 0;
}

// The needle-stop toggle.

struct CManualSpeedSensor::CChangeNeedleStopPosition::CStates {
    explicit CStates(CChangeNeedleStopPosition& owner)
        : root(owner, kRoot), idle(owner, kIdle, &root, &root), pressed(owner, kPressed, &root, &root)
    {
    }
    OXF::OMComponentStateOf<CChangeNeedleStopPosition> root;
    OXF::OMLeafStateOf<CChangeNeedleStopPosition> idle;
    OXF::OMLeafStateOf<CChangeNeedleStopPosition> pressed;
};

CManualSpeedSensor::CChangeNeedleStopPosition::CChangeNeedleStopPosition(OXF::OMThread* thread)
    : CStepReactive(thread), m_states(std::make_unique<CStates>(*this))
{
    setRootState(&m_states->root);
}

CManualSpeedSensor::CChangeNeedleStopPosition::~CChangeNeedleStopPosition()
{
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
    cancelEvents();
}

void CManualSpeedSensor::CChangeNeedleStopPosition::receive(const MSGI::CMsgTimer&)
{
    onTimer();
}

bool CManualSpeedSensor::CChangeNeedleStopPosition::isIn(State state) const
{
    const OXF::OMState* states[] = {&m_states->root, &m_states->idle, &m_states->pressed};
    return states[state]->isIn();
}

void CManualSpeedSensor::CChangeNeedleStopPosition::entryAction(int state)
{
    if (state == kPressed && m_holdMs > 0) startOnce(static_cast<std::uint32_t>(std::min(m_holdMs, 655350)));
}

void CManualSpeedSensor::CChangeNeedleStopPosition::exitAction(int state)
{
    if (state == kPressed) MSGI::CMsgTimer::CMsgTimerReceiver::stop();
}

int CManualSpeedSensor::CChangeNeedleStopPosition::defaultTransition(int)
{
    return m_states->idle.enterDefault();
}

int CManualSpeedSensor::CChangeNeedleStopPosition::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    CStates& s = *m_states;
    if (state == kIdle && event->isTypeOf(toButtonPressed)) {
        s.idle.exitState();
        s.pressed.enterDefault();
        return eventConsumed;
    }
    if (state == kPressed && (event->isTypeOf(toButtonReleased) || event->isTypeOf(toToggleStopPosition))) {
        s.pressed.exitState();
        if (event->isTypeOf(toToggleStopPosition)) MSSI::CMsgMSSToggleStopPosition::CMsgMSSToggleStopPositionSender::send();
        s.idle.enterDefault();
        return eventConsumed;
    }
    return 0;
}

}  // namespace MSSKZ2
