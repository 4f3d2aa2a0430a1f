#include "machine/PFPVX1/CPresserFootPressure.h"

#include "framework/OXF/OMStateOf.h"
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

struct CPresserFootPressure::CStates {
    explicit CStates(CPresserFootPressure& owner)
        : root(owner, kRoot), positionPresserFoot(owner, kPositionPresserFoot, &root, &root),
          controlPressureFrame(owner, kControlPressureFrame, &root), wait(owner, kWait, &controlPressureFrame, &root),
          controlPressure(owner, kControlPressure, &controlPressureFrame, &root)
    {
    }
    OXF::OMComponentStateOf<CPresserFootPressure> root;
    OXF::OMLeafStateOf<CPresserFootPressure> positionPresserFoot;
    OXF::OMOrStateOf<CPresserFootPressure> controlPressureFrame;
    OXF::OMLeafStateOf<CPresserFootPressure> wait;
    OXF::OMLeafStateOf<CPresserFootPressure> controlPressure;
};

CPresserFootPressure::CPresserFootPressure(OXF::OMThread* thread)
    : OMReactive(thread), m_parameterSet(std::make_unique<PARI::CPublicParamSetPacker>(kParameterSet)),
      m_states(std::make_unique<CStates>(*this)), m_controlUnit(std::make_unique<CPresserFootControlUnit>()),
      m_condition(std::make_unique<CPFPConditionController>()),
      m_measure(std::make_unique<CPresserFootMeasure>(m_condition.get(), thread)),
      m_stepper(std::make_unique<CPFPStepperHandler>(this, thread))
{
    setRootState(&m_states->root);
    m_condition->setStepper(m_stepper.get());
}

CPresserFootPressure::~CPresserFootPressure()
{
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
    return m_pressureRangeEnd <= steps && steps <= m_pressureRangeBegin;
}

bool CPresserFootPressure::isIn(State state) const
{
    switch (state) {
    case kRoot: return m_states->root.isIn();
    case kPositionPresserFoot: return m_states->positionPresserFoot.isIn();
    case kControlPressureFrame: return m_states->controlPressureFrame.isIn();
    case kWait: return m_states->wait.isIn();
    case kControlPressure: return m_states->controlPressure.isIn();
    }
    return false;
}

void CPresserFootPressure::take(Event event)
{
    OXF::OMEvent own(event, this);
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
            sendState(targetSteps, {});
            return;
        }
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
    if (static_cast<float>(mm) == target) return;
    if (!isInPressureRange(m_stepper->mmToSteps(target))) return;
    m_stepper->moveToMm(target);
}

void CPresserFootPressure::entryAction(int state)
{
    if (state == kPositionPresserFoot) positionPresserFoot();
}

int CPresserFootPressure::defaultTransition(int state)
{
    if (state == kControlPressureFrame) return m_states->wait.enterDefault();
    return m_states->positionPresserFoot.enterDefault();
}

int CPresserFootPressure::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    switch (state) {
    case kPositionPresserFoot:
        if (event->isTypeOf(toTimer)) return OXF::transit(m_states->positionPresserFoot, m_states->positionPresserFoot);
        if (event->isTypeOf(toInPressureRange)) return OXF::transit(m_states->positionPresserFoot, m_states->controlPressureFrame);
        break;
    case kControlPressureFrame:
        if (event->isTypeOf(toOffPressureRange)) return OXF::transit(m_states->controlPressureFrame, m_states->positionPresserFoot);
        break;
    case kWait:
        if (event->isTypeOf(toTimer)) return OXF::transit(m_states->wait, m_states->controlPressure);
        break;
    case kControlPressure:
        if (event->isTypeOf(toTimer)) {
            m_states->controlPressure.exitState();
            controlPressure();
            m_states->controlPressure.enterDefault();
            return eventConsumed;
        }
        break;
    default: break;
    }
    return 0;
}

}  // namespace PFPVX1
