/*
 * Polls the connection input, the pedal and the slider and hands their changes to the sensor. Each
 * observer builds a poller in initialize(), and the poller calls back onInputChanged(), which
 * converts the raw value. The connection and slider observers then call the sensor directly, while
 * pedal readings pass through a small statechart that can delay them. Polling rates must be set
 * before initialize(), because a poller takes its rate in its constructor; the connection and
 * pedal observers also need setInput() first.
 */
#include "machine/MSS/InputObservers.h"

#include <algorithm>

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IAnalogIO.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "io/UHD/CInputPoller.h"
#include "io/UHD/UHDEvents.h"
#include "machine/MSS/TraceChannel.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CPublicParamSetPacker.h"
#include "parameters/PARI/CVariant.h"
#include "serialisation/SERI/Serialize.h"

namespace MSSKZ2 {

namespace {

// The point of that name as a kind of input; null with an Error naming it.
template <class Input>
Input* lookUpInput(const std::string& name, const char* kind)
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    Input* input = points != nullptr && !name.empty() && points->existsIOPoint(name) ? Input::fromIOPoint(points->getIOPoint(name))
                                                                                    : nullptr;
    if (input == nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "The configured point \"", name, "\" is not ",
                  kind);
    }
    return input;
}

// Clamps to the unsigned 32-bit range instead of wrapping: -5 becomes 0, where a plain cast would
// give 4294967291.
std::uint32_t narrow(std::int64_t value)
{
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, 4294967295LL));
}

// A parameter notice of the id with the range 0 to 100.
MMU::CRcPtr<PARI::CParameter> positionOf(std::int32_t id, std::int32_t value)
{
    return MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, new PARI::CVariant(value), new PARI::CVariant(std::int32_t{0}),
                                                              new PARI::CVariant(std::int32_t{100})));
}

template <class Poller>
void initPoller(std::unique_ptr<Poller>& poller, SYMI::CConfirmationTokenPtr token)
{
    if (poller != nullptr) poller->init(std::move(token));
}

}  // namespace

void endPoller(UHD::CInputPoller* poller)
{
    if (poller == nullptr || poller->getState() == UHD::CInputPoller::EState::Deinitialized) return;
    // The event lives on the stack, so deletion after consumption is turned off. The token is
    // empty because no step waits for this end, and the synchronous call handles the event before
    // the owner goes on to destroy the poller.
    UHD::evUHDDeinit end{SYMI::CConfirmationTokenPtr()};
    end.setDeleteAfterConsume(false);
    poller->handleEventSynchronously(&end);
}

// The connection.

CManualSpeedSensor::CFootControlConnectObserver::CFootControlConnectObserver(CManualSpeedSensor* sensor, OXF::OMThread* thread)
    : m_thread(thread), m_sensor(sensor)
{
}

CManualSpeedSensor::CFootControlConnectObserver::~CFootControlConnectObserver()
{
    endPoller(m_poller.get());
}

bool CManualSpeedSensor::CFootControlConnectObserver::setInput(const std::string& name)
{
    m_input = lookUpInput<IOPI::IDigitalInput>(name, "a digital input (IOPointFCConnect)");
    if (m_input == nullptr) return false;
    m_input->enable();
    return true;
}

void CManualSpeedSensor::CFootControlConnectObserver::initialize(SYMI::CConfirmationTokenPtr token)
{
    if (m_input == nullptr) {
        token->fail();
        return;
    }
    m_poller = std::make_unique<UHD::CDigitalInputPoller>(m_pollingRate, this, m_input, m_thread);
    initPoller(m_poller, token);
    // Reads the input once so that isConnected() need not wait for the poller's first callback.
    // The sensor is not called here, and a failed read or a 0 leaves the flag as it was.
    std::int32_t value = 0;
    if (m_input->getValue(value) && value != 0) m_connected = true;
}

void CManualSpeedSensor::CFootControlConnectObserver::start()
{
    if (m_poller != nullptr) m_poller->start();
}

void CManualSpeedSensor::CFootControlConnectObserver::stop()
{
    if (m_poller != nullptr) m_poller->stop();
}

void CManualSpeedSensor::CFootControlConnectObserver::deInit(SYMI::CConfirmationTokenPtr token)
{
    if (m_poller != nullptr) m_poller->deinit(std::move(token));
}

void CManualSpeedSensor::CFootControlConnectObserver::onInputChanged(std::int32_t value)
{
    m_connected = value != 0;
    m_sensor->onFootControlConnected(m_connected);
}

// The pedal.

// A press waits for the upper-shaft security unless it is active already.
struct CManualSpeedSensor::CFootControlSensorObserver::CChart : OXF::OMChartOf<CFootControlSensorObserver, CChart> {
    static constexpr OXF::OMStateNode states[] = {{kRoot}, {kIdle, kRoot}, {kWaitUSS, kRoot}};
    // For a press in kIdle the unguarded row is the fallback into kWaitUSS. Releases carry no
    // guard, so they reach the sensor whatever the security's state. kWaitUSS has no row for
    // toPressFC: further pedal moves only update m_value and m_range, and report() later sends the
    // newest reading, not the one that began the wait.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source  trigger      guard           actions      target
        {kIdle,    toPressFC,   &S::ussActive,  &S::report,  OXF::OMStay},
        {kIdle,    toPressFC,   {},             {},          kWaitUSS},
        {kIdle,    toReleaseFC, {},             &S::report,  kIdle},
        {kWaitUSS, toUSSActive, &S::ussActive,  &S::report,  kIdle},
        {kWaitUSS, toReleaseFC, {},             &S::report,  kIdle},
    };
};

CManualSpeedSensor::CFootControlSensorObserver::CFootControlSensorObserver(CManualSpeedSensor* sensor, OXF::OMThread* thread)
    : OMTableReactive(thread), USSI::CMsgUSSState::CMsgUSSStateReceiver(NotSubscribed{}), m_sensor(sensor)
{
    makeChart(CChart::table());
}

CManualSpeedSensor::CFootControlSensorObserver::~CFootControlSensorObserver()
{
    // Both event sources, the subscription and the poller, end before the queued events are
    // cancelled; in another order a late callback could queue an event for an object being
    // destroyed.
    USSI::CMsgUSSState::CMsgUSSStateReceiver::unsubscribe();
    endPoller(m_poller.get());
    cancelEvents();
}

void CManualSpeedSensor::CFootControlSensorObserver::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Range0Inactive", m_range0Inactive);
    SERI::stream(context, "Range1Undefined", m_range1Undefined);
    SERI::stream(context, "Range2Backward", m_range2Backward);
    SERI::stream(context, "Range3Undefined", m_range3Undefined);
    SERI::stream(context, "Range4ForwardMin", m_range4ForwardMin);
    SERI::stream(context, "Range5ForwardPercentage", m_range5ForwardPercentage);
    SERI::stream(context, "FilterCount", m_filterCount);
}

bool CManualSpeedSensor::CFootControlSensorObserver::isConfigurationValid() const
{
    // Equal neighbours are allowed and just leave a band empty, but the last comparison is strict
    // because scaleForward() divides by that difference. Both checks run before the return, so one
    // call can report both errors.
    const bool ordered = m_range0Inactive <= m_range1Undefined && m_range1Undefined <= m_range2Backward &&
                         m_range2Backward <= m_range3Undefined && m_range3Undefined <= m_range4ForwardMin &&
                         m_range4ForwardMin < m_range5ForwardPercentage;
    const bool filtered = m_filterCount >= 1 && m_filterCount <= 10;
    if (!ordered) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName,
                  ": the ranges must rise from Range0Inactive to Range5ForwardPercentage, which must lie above Range4ForwardMin");
    }
    if (!filtered) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName, ": FilterCount ", m_filterCount,
                  " lies outside 1 to 10");
    }
    return ordered && filtered;
}

bool CManualSpeedSensor::CFootControlSensorObserver::setInput(const std::string& name)
{
    m_input = lookUpInput<IOPI::IAnalogInput>(name, "an analogue input (IOPointFootControl)");
    return m_input != nullptr;
}

void CManualSpeedSensor::CFootControlSensorObserver::initialize(SYMI::CConfirmationTokenPtr token)
{
    if (m_input == nullptr) {
        token->fail();
        return;
    }
    m_input->enable();
    m_poller = std::make_unique<UHD::CAnalogInputPoller>(m_pollingRate, m_filterCount, m_discriminator, this, m_input, OMReactive::getThread());
    initPoller(m_poller, token);
    USSI::CMsgUSSState::CMsgUSSStateReceiver::subscribe();
    startBehavior();
}

void CManualSpeedSensor::CFootControlSensorObserver::start()
{
    if (m_poller != nullptr) m_poller->start();
}

void CManualSpeedSensor::CFootControlSensorObserver::stop()
{
    // No reading has this range, so the first one after a restart differs from the stored pair and
    // is raised even if the pedal has not moved.
    m_range = kPollerStopped;
    if (m_poller != nullptr) m_poller->stop();
}

void CManualSpeedSensor::CFootControlSensorObserver::deInit(SYMI::CConfirmationTokenPtr token)
{
    if (m_poller != nullptr) m_poller->deinit(std::move(token));
}

std::uint32_t CManualSpeedSensor::CFootControlSensorObserver::getMaximum() const
{
    return m_input != nullptr ? static_cast<std::uint32_t>(m_input->getRangeMax()) : 0u;
}

std::uint32_t CManualSpeedSensor::CFootControlSensorObserver::getMinimum() const
{
    return m_input != nullptr ? static_cast<std::uint32_t>(m_input->getRangeMin()) : 0u;
}

// Maps Range4ForwardMin to 0 and Range5ForwardPercentage to the full span, linearly and capped
// beyond it. With 105 and 175 and an input range of 0 to 255, a raw 140 gives 35 × 255 / 70 = 127.
// Lower raw values are lifted to 105 first, so the subtraction cannot go negative.
std::uint32_t CManualSpeedSensor::CFootControlSensorObserver::scaleForward(std::uint32_t raw) const
{
    const std::uint32_t max = getMaximum();
    const std::uint32_t min = std::min(getMinimum(), max);
    const std::uint32_t v = std::max(raw, m_range4ForwardMin);
    const std::int64_t span = static_cast<std::int64_t>(m_range5ForwardPercentage) - m_range4ForwardMin;
    if (span <= 0) return max - min;
    const std::int64_t scaled = (static_cast<std::int64_t>(v) - m_range4ForwardMin) * (max - min) / span;
    return std::min(narrow(scaled), max - min);
}

// Tests the forward threshold first, then the bands from the bottom up, so each test relies on
// those before it. With the default limits, raw values below 5 are inactive, 5 to 39 undefined, 40
// to 54 kickback, 55 to 79 undefined and 80 upwards forward. The undefined bands publish nothing.
CManualSpeedSensor::CFootControlSensorObserver::CReading CManualSpeedSensor::CFootControlSensorObserver::classify(std::uint32_t raw)
{
    if (raw >= m_range3Undefined) {
        const std::uint32_t value = scaleForward(raw);
        const std::uint32_t span = getMaximum() - std::min(getMinimum(), getMaximum());
        publish(span != 0 ? static_cast<std::int32_t>(static_cast<std::uint64_t>(value) * 100 / span) : 0);
        return {value, kForward};
    }
    if (raw < m_range0Inactive) {
        publish(0);
        return {0, kInactiveRange};
    }
    if (raw < m_range1Undefined) return {raw, kUndefined};
    if (raw < m_range2Backward) {
        publish(-1);
        return {0, kKickbackRange};
    }
    return {0, kUndefined};
}

void CManualSpeedSensor::CFootControlSensorObserver::publish(std::int32_t position)
{
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(positionOf(kPositionId, position));
}

void CManualSpeedSensor::CFootControlSensorObserver::onInputChanged(std::int32_t raw)
{
    const CReading reading = classify(static_cast<std::uint32_t>(raw));
    if (reading.value == m_value && reading.range == m_range) return;
    m_value = reading.value;
    m_range = reading.range;
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Out, "FCS value: ", m_value, " range: ", m_range, "(", raw, ")");
    // Every range but inactive counts as a press, so kickback and undefined readings also wait for
    // the security, and a moving pedal raises toPressFC again for each new value.
    raise(m_range == kInactiveRange ? toReleaseFC : toPressFC);
}

void CManualSpeedSensor::CFootControlSensorObserver::receive(const USSI::CMsgUSSState& state)
{
    // A loss of security raises nothing. The chart's guard asks for the last known state once more
    // when the event is taken, in case it has changed since.
    if (state.getActive()) raise(toUSSActive);
}

void CManualSpeedSensor::CFootControlSensorObserver::report()
{
    m_sensor->onFootControlSensor(m_value, m_range);
}

bool CManualSpeedSensor::CFootControlSensorObserver::ussActive() const
{
    return USSI::CMsgUSSState::getLastActive();
}

// The slider.

CManualSpeedSensor::CStartStopSensorObserver::CStartStopSensorObserver(CManualSpeedSensor* sensor, OXF::OMThread* thread)
    : m_thread(thread), m_sensor(sensor)
{
}

CManualSpeedSensor::CStartStopSensorObserver::~CStartStopSensorObserver()
{
    endPoller(m_poller.get());
}

void CManualSpeedSensor::CStartStopSensorObserver::initialize(SYMI::CConfirmationTokenPtr token)
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    QEL_ASSERT(points != nullptr);
    // A missing point is a valid case: the sensor gets a fixed 100, the full value because
    // getMaximum() then returns 100 as well. No poller is made, so start() and stop() do nothing.
    // A point of the wrong kind, by contrast, fails the step.
    if (!points->existsIOPoint(kInputName)) {
        m_sensor->onSliderChanged(100);
        publish(100);
        return;
    }
    m_input = IOPI::IAnalogInput::fromIOPoint(points->getIOPoint(kInputName));
    if (m_input == nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "The point \"", kInputName,
                  "\" is not an analogue input");
        token->fail();
        return;
    }
    m_input->enable();
    m_poller = std::make_unique<UHD::CAnalogInputPoller>(m_pollingRate, m_filterCount, m_discriminator, this, m_input, m_thread);
    initPoller(m_poller, token);
}

void CManualSpeedSensor::CStartStopSensorObserver::start()
{
    if (m_poller != nullptr) m_poller->start();
}

void CManualSpeedSensor::CStartStopSensorObserver::stop()
{
    if (m_poller != nullptr) m_poller->stop();
}

void CManualSpeedSensor::CStartStopSensorObserver::deInit(SYMI::CConfirmationTokenPtr token)
{
    if (m_poller != nullptr) m_poller->deinit(std::move(token));
}

std::uint32_t CManualSpeedSensor::CStartStopSensorObserver::getMaximum() const
{
    return m_input != nullptr ? static_cast<std::uint32_t>(m_input->getRangeMax()) : 100u;
}

std::uint32_t CManualSpeedSensor::CStartStopSensorObserver::getMinimum() const
{
    return m_input != nullptr ? static_cast<std::uint32_t>(m_input->getRangeMin()) : 0u;
}

// A missing parameter set, parameter or scalar value counts as a correction of 0, which leaves
// that end of the slider uncut.
std::int32_t CManualSpeedSensor::CStartStopSensorObserver::correction(std::int32_t id) const
{
    if (m_parameterSet == nullptr) return 0;
    const MMU::CRcPtr<PARI::CParameter> parameter = m_parameterSet->getParameter(id);
    const PARI::CVariant* value = parameter.get() != nullptr ? parameter->getValue(PARI::CParameter::Temp, true) : nullptr;
    return value != nullptr && value->isScalar() ? value->getLong() : 0;
}

// Stretches the travel between the two corrected ends over the input's range. With a range of 0 to
// 255 and corrections of 10 and 5, the ends are 10 and 250: a raw 130 gives 120 × 255 / 240 = 127,
// anything below 10 gives 0 and anything above 250 is capped at 255.
std::uint32_t CManualSpeedSensor::CStartStopSensorObserver::map(std::uint32_t raw)
{
    const std::uint32_t max = getMaximum();
    const std::uint32_t min = std::min(getMinimum(), max);
    const std::int64_t lower = static_cast<std::int64_t>(correction(kMinCorrectionId)) + min;
    const std::int64_t upper = static_cast<std::int64_t>(max) - correction(kMaxCorrectionId);
    m_lowerLimit = narrow(lower);
    m_upperLimit = narrow(upper);
    if (static_cast<std::int64_t>(raw) < lower) return min;
    std::int64_t mapped = (static_cast<std::int64_t>(raw) - lower) * (max - min);
    // Corrections that meet or cross leave no travel; the division is then skipped to avoid a zero
    // or negative divisor, and the cap below still bounds the result.
    if (upper - lower > 0) mapped /= upper - lower;
    return std::min(narrow(mapped), max);
}

void CManualSpeedSensor::CStartStopSensorObserver::publish(std::int32_t percent)
{
    send(positionOf(kPositionId, percent));
}

void CManualSpeedSensor::CStartStopSensorObserver::onInputChanged(std::int32_t raw)
{
    const std::uint32_t mapped = map(static_cast<std::uint32_t>(raw));
    const std::uint32_t max = getMaximum();
    const std::int32_t percent = max != 0 ? static_cast<std::int32_t>(static_cast<std::uint64_t>(mapped) * 100 / max) : 0;
    // Compares with the last reported value, not the last reading, so a slow drift adds up until
    // it is reported. After a report of 100, mapped values of 97 to 103 are dropped and 104 goes
    // out.
    if (m_lastReported - kDeadBand <= mapped && mapped <= m_lastReported + kDeadBand) return;
    m_sensor->onSliderChanged(mapped);
    publish(percent);
    m_lastReported = mapped;
}

}  // namespace MSSKZ2
