/*
 * Turns raw key and shaft-security callbacks into events for two small state charts and acts on
 * their transitions. In the key observer, callbacks only raise events and the transition actions
 * call the sensor, so a press can be held back between the two. The observer has to be activated
 * before it receives anything, since its constructor subscribes to nothing. In the needle-stop
 * chart, entering and leaving kPressed starts and stops the hold timer, whose expiry comes back as
 * an event.
 */
#include "machine/MSS/KeyObservers.h"

#include <algorithm>

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "machine/VFM/CKeyCodeHandler.h"

namespace MSSKZ2 {

// The key observer.

// A press waits for the upper-shaft security unless it is active already.
struct CManualSpeedSensor::CVFMObserver::CChart : OXF::OMChartOf<CVFMObserver, CChart> {
    // The two press rows of kIdle belong together: the guarded one reports at once, the unguarded
    // one is the fallback into kWaitUss. A release is reported from both states, so the sensor can
    // get a release whose press was never reported.
    static constexpr OXF::OMStateNode states[] = {{kRoot}, {kIdle, kRoot}, {kWaitUss, kRoot}};
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source  trigger           guard           actions             target
        {kIdle,    toButtonPressed,  &S::ussActive,  &S::reportPress,    OXF::OMStay},
        {kIdle,    toButtonPressed,  {},             {},                 kWaitUss},
        {kIdle,    toButtonReleased, {},             &S::reportRelease,  kIdle},
        {kWaitUss, toUSSActivated,   &S::ussActive,  &S::reportPress,    kIdle},
        {kWaitUss, toButtonReleased, {},             &S::reportRelease,  kIdle},
    };
};

CManualSpeedSensor::CVFMObserver::CVFMObserver(std::int32_t pressFunction, std::int32_t releaseFunction,
                                               CManualSpeedSensor* sensor, OXF::OMThread* thread)
    : OMTableReactive(thread), USSI::CMsgUSSState::CMsgUSSStateReceiver(NotSubscribed{}), m_pressFunction(pressFunction),
      m_releaseFunction(releaseFunction), m_handler(std::make_unique<VFM::CKeyCodeHandler>(thread)), m_sensor(sensor)
{
    makeChart(CChart::table());
}

// Event sources are shut off before the queue is cleared, so nothing new is raised after
// cancelEvents. deactivate still uses the handler and therefore has to precede its reset.
CManualSpeedSensor::CVFMObserver::~CVFMObserver()
{
    USSI::CMsgUSSState::CMsgUSSStateReceiver::unsubscribe();
    deactivate();
    m_handler.reset();
    cancelEvents();
}

void CManualSpeedSensor::CVFMObserver::activate()
{
    // m_activated keeps a repeated call from registering the pair twice. If the handler does not
    // start, the flag stays false and a later call tries again.
    if (m_handler->startBehavior() && !m_activated) {
        m_handler->addStateObserver(static_cast<std::uint16_t>(m_pressFunction), static_cast<std::uint16_t>(m_releaseFunction), this);
        m_activated = true;
    }
    USSI::CMsgUSSState::CMsgUSSStateReceiver::subscribe();
    startBehavior();
}

// Ends the key-code observation only; the shaft-security subscription lasts until the destructor.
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
    // Only activation matters to the chart, because a press that is already waiting has nothing to
    // do on a deactivation.
    if (state.getActive()) raise(toUSSActivated);
}

bool CManualSpeedSensor::CVFMObserver::ussActive() const
{
    return USSI::CMsgUSSState::getLastActive();
}

void CManualSpeedSensor::CVFMObserver::reportPress()
{
    m_sensor->onVirtualFunction(m_pressFunction);
}

void CManualSpeedSensor::CVFMObserver::reportRelease()
{
    m_sensor->onVirtualFunction(m_releaseFunction);
}

// The needle-stop toggle.

// The toggle is sent when the key is held until the timer runs out.
struct CManualSpeedSensor::CChangeNeedleStopPosition::CChart : OXF::OMChartOf<CChangeNeedleStopPosition, CChart> {
    static constexpr OXF::OMStateNode states[] = {{kRoot}, {kIdle, kRoot}, {kPressed, kRoot}};
    // Tying the timer to the state's entry and exit means that both ways out of kPressed, release
    // and expiry, stop it without an action of their own.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state   entry           exit
        {kPressed, &S::startHold,  &S::stopHold},
    };
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source  trigger               guard  actions                  target
        {kIdle,    toButtonPressed,      {},    {},                      kPressed},
        {kPressed, toButtonReleased,     {},    {},                      kIdle},
        {kPressed, toToggleStopPosition, {},    &S::toggleStopPosition,  kIdle},
    };
};

CManualSpeedSensor::CChangeNeedleStopPosition::CChangeNeedleStopPosition(OXF::OMThread* thread)
    : OMTableReactive(thread)
{
    makeChart(CChart::table());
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

void CManualSpeedSensor::CChangeNeedleStopPosition::startHold()
{
    // The sign is tested before the cast, as a negative time would become a huge unsigned one.
    // Longer holds are capped: 700000 ms starts a timer of 655350 ms. When no timer is started,
    // the chart stays in kPressed until the release.
    if (m_holdMs > 0) startOnce(static_cast<std::uint32_t>(std::min(m_holdMs, 655350)));
}

void CManualSpeedSensor::CChangeNeedleStopPosition::stopHold()
{
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
}

void CManualSpeedSensor::CChangeNeedleStopPosition::toggleStopPosition()
{
    MSSI::CMsgMSSToggleStopPosition::CMsgMSSToggleStopPositionSender::send();
}

}  // namespace MSSKZ2
