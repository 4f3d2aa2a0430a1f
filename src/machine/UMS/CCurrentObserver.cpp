/*
 * Measures the main motor's current and declares the motor blocked when an overcurrent lasts. A
 * sampling tick reads the analogue input, converts it to milliamps and raises an overcurrent or ok
 * event for the statechart, which reports after a warm-up time and returns to idle after a
 * cool-down. A smoothed current is published as a parameter and fed to an optional power evaluator
 * with a timer of its own. The calls belong in the order createPowerEvaluator, readConfiguration,
 * initialize.
 */
#include "machine/UMS/CCurrentObserver.h"

#include <algorithm>
#include <numeric>

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IAnalogIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "machine/UMS/CDrive.h"
#include "machine/UMS/DriveBlocked.h"
#include "machine/UMS/TraceChannel.h"
#include "parameters/PARI/CParameter.h"
#include "parameters/PARI/CVariant.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace UMS {

namespace {

std::int32_t currentDelayOf(std::int32_t ms)
{
    // A negative time from the configuration becomes a delay of 0.
    return std::max(ms, 0);
}

// The 32-bit result of the integer conversion, computed without overflow.
std::int32_t narrow(std::int64_t value)
{
    // Keeps the low 32 bits instead of clamping: 2147483648 becomes -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

}  // namespace

// The statechart as its rows.
struct CCurrentObserver::CChart : OXF::OMChartOf<CCurrentObserver, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kIdle,                 kRoot},
        {kWarmUp,               kRoot},
        {kOverCurrentException, kRoot},
        {kOverCurrent,          kOverCurrentException},
        {kCoolDown,             kOverCurrentException},
    };
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state    entry               exit
        {kWarmUp,   &S::startWarmUp,    &S::cancelWarmUp},
        {kCoolDown, &S::startCoolDown,  &S::cancelCoolDown},
    };
    // The samples raise their events continuously, so the missing rows matter too: kWarmUp has
    // none for toOverCurrent, and further high samples do not restart its timeout, while one ok
    // sample ends it. After a report the current has to stay ok for the whole cool-down; one high
    // sample leads back to kOverCurrent.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source               trigger                guard  actions            target
        {kIdle,                 toOverCurrent,         {},    {},                kWarmUp},
        {kWarmUp,               toCurrentOk,           {},    {},                kIdle},
        {kWarmUp,               &S::m_warmUpTimeout,   {},    &S::reportBlocked, kOverCurrentException},
        // Every drive start while blocked tells it again.
        {kOverCurrentException, toStartDrive,          {},    &S::reportBlocked, OXF::OMStay},
        {kOverCurrent,          toCurrentOk,           {},    {},                kCoolDown},
        {kCoolDown,             toOverCurrent,         {},    {},                kOverCurrent},
        {kCoolDown,             &S::m_coolDownTimeout, {},    {},                kIdle},
    };
};

// Both receivers start unsubscribed and are subscribed in initialize, so no drive state or
// sampling request arrives before the input has been looked up.
CCurrentObserver::CCurrentObserver(CDrive* drive, OXF::OMThread* thread)
    : OMTableReactive(thread), UMSI::CMsgUMSDriveState::CMsgUMSDriveStateReceiver(NotSubscribed{}),
      UMSI::CMsgUMSOverCurrentControl::CMsgUMSOverCurrentControlReceiver(NotSubscribed{}),
      m_rawObservable("Current (ADC)", traceChannel(), 0), m_millivoltObservable("Current (ADC mV)", traceChannel(), 0),
      m_currentObservable("Current (mA)", traceChannel(), 0), m_drive(drive)
{
    makeChart(CChart::table());
}

CCurrentObserver::~CCurrentObserver()
{
    // The sources go first (messages, sampling timer, evaluator), then the timeouts and queued
    // events. In the reverse order a message could still raise an event after cancelEvents.
    UMSI::CMsgUMSDriveState::CMsgUMSDriveStateReceiver::unsubscribe();
    UMSI::CMsgUMSOverCurrentControl::CMsgUMSOverCurrentControlReceiver::unsubscribe();
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
    if (m_powerEvaluator) m_powerEvaluator->stop();
    m_powerEvaluator.reset();
    cancelTimeout(m_warmUpTimeout);
    cancelTimeout(m_coolDownTimeout);
    cancelEvents();
}

// Without this call the observer works without power values, which is why each use of the pointer
// tests it. A second call replaces the evaluator and loses the values it has read.
bool CCurrentObserver::createPowerEvaluator()
{
    m_powerEvaluator = std::make_unique<CPowerEvaluator>();
    return true;
}

void CCurrentObserver::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "OverCurrentFastMA", m_overCurrentFastMA);
    SERI::stream(context, "OverCurrentSlowMA", m_overCurrentSlowMA);
    SERI::stream(context, "WarmUpTimeMs", m_warmUpTimeMs);
    SERI::stream(context, "FactorM", m_factorM);
    SERI::stream(context, "OffsetFastMA", m_offsetFastMA);
    SERI::stream(context, "OffsetSlowMA", m_offsetSlowMA);
    SERI::stream(context, "ReferenceVoltageMV", m_referenceVoltageMV);
    SERI::stream(context, "CoolDownTimeMs", m_coolDownTimeMs);
    // Streamed only when the evaluator exists; one created after the read would keep its defaults.
    if (m_powerEvaluator) SERI::stream(context, "PowerEvaluator", *m_powerEvaluator);
}

bool CCurrentObserver::readConfiguration()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    const bool read = persistence != nullptr && persistence->readConfiguration(*this);
    if (!read) QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName, " could not be read");
    return read;
}

void CCurrentObserver::initialize(SYMI::CConfirmationTokenPtr token)
{
    if (IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance()) {
        m_input = points->existsIOPoint(kInputName) ? IOPI::IAnalogInput::fromIOPoint(points->getIOPoint(kInputName)) : nullptr;
        if (m_input != nullptr) {
            m_input->startup();
            m_input->enable();
            // The raw full-scale value is the divisor in toMilliAmps, so an input whose maximum is
            // 0 or below is dropped further down.
            m_maxRaw = m_input->getRangeMax();
        }
        if (m_input == nullptr) {
            QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, kInputName,
                      " is not an analogue input: the current is not observed");
        } else if (m_maxRaw <= 0) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kInputName,
                      " has no maximum above 0: the current is not observed");
            // With a null input the sampling tick returns at once: the timer and the chart run,
            // but no current event is raised.
            m_input = nullptr;
        }
        if (m_powerEvaluator) m_powerEvaluator->initialize(token);
    }
    UMSI::CMsgUMSDriveState::CMsgUMSDriveStateReceiver::subscribe();
    UMSI::CMsgUMSOverCurrentControl::CMsgUMSOverCurrentControlReceiver::subscribe();
    // A chart that does not start fails the token, but the remaining set-up is still carried out.
    if (!startBehavior()) token->fail();
    // The zeros count as samples until they are overwritten: after a first raw value of 800 the
    // mean is 800 / kRingSize, so the published current climbs gradually.
    m_ring.fill(0);
    m_writeIndex = 0;
    if (m_powerEvaluator) m_powerEvaluator->start(0);
    startSampling(kNormalMs);
}

void CCurrentObserver::startSampling(std::uint32_t ms)
{
    // The running timer is stopped before the new period starts, as this is also called to switch
    // between the normal and the fast rate during operation.
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
    m_samplingMs = ms;
    startPeriodic(ms);
}

void CCurrentObserver::receive(const MSGI::CMsgTimer&)
{
    if (m_input == nullptr) return;
    std::int32_t raw = 0;
    QEL_ASSERT(m_input->getValue(raw, 5));
    evaluateCurrent(raw);
}

std::int32_t CCurrentObserver::toMilliAmps(std::int32_t raw, std::int32_t offset, std::int32_t& millivolts) const
{
    // The product is formed in 64 bits before the division, which avoids overflow and keeps
    // precision. For example, raw 500 of 1000 at a reference of 3000 mV gives 1500 mV; with
    // FactorM 2000 and an offset of 100 the result is 2000 * 1500 / 1000 + 100 = 3100 mA.
    millivolts = m_maxRaw > 0 ? narrow(static_cast<std::int64_t>(raw) * m_referenceVoltageMV / m_maxRaw) : 0;
    return narrow(static_cast<std::int64_t>(m_factorM) * millivolts / 1000 + offset);
}

void CCurrentObserver::evaluateCurrent(std::int32_t raw)
{
    // Offset and limit are chosen as a pair by the speed range; without a drive the fast pair
    // applies.
    const bool low = m_drive != nullptr && m_drive->isLowSpeedRange();
    const std::int32_t offset = low ? m_offsetSlowMA : m_offsetFastMA;
    const std::int32_t limit = low ? m_overCurrentSlowMA : m_overCurrentFastMA;
    // The newest raw value overwrites the oldest, so the sum covers the last kRingSize samples.
    m_ring[static_cast<std::size_t>(m_writeIndex)] = raw;
    if (++m_writeIndex == kRingSize) m_writeIndex = 0;
    const std::int64_t sum = std::accumulate(m_ring.begin(), m_ring.end(), std::int64_t{0});
    std::int32_t meanMillivolts = 0;
    const std::int32_t meanMA = toMilliAmps(narrow(sum / kRingSize), offset, meanMillivolts);
    std::int32_t millivolts = 0;
    m_current = toMilliAmps(raw, offset, millivolts);
    m_rawObservable.set(raw);
    m_millivoltObservable.set(millivolts);
    m_currentObservable.set(m_current);
    // The single sample decides here, not the mean, so smoothing does not delay the detection. A
    // current equal to the limit is still ok.
    raise(m_current > limit ? toOverCurrent : toCurrentOk);
    // The difference is taken against the value last published, not the previous mean, so a slow
    // drift adds up until it exceeds the step. A move of exactly kPublishStepMA is not sent.
    const std::int64_t moved = static_cast<std::int64_t>(meanMA) - m_publishedCurrent;
    if (moved > kPublishStepMA || moved < -kPublishStepMA) {
        m_publishedCurrent = meanMA;
        PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender::send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(
            kCurrentId, new PARI::CVariant(m_publishedCurrent), new PARI::CVariant(std::int32_t{0}),
            new PARI::CVariant(std::int32_t{10000}))));
    }
    // The evaluator receives the published value on each sample, even when it has not changed, so
    // its average is weighted by time but ignores moves within the step.
    if (m_powerEvaluator) m_powerEvaluator->addSample(m_publishedCurrent);
}

void CCurrentObserver::receive(const UMSI::CMsgUMSDriveState& state)
{
    // toStartDrive has a row only in kOverCurrentException; in the other states a drive start has
    // no effect on the chart.
    if (state.getState() == 1) raise(toStartDrive);
}

void CCurrentObserver::receive(const UMSI::CMsgUMSOverCurrentControl& control)
{
    startSampling(control.getStart() ? kFastMs : kNormalMs);
}

void CCurrentObserver::reportBlocked()
{
    raiseDriveBlocked(kCause);
    CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender::send(kUnblockedItem, false, false);
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Main Motor Blocked: ", kCause);
}

bool CCurrentObserver::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    // Forgets a timeout that is going away, so that the exit actions and the destructor do not
    // cancel through a stale pointer.
    for (OXF::IOxfTimeout** member : {&m_warmUpTimeout, &m_coolDownTimeout}) {
        if (*member == timeout) {
            *member = nullptr;
            return true;
        }
    }
    return false;
}

void CCurrentObserver::startWarmUp()
{
    m_warmUpTimeout = scheduleTimeout(currentDelayOf(m_warmUpTimeMs), nullptr);
}

void CCurrentObserver::cancelWarmUp()
{
    cancelTimeout(m_warmUpTimeout);
}

void CCurrentObserver::startCoolDown()
{
    // Entered afresh after a relapse into overcurrent, so the full cool-down time runs again.
    m_coolDownTimeout = scheduleTimeout(currentDelayOf(m_coolDownTimeMs), nullptr);
}

void CCurrentObserver::cancelCoolDown()
{
    cancelTimeout(m_coolDownTimeout);
}

CCurrentObserver::CPowerEvaluator::CPowerEvaluator() : m_power("Power", traceChannel(), 0.0f) {}

void CCurrentObserver::CPowerEvaluator::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "IdleCurrent", m_idleCurrent);
    SERI::stream(context, "ConstantTorque", m_constantTorque);
    SERI::stream(context, "GearRatio", m_gearRatio);
}

void CCurrentObserver::CPowerEvaluator::initialize(SYMI::CConfirmationTokenPtr) {}

void CCurrentObserver::CPowerEvaluator::start(std::int32_t firstSampleMA)
{
    // The first value counts as a sample of its own, hence the count of 1; initialize passes 0.
    m_sum = firstSampleMA;
    m_count = 1;
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
    startPeriodic(kPeriodMs);
}

void CCurrentObserver::CPowerEvaluator::addSample(std::int32_t currentMA)
{
    // Sum and count grow together until evaluatePower resets both, so their quotient is the mean
    // of one period.
    m_sum = narrow(static_cast<std::int64_t>(m_sum) + currentMA);
    ++m_count;
}

void CCurrentObserver::CPowerEvaluator::stop()
{
    MSGI::CMsgTimer::CMsgTimerReceiver::stop();
}

void CCurrentObserver::CPowerEvaluator::receive(const MSGI::CMsgTimer&)
{
    evaluatePower();
}

void CCurrentObserver::CPowerEvaluator::evaluatePower()
{
    // A period without samples is skipped, which avoids dividing by 0 and leaves the last power
    // standing.
    if (m_count != 0) {
        std::int32_t rpm = 0;
        const MMU::CRcPtrConst<PARI::CParameter> speed = PARI::CMsgPARParameterChanged::getLastParameter(kSpeedId);
        const PARI::CVariant* value =
            PARI::CParameter::hasValueConst(speed, PARI::CParameter::Temp, true) ? speed->getValue(PARI::CParameter::Temp, true) : nullptr;
        // Without a usable speed value rpm stays 0, and the power comes out as 0.
        if (value != nullptr && value->isScalar()) rpm = value->getLong();
        // The integer division drops fractions of a milliamp before the change to amperes: a sum
        // of 10001 over 4 samples gives 2500 mA, then 2.5 A.
        const double current = static_cast<double>(m_sum / m_count) / 1000.0;
        // It is a divisor in the next step, so 0 is replaced by 1, and the replacement stays in
        // the member.
        if (m_constantTorque == 0.0) m_constantTorque = 1.0;
        // Angular speed times gear ratio times the current above idle, divided by the torque
        // constant. At 600 rpm, ratio 1, 2.5 A, idle 0.5 A and constant 1 this is 62.84 * 2 =
        // 125.68. A current below idle gives a negative power.
        const double power = 2.0 * 3.142 * rpm / 60.0 * m_gearRatio * (current - m_idleCurrent) * (1.0 / m_constantTorque);
        m_power.set(static_cast<float>(power));
        // The observable gets each result, but the parameter is sent only when the power has moved
        // by more than 0.1 from the value last sent.
        if (power > m_lastPower + 0.1 || power < m_lastPower - 0.1) {
            m_lastPower = power;
            QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Processing, "Actual Power ", power, "W");
            send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(kPowerId, new PARI::CVariant(static_cast<float>(power)))));
        }
    }
    m_count = 0;
    m_sum = 0;
}

}  // namespace UMS
