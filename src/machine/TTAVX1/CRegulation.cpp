/*
 * Calibrates the thread tension point by point: it moves the stepper, averages sensor readings and
 * corrects the steps until the error stays within the point's tolerance. Messages and the periodic
 * timer become events through take(), and the statechart runs the actions. A start command first
 * drives to the last point; a running response from another sender then starts the regulation at
 * point 0. m_stableReached carries the end of a point from regulate() to onStepperState(). The
 * points and the average filter must be in place before regulation starts.
 */
#include "machine/TTAVX1/CRegulation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "machine/TTAVX1/CCalibrationPoint.h"
#include "machine/TTAVX1/TraceChannel.h"
#include "parameters/PARI/CParameter.h"
#include "serialisation/SERI/Serialize.h"

namespace TTAVX1 {

namespace {

namespace Id {
constexpr std::int32_t ErrorHistory = 414;
constexpr std::int32_t StepsHistory = 415;
constexpr std::int32_t DesiredHistory = 416;
constexpr std::int32_t AverageHistory = 435;
constexpr std::int32_t Result = 506;
constexpr std::int32_t AverageMeasured = 671;
}  // namespace Id

constexpr std::int32_t kSound = 1;
constexpr std::uint32_t kSucceededRepeat = 200;
constexpr std::uint32_t kFailedRepeat = 2000;

template <class... Parts>
void trace(std::int32_t level, const Parts&... parts)
{
    QEL_TRACE(traceChannel(), level, TCSI::Category::Default, parts...);
}

}  // namespace

// The statechart as its rows.
struct CRegulation::CChart : OXF::OMChartOf<CRegulation, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kInactive,          kRoot},
        {kRunning,           kRoot},
        {kBurnIn,            kRunning},
        {kWaitTTAAnswer,     kRunning},
        {kReadCurrentValues, kRunning},
        {kEnded,             kRoot},
        {kTerminated,        kRoot},
    };
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state    entry                 exit
        {kInactive, &S::traceEntryInactive, &S::traceExitInactive},
    };
    static constexpr OXF::OMTrigger<S> failures{toControlTimeout, toUserInterrupted, toCommunicationTimeout};
    // The rows of kRunning also serve its sub-states, so a user interrupt ends burn-in too.
    // Regulation circles between kWaitTTAAnswer, waiting for the stepper, and kReadCurrentValues,
    // waiting for a full average. kEnded reacts only to toSrcThreadTensionSubmodeLeft, so a new
    // start command has no effect until the sub-mode has been left.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source           trigger                                               guard  actions                target
        {kRoot,             OXF::OMDefault,                                       {},    &S::notifyIdle,        kInactive},
        {kInactive,         toBurnIn,                                             {},    &S::startBurnIn,       kRunning},
        {kInactive,         toTerminate,                                          {},    {},                    kTerminated},
        {kInactive,         {toCommunicationTimeout, toControlTimeout, toUserInterrupted}, {}, &S::traceIgnored, OXF::OMStay},
        {kInactive,         toSrcThreadTensionSubmodeLeft,                        {},    &S::traceIgnored,      OXF::OMStay},
        {kBurnIn,           toStart,                                              {},    &S::startCalibration,  kWaitTTAAnswer},
        {kWaitTTAAnswer,    toControl,                                            {},    {},                    kReadCurrentValues},
        {kWaitTTAAnswer,    toLoadNextCalibrationPoint,                           {},    &S::startNextPoint,    kWaitTTAAnswer},
        {kReadCurrentValues, toMeasureFinished,                                   {},    &S::regulateAndMove,   kWaitTTAAnswer},
        {kRunning,          toEnd,                                                {},    &S::finishSucceeded,   kEnded},
        {kRunning,          toTerminate,                                          {},    {},                    kTerminated},
        {kRunning,          failures,                                             {},    &S::finishFailedOnEvent, kEnded},
        {kRunning,          toSrcThreadTensionSubmodeLeft,                        {},    &S::finishFailedOnEvent, kEnded},
        {kEnded,            toSrcThreadTensionSubmodeLeft,                        {},    {},                    kInactive},
    };
};

// The map is static, so all CRegulation objects share the histories, which outlive a run.
// References stay valid when other ids are added, as std::map does not move its elements.
std::vector<double>& CRegulation::history(std::int32_t parameterId)
{
    static std::map<std::int32_t, std::vector<double>> histories;
    return histories[parameterId];
}

CRegulation::CRegulation(OXF::OMThread* thread) : OMTableReactive(thread)
{
    makeChart(CChart::table());
    m_commands.subscribe();
    m_responses.subscribe();
    m_stepperStates.subscribe();
    startBehavior();
}

// toTerminate has no action, so a run cut off here sends no response, result or save message.
CRegulation::~CRegulation()
{
    take(toTerminate);
    m_running = false;
    CMsgTimerReceiver::stop();
    cancelEvents();
}

void CRegulation::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Timer", m_settings.timer);
    SERI::stream(context, "KpLines", m_kpLines);
    SERI::stream(context, "StableCounter", m_settings.stableCounter);
    SERI::stream(context, "StableTimeoutCounter", m_settings.stableTimeoutCounter);
    SERI::stream(context, "AverageFilterLength", m_settings.averageFilterLength);
}

// Gives the first problem found, or an empty text. A StableCounter of 0, for example, would let
// the first stepper message finish a point before anything was measured, because m_stableReached
// starts at 0.
std::string CRegulation::getConfigurationError() const
{
    if (m_kpLines.size() == 0) return "KpLines holds no line";
    if (m_settings.stableCounter <= 0) return "StableCounter must be above 0";
    if (m_settings.averageFilterLength <= 0) return "AverageFilterLength must be above 0";
    if (m_settings.stableTimeoutCounter < 0) return "StableTimeoutCounter must not be negative";
    return {};
}

// The event lives on the stack, so the framework must not delete it. Handling is synchronous:
// leaveSubMode() relies on the first event being finished before it takes the second.
void CRegulation::take(Event event)
{
    OXF::OMEvent own(event, this);
    own.setDeleteAfterConsume(false);
    handleEventSynchronously(&own);
}

// ----- operations of the calibration application

void CRegulation::activate()
{
    m_active = true;
    notify(Id::Result, new PARI::CVariant(std::int32_t(eIdle)));
    m_requestSender.sendFloat(Id::AverageMeasured, -1.0F);
    notify(Id::AverageMeasured, new PARI::CVariant(-1.0F));
}

void CRegulation::createAverageFilter()
{
    // The filter is made once, so AverageFilterLength must be loaded before the first call; a
    // later change does not resize it.
    if (m_averageFilter) return;
    m_averageFilter = std::make_unique<CAverageFilter>(static_cast<std::size_t>(std::max(m_settings.averageFilterLength, 1)));
}

// Readings enter the average only while m_measuring is set, but during a run each one also shows
// the watchdog that the sensor is alive. With a length of 5, the fifth value in an empty filter
// raises toMeasureFinished.
void CRegulation::onMeasuredValue(double value)
{
    if (!m_active || !m_running) return;
    if (m_measuring) {
        QEL_ASSERT(m_averageFilter != nullptr);
        m_averageFilter->push(value);
        if (static_cast<std::int32_t>(m_averageFilter->count()) == m_settings.averageFilterLength) take(toMeasureFinished);
    }
    m_valueReceived = true;
}

// In kRunning, toEnd leads to finishSucceeded(), so calling this during a run ends it as passed.
// Failures enter through their own events.
void CRegulation::stop()
{
    m_running = false;
    CMsgTimerReceiver::stop();
    take(toEnd);
}

// A run needs the event twice: the first ends it as failed in kEnded, the second leads from kEnded
// to kInactive, where a new start is accepted.
void CRegulation::leaveSubMode()
{
    if (isIn(kRunning)) take(toSrcThreadTensionSubmodeLeft);
    take(toSrcThreadTensionSubmodeLeft);
}

// ----- messages

void CRegulation::onTestCommand(const SRCI::CMsgSRCTestCommand& message)
{
    if (m_active && !m_running && message.getCommand() == SRCI::CMsgSRCTestCommand::eStart) take(toBurnIn);
}

void CRegulation::onTestResponse(const SRCI::CMsgSRCTestResponse& message)
{
    // startBurnIn() itself sends eRunning through m_responseSender. Without the sender check that
    // message could pass for the answer that starts the calibration.
    if (!m_active || message.getSender() == &m_responseSender) return;
    if (message.getResponse() == SRCI::CMsgSRCTestResponse::eFailed) take(toUserInterrupted);
    else if (message.getResponse() == SRCI::CMsgSRCTestResponse::eRunning) take(toStart);
}

// Messages during burn-in are ignored, as m_running is still false. In a run the message either
// opens a new measurement or closes a stable point: with three points, indexes 0 and 1 load the
// next one and index 2 ends the run.
void CRegulation::onStepperState(const TTAI::CMsgTTAStepperStateChanged&)
{
    if (!m_running) return;
    if (m_stableReached >= m_settings.stableCounter) {
        // Store before taking the event: loading the next point replaces m_point and zeroes
        // m_previousSteps, and the result is built from both.
        storePointResult();
        m_pointFinished = true;
        take(m_pointIndex < m_points->size() - 1 ? toLoadNextCalibrationPoint : toEnd);
    } else {
        take(toControl);
    }
    m_measuring = true;
}

// A reading since the last tick resets the communication count, while the control count restarts
// only after a finished point. With a StableTimeoutCounter of 3, the third tick after start()
// fails the run. After a finished point the next tick sets the count to 0, and the third tick
// after that one fails it.
void CRegulation::receive(const MSGI::CMsgTimer&)
{
    if (!m_running) return;
    if (m_valueReceived) {
        m_valueReceived = false;
        m_communicationTicks = 0;
    } else {
        ++m_communicationTicks;
    }
    if (m_communicationTicks >= kCommunicationTicks) take(toCommunicationTimeout);
    if (m_pointFinished) {
        m_pointFinished = false;
        m_controlTicks = 0;
    } else {
        ++m_controlTicks;
    }
    if (m_controlTicks >= m_settings.stableTimeoutCounter) take(toControlTimeout);
}

// ----- the regulation

double CRegulation::gainFor(double magnitude)
{
    QEL_ASSERT(m_kpLines.size() > 0);
    for (std::int32_t i = 0; i < m_kpLines.size(); ++i) {
        const CKpLine* line = m_kpLines.at(i);
        if (line->covers(magnitude)) return line->gainAt(magnitude);
    }
    const double kp = m_kpLines.at(m_kpLines.size() - 1)->gainAt(magnitude);
    trace(TCSI::Level::Warning, "CRegulation abs(aE): ", magnitude, " is not in range! Guessed Kp: ", kp);
    return kp;
}

// Resets what belongs to a single point. Without m_stableReached back at 0, the next stepper
// message would finish the new point at once. During the first burn-in the buffer does not exist
// yet.
void CRegulation::loadCalibrationPoint()
{
    QEL_ASSERT(m_points != nullptr);
    m_point = m_points->at(m_pointIndex);
    QEL_ASSERT(m_point != nullptr);
    m_integrator = 0.0;
    m_previousSteps = 0;
    m_stableReached = 0;
    if (m_stableBuffer) m_stableBuffer->clear();
    trace(TCSI::Level::Info, "CRegulation desired value [gr]: ", m_point->getDesiredTension());
}

void CRegulation::startPoint()
{
    loadCalibrationPoint();
    m_stepsInEffect = m_point->getStepsValue();
    // Seeded after loadCalibrationPoint() has zeroed it, so that the first correction builds on
    // the steps being approached and not on 0.
    m_integrator = m_stepsInEffect / kScale;
    moveStepper(m_stepsInEffect);
}

void CRegulation::start()
{
    if (!m_active) return;
    QEL_ASSERT(m_points != nullptr);
    trace(TCSI::Level::Info, "CRegulation myScale: ", kScale);
    m_running = true;
    if (!m_stableBuffer) {
        m_stableBuffer = std::make_unique<CRingBuffer<std::int32_t>>(static_cast<std::size_t>(std::max(m_settings.stableCounter, 1)));
    }
    m_stableBuffer->clear();
    startPeriodic(kWatchdogMs);
    m_valueReceived = false;
    m_pointFinished = false;
    m_communicationTicks = 0;
    m_controlTicks = 0;
}

void CRegulation::regulate()
{
    QEL_ASSERT(m_averageFilter != nullptr && m_point != nullptr);
    m_average = m_averageFilter->average();
    const double e = m_point->getDesiredTension() - m_average;
    m_kp = gainFor(std::fabs(e));
    // The output becomes the next integrator, so corrections add up: with gain 0.5, error 4 and
    // integrator 10 the output is 12, and the next pass starts from 12. Multiplying by kScale
    // turns it into steps.
    m_out = m_kp * e + m_integrator;
    m_integrator = m_out;
    std::int32_t newSteps = PARI::CVariant::truncateToLong(m_out * kScale);
    bool settled = true;
    const std::int32_t maximum = m_point->getStepsMax();
    const std::int32_t minimum = m_point->getStepsMin();
    // At a limit the integrator is pulled back too, so it does not run on while the steps stand
    // still. With a maximum of 800, a computed 950 becomes 800 and the integrator 800 / kScale. A
    // limited pass does not count as settled, however small the error.
    if (newSteps > maximum) {
        newSteps = maximum;
        m_integrator = maximum / kScale;
        settled = false;
    }
    if (newSteps < minimum) {
        newSteps = minimum;
        m_integrator = minimum / kScale;
        settled = false;
    }
    char line[256];
    std::snprintf(line, sizeof line, "CRegulation myKp : %3.3f myOut: %3.3f myAverageValue: %3.3f e: %3.3f mySteps: %d", m_kp,
                  m_out, m_average, e, static_cast<int>(m_stepsInEffect));
    trace(TCSI::Level::Info, std::string(line).substr(0, 198));
    // m_stepsInEffect is still the position at which the average was measured. A pass that is not
    // settled empties the buffer, so StableCounter passes must settle in a row. The point is
    // closed later, when onStepperState() gets the stepper's next message.
    if (settled && std::fabs(e) / kScale <= m_point->getTolerance()) {
        m_stableBuffer->push(m_stepsInEffect);
    } else {
        m_stableBuffer->clear();
    }
    if (static_cast<std::int32_t>(m_stableBuffer->count()) >= m_settings.stableCounter) {
        std::string held;
        for (std::int32_t value : m_stableBuffer->values()) {
            if (!held.empty()) held += ",";
            held += std::to_string(value);
        }
        trace(TCSI::Level::Info, "TTACalibration steps stable buffer values: ", held, " ");
        m_stableReached = m_settings.stableCounter;
    }
    // Keeps the steps that m_average belongs to for storePointResult(), before the new ones
    // replace them.
    m_previousSteps = m_stepsInEffect;
    m_stepsInEffect = newSteps;
    appendHistory(Id::ErrorHistory, e);
    appendHistory(Id::StepsHistory, newSteps);
    appendHistory(Id::DesiredHistory, m_point->getDesiredTension());
    appendHistory(Id::AverageHistory, m_average);
    m_requestSender.sendFloat(Id::AverageMeasured, static_cast<float>(m_average));
    notify(Id::AverageMeasured, new PARI::CVariant(static_cast<float>(m_average)));
}

void CRegulation::appendHistory(std::int32_t id, double value)
{
    std::vector<double>& values = history(id);
    values.push_back(value);
    if (values.size() > kHistoryMax) values.erase(values.begin(), values.end() - kHistoryKept);
    notify(id, new PARI::CVariant(values));
}

void CRegulation::storePointResult()
{
    const std::int32_t steps = m_point->getParamStepsId();
    const std::int32_t gram = m_point->getParamGramId();
    m_requestSender.sendLong(steps, m_previousSteps);
    notify(steps, new PARI::CVariant(m_stepsInEffect), new PARI::CVariant(m_point->getStepsMin()),
           new PARI::CVariant(m_point->getStepsMax()));
    m_requestSender.sendFloat(gram, static_cast<float>(m_average));
    notify(gram, new PARI::CVariant(static_cast<float>(m_average)), new PARI::CVariant(0.0F), new PARI::CVariant(1000.0F));
}

void CRegulation::endRun(std::int32_t response, EResult code, std::uint32_t repeat)
{
    // Stopping comes first: with m_running false, the stepper's answer to the move to 0 is not
    // taken for a step of the regulation.
    stop();
    m_commandSender.send(std::int32_t(SRCI::CMsgSRCTestCommand::eStop));
    m_responseSender.send(response);
    moveStepper(0);
    if (code != eSucceeded) trace(TCSI::Level::Error, m_failure);
    notify(Id::Result, new PARI::CVariant(std::int32_t(code)));
    m_soundSender.sendSound(kSound, repeat);
}

void CRegulation::finishSucceeded()
{
    // The save message goes out only for a passed run. After a failure, storePointResult() may
    // already have sent values of finished points, but no save follows.
    m_saveSender.send();
    endRun(SRCI::CMsgSRCTestResponse::ePassed, eSucceeded, kSucceededRepeat);
}

void CRegulation::finishFailed(const char* text, EResult code)
{
    m_failure = text;
    endRun(SRCI::CMsgSRCTestResponse::eFailed, code, kFailedRepeat);
}

void CRegulation::moveStepper(std::int32_t steps)
{
    m_moveSender.send(steps);
}

void CRegulation::notify(std::int32_t id, PARI::CVariant* value, PARI::CVariant* min, PARI::CVariant* max)
{
    m_notifySender.send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(id, value, min, max)));
}

// ----- the statechart

void CRegulation::traceEntryInactive()
{
    trace(TCSI::Level::Warning, "entry inactive");
}

void CRegulation::traceExitInactive()
{
    trace(TCSI::Level::Warning, "exit inactive");
}

void CRegulation::notifyIdle()
{
    notify(Id::Result, new PARI::CVariant(std::int32_t(eIdle)));
}

void CRegulation::traceIgnored()
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (event->isTypeOf(toCommunicationTimeout)) trace(TCSI::Level::Warning, "toCommunicationTimeout in state inactive");
    else if (event->isTypeOf(toControlTimeout)) trace(TCSI::Level::Warning, "toControlTimeout in state inactive");
    else if (event->isTypeOf(toUserInterrupted)) trace(TCSI::Level::Warning, "toUserInterrupt in state inactive");
    else trace(TCSI::Level::Info, "toSrcThreadTensionSubmodeLeft in state inactive");
}

void CRegulation::startBurnIn()
{
    QEL_ASSERT(m_points != nullptr);
    m_pointIndex = m_points->size() - 1;
    loadCalibrationPoint();
    moveStepper(m_point->getStepsValue());
    m_responseSender.send(std::int32_t(SRCI::CMsgSRCTestResponse::eRunning));
}

void CRegulation::startCalibration()
{
    // start() must set m_running before startPoint() moves the stepper, because onStepperState()
    // ignores the answer otherwise.
    start();
    m_pointIndex = 0;
    startPoint();
}

void CRegulation::startNextPoint()
{
    ++m_pointIndex;
    startPoint();
}

void CRegulation::regulateAndMove()
{
    regulate();
    m_measuring = false;
    moveStepper(m_stepsInEffect);
}

void CRegulation::finishFailedOnEvent()
{
    // Leaving the sub-mode gives the same result code as a user interrupt; only the traced text
    // tells them apart.
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (event->isTypeOf(toControlTimeout)) finishFailed("FAILED! Control timeout!", eControlTimeout);
    else if (event->isTypeOf(toUserInterrupted)) finishFailed("FAILED! User interrupt!", eUserInterrupt);
    else if (event->isTypeOf(toCommunicationTimeout)) finishFailed("FAILED! Communication timeout to sensor!", eCommunicationTimeout);
    else finishFailed("FAILED! Calibration sub-mode left!", eUserInterrupt);
}

}  // namespace TTAVX1
