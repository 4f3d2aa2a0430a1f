/*
 * Turns timer ticks, control-unit messages and move requests into a chart that either positions
 * the foot or regulates its pressure. Ticks and control messages become events through take(),
 * while move messages pass through requestMove(), which first checks the chart's state. Both modes
 * refresh the shared m_input from the stepper's position, and regulating also asks the control
 * unit for a new target. readConfiguration() has to come before initialize(), since the timer
 * starts with the loaded period.
 */
#include "machine/PFPVX1/CPresserFootPressure.h"

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "machine/PFPVX1/CPFPConditionController.h"
#include "machine/PFPVX1/CPFPStepperHandler.h"
#include "machine/PFPVX1/CPresserFootControlUnit.h"
#include "machine/PFPVX1/CPresserFootMeasure.h"
#include "machine/PFPVX1/TraceChannel.h"
#include "parameters/PARI/CPublicParamSetPacker.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace PFPVX1 {

// The statechart as its rows; its events are its own, taken at once.
struct CPresserFootPressure::CChart : OXF::OMChartOf<CPresserFootPressure, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kPositionPresserFoot,  kRoot},
        {kControlPressureFrame, kRoot},
        {kWait,                 kControlPressureFrame},
        {kControlPressure,      kControlPressureFrame},
    };
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state               entry                     exit
        {kPositionPresserFoot, &S::positionPresserFoot,  {}},
    };
    // The self-transition on toTimer re-enters kPositionPresserFoot, which runs its entry action
    // again. The row from kControlPressureFrame covers both of its substates, so regulating can be
    // left from kWait as well. The step out of kWait carries no action, so controlPressure() is
    // first called on the second tick.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source               trigger             guard  actions               target
        {kPositionPresserFoot,  toTimer,            {},    {},                   kPositionPresserFoot},
        {kPositionPresserFoot,  toInPressureRange,  {},    {},                   kControlPressureFrame},
        {kControlPressureFrame, toOffPressureRange, {},    {},                   kPositionPresserFoot},
        {kWait,                 toTimer,            {},    {},                   kControlPressure},
        {kControlPressure,      toTimer,            {},    &S::controlPressure,  kControlPressure},
    };
};

// Members are built in the order the header declares them. The measurement is handed the
// condition's pointer, so m_condition has to stay declared before m_measure; the stepper comes
// last and is passed to the condition in the body.
CPresserFootPressure::CPresserFootPressure(OXF::OMThread* thread)
    : OMTableReactive(thread), m_parameterSet(std::make_unique<PARI::CPublicParamSetPacker>(kParameterSet)),
      m_controlUnit(std::make_unique<CPresserFootControlUnit>()),
      m_condition(std::make_unique<CPFPConditionController>()),
      m_measure(std::make_unique<CPresserFootMeasure>(m_condition.get(), thread)),
      m_stepper(std::make_unique<CPFPStepperHandler>(this, thread))
{
    makeChart(CChart::table());
    m_condition->setStepper(m_stepper.get());
}

CPresserFootPressure::~CPresserFootPressure()
{
    // Ticks and queued events end while the members still exist; these are destroyed only after
    // this body.
    CMsgTimerReceiver::stop();
    cancelEvents();
}

IPresserFootStepper& CPresserFootPressure::getStepper() const
{
    return *m_stepper;
}

void CPresserFootPressure::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "TimeMs", m_timeMs);
    SERI::stream(context, "PressureRangeBegin", m_pressureRangeBegin);
    SERI::stream(context, "PressureRangeEnd", m_pressureRangeEnd);
}

bool CPresserFootPressure::readConfiguration()
{
    const bool set = m_parameterSet->load();
    if (!set) QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "The parameter set ", kParameterSet, " could not be loaded");
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    bool self = persistence != nullptr && persistence->loadObject(*this);
    if (!self) QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName, " could not be read");
    if (self && m_timeMs <= 0) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName, ": TimeMs must be above 0, not ", m_timeMs);
        self = false;
    }
    // Each part is read even after an earlier failure, and the results are joined only at the end.
    const bool stepper = m_stepper->readConfiguration();
    const bool measure = m_measure->readConfiguration();
    const bool control = m_controlUnit->readConfiguration();
    return set && self && stepper && measure && control;
}

void CPresserFootPressure::initialize(SYMI::CConfirmationTokenPtr token)
{
    m_controlUnit->initialize(token);
    m_stepper->initialize(token);
    m_measure->initialize(token);
    // A period of 0 or less would become a wrong unsigned value, -1 turning into 4294967295, so no
    // timer is started then.
    if (m_timeMs > 0) startPeriodic(static_cast<std::uint32_t>(m_timeMs));
    if (!startBehavior()) token->fail();
}

void CPresserFootPressure::calibrate(SYMI::CConfirmationTokenPtr token)
{
    m_stepper->startCalibration(token);
    m_measure->calibrate(token);
}

void CPresserFootPressure::prepareTerminate(SYMI::CConfirmationTokenPtr)
{
    CMsgTimerReceiver::stop();
}

bool CPresserFootPressure::isInPressureRange(std::int32_t steps) const
{
    // The range runs downwards: begin is the upper limit and end the lower, both included. With
    // the defaults 0 and -896, the steps -896 and -400 are inside, while 1 and -897 are outside.
    return m_pressureRangeEnd <= steps && steps <= m_pressureRangeBegin;
}

void CPresserFootPressure::take(Event event)
{
    OXF::OMEvent own(event, this);
    // The event lives on the stack, so the framework must not delete it after use.
    own.setDeleteAfterConsume(false);
    handleEventSynchronously(&own);
}

void CPresserFootPressure::receive(const MSGI::CMsgTimer&)
{
    take(toTimer);
}

void CPresserFootPressure::receive(const PFPI::CMsgPFPControlUnit& control)
{
    take(control.getActive() ? toInPressureRange : toOffPressureRange);
}

void CPresserFootPressure::receive(const PFPI::CMsgPFPStepperCalibrate& calibrate)
{
    m_stepper->calibrate(calibrate.getImmediate());
}

void CPresserFootPressure::receive(const PFPI::CMsgPFPStepperMoveToPosition& move)
{
    requestMove(move.getPositionSteps(), nullptr);
}

void CPresserFootPressure::receive(const PFPI::CMsgPFPStepperMoveToPositionMm& move)
{
    const double mm = move.getPositionMm();
    requestMove(m_stepper->mmToSteps(mm), &mm);
}

void CPresserFootPressure::requestMove(std::int32_t targetSteps, const double* targetMm)
{
    if (isIn(kControlPressure)) {
        if (PFPI::CMsgPFPControlUnit::getLastActive() && isInPressureRange(targetSteps)) {
            // The control keeps the foot: the request is answered with the target as the position,
            // and the stepper is not moved.
            sendState(targetSteps, {});
            return;
        }
        // The control is left before the move because onStepperStateChanged() passes reports on
        // only while positioning.
        take(toOffPressureRange);
    }
    if (targetMm != nullptr) m_stepper->moveToMm(*targetMm);
    else m_stepper->moveToSteps(targetSteps);
}

void CPresserFootPressure::onStepperStateChanged(const AXIS::Steps& position, const AXIS::Steps& nextPosition)
{
    if (!isIn(kPositionPresserFoot)) return;
    if (!position.isNull() && nextPosition.isNull() && PFPI::CMsgPFPControlUnit::getLastActive() &&
        isInPressureRange(position.getValue())) {
        // The chart switches first, yet the report that ended the move still goes out below.
        take(toInPressureRange);
    }
    sendState(position, nextPosition);
}

void CPresserFootPressure::sendState(const AXIS::Steps& position, const AXIS::Steps& nextPosition)
{
    PFPI::CMsgPFPStepperStateChanged::CMsgPFPStepperStateChangedSender::send(position, nextPosition, m_stepper->getDeviceUnitRangeMin(), m_stepper->getDeviceUnitRangeMax());
}

void CPresserFootPressure::positionPresserFoot()
{
    double mm = 0.0;
    const bool idle = m_stepper->getPositionMm(mm);
    m_measure->fillThicknessInput(m_input, mm, !idle);
}

void CPresserFootPressure::controlPressure()
{
    double mm = 0.0;
    float target = 0.0F;
    const bool idle = m_stepper->getPositionMm(mm);
    m_measure->fillThicknessInput(m_input, mm, !idle);
    if (!m_controlUnit->calculate(m_input, target)) return;
    // The position is narrowed to float because the target is one: 0.1 as a double does not equal
    // 0.1F.
    if (static_cast<float>(mm) == target) return;
    // A target outside the range is dropped, not clamped, so this step moves nothing.
    if (!isInPressureRange(m_stepper->mmToSteps(target))) return;
    m_stepper->moveToMm(target);
}

}  // namespace PFPVX1
