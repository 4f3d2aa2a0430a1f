/*
 * Samples an input on a periodic timer and reports its value through the callback. start, stop and
 * deinit only send events; processEvent acts on them, so the state, the timer and the input's
 * enabling change while an event is handled, not inside the caller's call. enterRunning takes the
 * first sample as the reference, and onTick compares later samples with it through the derived
 * class's read and isChange.
 */
#include "io/UHD/CInputPoller.h"

#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IAnalogIO.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/UHD/UHDEvents.h"
#include "io/UHDI/IInputPollerCB.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "serialisation/SERI/Serialize.h"

namespace UHD {

QEL_DEFINE_POOL(evUHDStart, 128);
QEL_DEFINE_POOL(evUHDStop, 128);
QEL_DEFINE_POOL(evUHDDeinit, 128);
QEL_DEFINE_POOL(evUHDSendData, 8);
QEL_DEFINE_POOL(evUHDOnDataSent, 8);
QEL_DEFINE_POOL(evUHDReceiveData, 8);
QEL_DEFINE_POOL(evUHDOnDataReceived, 8);
QEL_DEFINE_POOL(evUHDExecuteCommand, 8);
QEL_DEFINE_POOL(evUHDOnCommandExecuted, 8);
QEL_DEFINE_POOL(evUHDOnCommandFailed, 8);
QEL_DEFINE_POOL(evUHDOnCommandTimedOut, 8);
QEL_DEFINE_POOL(evUHDProcessCommandRequest, 8);

// Passes timer messages on to the owner's private onTick. The owner holds it through m_timer, so
// the reference stays valid for as long as this object exists.
class CInputPoller::CTimer : public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    explicit CTimer(CInputPoller& owner) : m_owner(owner) {}
    void receive(const MSGI::CMsgTimer&) override { m_owner.onTick(); }

private:
    CInputPoller& m_owner;
};

CInputPoller::CInputPoller(std::uint32_t pollingRate, UHDI::IInputPollerCB* callback, IOPI::IIOPoint* input,
                           OXF::OMThread* thread)
    : OMReactive(thread), m_pollingRate(pollingRate), m_callback(callback), m_point(input)
{
    QEL_ASSERT(thread != nullptr);
    QEL_ASSERT(callback != nullptr);
    QEL_ASSERT(input != nullptr);
}

// Has to be defined where CTimer is complete, because m_timer is a unique_ptr to a class that the
// header only declares.
CInputPoller::~CInputPoller()
{
    QEL_ASSERT(m_state == EState::Deinitialized);
}

void CInputPoller::init(SYMI::CConfirmationTokenPtr token)
{
    // The message timer counts 10 ms ticks below 65536.
    QEL_ASSERT(m_pollingRate != 0 && m_pollingRate < 655360);
    // Virtual, so it can run here but not usefully in the constructor. A poller built with the
    // short constructor has a rate of 0 and must get its values through serialize before init.
    checkConfiguration();
    const bool prepared = m_point->startup();
    const bool started = startBehavior();
    // Both results are taken before the test, so a failed input startup does not keep the event
    // handling from starting.
    if (!prepared || !started) token->fail();
}

void CInputPoller::start()
{
    sendOrFail(new evUHDStart);
}

void CInputPoller::stop()
{
    sendOrFail(new evUHDStop);
}

void CInputPoller::deinit(SYMI::CConfirmationTokenPtr token)
{
    sendOrFail(new evUHDDeinit(std::move(token)));
}

int CInputPoller::processEvent(OXF::IOxfEvent* event)
{
    const auto id = event->getId();
    // Events other than these three belong to the base class.
    if (id != evUHDStart::eventId && id != evUHDStop::eventId && id != evUHDDeinit::eventId) {
        return OMReactive::processEvent(event);
    }
    // The final state swallows late start, stop and deinit events. In the same way, a start while
    // Running or a stop while Idle matches no branch below and changes nothing, so a repeated
    // start gives no second report.
    if (m_state == EState::Deinitialized) return eventConsumed;
    if (id == evUHDDeinit::eventId) {
        if (m_state == EState::Running) leaveRunning();
        m_state = EState::Deinitialized;
    } else if (id == evUHDStart::eventId && m_state == EState::Idle) {
        enterRunning();
    } else if (id == evUHDStop::eventId && m_state == EState::Running) {
        leaveRunning();
        m_state = EState::Idle;
    }
    return eventConsumed;
}

void CInputPoller::enterRunning()
{
    m_state = EState::Running;
    m_point->enable();
    std::int32_t value = 0;
    QEL_ASSERT(read(value));
    m_lastValue = value;
    m_callback->onInputChanged(value);
    if (m_timer == nullptr) m_timer = std::make_unique<CTimer>(*this);
    m_timer->startPeriodic(m_pollingRate);
}

void CInputPoller::leaveRunning()
{
    // m_timer is set here, since Running is only reached through enterRunning, which creates it.
    m_timer->stop();
    m_point->disable();
}

void CInputPoller::onTick()
{
    // A tick that is handled after the poller has left Running must not read the disabled input.
    if (m_state != EState::Running) return;
    std::int32_t value = 0;
    QEL_ASSERT(read(value));
    if (!isChange(value)) return;
    // The reference moves only with a report, so slow drift adds up. With a discriminator of 5 and
    // a last value of 100, a sample of 103 is ignored and 106 is reported, becoming the new
    // reference.
    m_lastValue = value;
    m_callback->onInputChanged(value);
}

CDigitalInputPoller::CDigitalInputPoller(std::uint32_t pollingRate, UHDI::IInputPollerCB* callback,
                                         IOPI::IDigitalInput* input, OXF::OMThread* thread)
    : CInputPoller(pollingRate, callback, input, thread), m_input(input)
{
}

void CDigitalInputPoller::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "PollingRate", m_pollingRate);
}

bool CDigitalInputPoller::read(std::int32_t& value)
{
    return m_input->getValue(value);
}

CAnalogInputPoller::CAnalogInputPoller(std::uint32_t pollingRate, std::uint16_t filterCount,
                                       std::uint32_t discriminator, UHDI::IInputPollerCB* callback,
                                       IOPI::IAnalogInput* input, OXF::OMThread* thread)
    : CInputPoller(pollingRate, callback, input, thread),
      m_filterCount(filterCount),
      m_discriminator(discriminator),
      m_input(input)
{
}

void CAnalogInputPoller::serialize(SERI::ISerContext& c)
{
    SERI::stream(c, "PollingRate", m_pollingRate);
    SERI::stream(c, "FilterCount", m_filterCount);
    SERI::stream(c, "Discriminator", m_discriminator);
}

bool CAnalogInputPoller::read(std::int32_t& value)
{
    return m_input->getValue(value, m_filterCount);
}

bool CAnalogInputPoller::isChange(std::int32_t value) const
{
    // Subtracting as unsigned avoids signed overflow. A last value of -3 and a sample of 4 give d
    // = -7 and a magnitude of 7, which is a change for a discriminator of 6 but not for 7.
    const auto d = static_cast<std::int32_t>(static_cast<std::uint32_t>(getLastValue()) - static_cast<std::uint32_t>(value));
    const std::uint32_t magnitude = d < 0 ? 0u - static_cast<std::uint32_t>(d) : static_cast<std::uint32_t>(d);
    return magnitude > m_discriminator;
}

void CAnalogInputPoller::checkConfiguration() const
{
    // The short constructor leaves the filter count at 0, which fails here unless serialize has
    // set it.
    QEL_ASSERT(m_filterCount >= 1 && m_filterCount <= 10);
}

}  // namespace UHD
