/*
 * Moves a presser-foot stepper through a queue of commands and converts between steps and
 * millimetres. readConfiguration loads the ranges, the conversion and the ramp strategies;
 * calibrate then queues a move and a script, and the message "v_PFPCalibrationOffset" sets the
 * flag without which moveToSteps queues nothing. A finished command comes back through onCmdDone,
 * which refreshes the cached position, tells the owner and publishes the position.
 */
#include "machine/PFPVX1/CPFPStepperHandler.h"

#include <atomic>
#include <cmath>
#include <string>

#include "commands/CCV/CLastParameter.h"
#include "io/IOPI/CStepperRampStrategyCheck.h"
#include "io/IOPI/CStepperRampStrategyWithChildren.h"
#include "io/IOPI/IIOPointMGR.h"
#include "io/IOPI/IStepper.h"
#include "io/UHD/CStepperCmdTriggerUMSRestricted.h"
#include "io/UHD/StepperCmdExecutors.h"
#include "io/UHD/StepperCmds.h"
#include "machine/PFPVX1/TraceChannel.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace PFPVX1 {

namespace {

// The argument of the last conversion to mm, one for the process: the trace shows changes only.
std::atomic<std::int32_t> s_lastConvertedSteps{0};

// The order of the tests matters: the point is fetched only when a manager exists and knows the
// name.
bool isStepper(const char* name)
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    return points != nullptr && points->existsIOPoint(name) && IOPI::IStepper::fromIOPoint(points->getIOPoint(name)) != nullptr;
}

}  // namespace

// A missing stepper does not stop construction. The move executor stays null, which makes
// readConfiguration answer false and keeps moveToSteps and calibrate from queuing anything.
CPFPStepperHandler::CPFPStepperHandler(IPresserFootStepperOwner* owner, OXF::OMThread* thread)
    : m_strategies(new IOPI::CStepperRampStrategyRoot),
      m_targetMm("PresserFootStepperPosition[mm]: ", traceChannel(), 0.0F),
      m_scriptExecutor(std::make_unique<UHD::CStepperCmdExecutorScript>()),
      m_runner(std::make_unique<UHD::CStepperCmdRunner>(thread)),
      m_trigger(std::make_unique<UHD::CStepperCmdTriggerUMSRestricted>(kWindowName)), m_thread(thread), m_owner(owner)
{
    if (isStepper(kStepperName)) {
        m_moveExecutor = std::make_unique<UHD::CStepperCmdExecutorMove>(kStepperName);
    } else {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "The stepper ", kStepperName,
                  " does not exist: the presser foot does not move");
    }
    m_runner->setRunnerCB(this);
}

CPFPStepperHandler::~CPFPStepperHandler()
{
    // The runner goes first because the commands given to it hold plain pointers to the trigger
    // and the executors.
    m_runner.reset();
    m_trigger.reset();
    m_moveExecutor.reset();
    m_scriptExecutor.reset();
}

void CPFPStepperHandler::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "DeviceUnitRangeMin", m_deviceUnitRangeMin);
    SERI::stream(context, "DeviceUnitRangeMax", m_deviceUnitRangeMax);
    SERI::stream(context, "CalibrationSteps", m_calibrationSteps);
    SERI::stream(context, "ConversionFactor", m_conversionFactor);
    SERI::stream(context, "StepPositionAfterCalibration", m_stepPositionAfterCalibration);
    SERI::stream(context, "CalibrationPosition", m_calibrationPosition);
    SERI::stream(context, "StepperRampStrategies", *m_strategies.get());
}

// Only a failed load returns at once. The later checks all run, so one attempt traces every
// problem they find.
bool CPFPStepperHandler::readConfiguration()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    if (persistence == nullptr || !persistence->loadObject(*this)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName, " could not be read");
        return false;
    }
    bool ok = true;
    // stepsToMm divides by this factor and mmToSteps multiplies by it.
    if (m_conversionFactor == 0.0 || !std::isfinite(m_conversionFactor)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName,
                  ": ConversionFactor must be a number other than 0");
        ok = false;
    }
    if (m_deviceUnitRangeMin > m_deviceUnitRangeMax) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName, ": DeviceUnitRangeMin ",
                  m_deviceUnitRangeMin, " lies above DeviceUnitRangeMax ", m_deviceUnitRangeMax);
        ok = false;
    }
    // Done before the tree is checked and searched by name, so that both work on resolved
    // references.
    m_strategies->resolveReferences(*m_strategies.get());
    const std::string problem = IOPI::checkStrategyTree(*m_strategies.get());
    if (!problem.empty()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName,
                  ": StepperRampStrategies refused: ", problem);
        ok = false;
    }
    m_moveStrategy = m_strategies->findStrategy("Default");
    m_calibrateStrategy = m_strategies->findStrategy("Calibrate");
    if (m_moveStrategy.isNull() || m_calibrateStrategy.isNull()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName,
                  ": StepperRampStrategies needs \"Default\" and \"Calibrate\"");
        ok = false;
    }
    if (m_moveExecutor == nullptr) ok = false;
    // Two empty values tell the owner that neither a position nor a target is known yet.
    if (ok) report({}, {});
    return ok;
}

// Mirrors the announced position about the configured one: configured 5.0 and announced 5.5 give 2
// * 5.0 - 5.5 = 4.5. Without an announced value the configured one is used as it is.
double CPFPStepperHandler::getCalibrationPositionMm() const
{
    float announced = 0.0F;
    if (CCV::CLastParameter(kCalibrationPositionId).getFloat(announced)) {
        return 2.0 * m_calibrationPosition - static_cast<double>(announced);
    }
    return m_calibrationPosition;
}

// A straight line through the calibration point. With 1000 steps after calibration, calibration
// position 5.0 mm and factor 100, an input of 1200 gives 5.0 - (1000 - 1200) / 100 = 7.0 mm.
double CPFPStepperHandler::stepsToMm(std::int32_t steps) const
{
    const double mm =
        getCalibrationPositionMm() - static_cast<double>(m_stepPositionAfterCalibration - steps) / m_conversionFactor;
    // The exchange stores the new argument and returns the old one in one atomic step. As the
    // value starts at 0, a first conversion of 0 steps is not traced.
    if (s_lastConvertedSteps.exchange(steps) != steps) {
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Calculated StepperPosition: ", mm);
    }
    return mm;
}

// The inverse of stepsToMm, except that the distance from the calibration point is cut to whole
// steps towards that point. With the same numbers, 6.999 mm gives trunc(199.9) = 199 and so 1199
// steps.
std::int32_t CPFPStepperHandler::mmToSteps(double mm) const
{
    // Far targets (a message may ask for any) saturate instead of wrapping.
    const double steps = std::trunc((mm - getCalibrationPositionMm()) * m_conversionFactor) + m_stepPositionAfterCalibration;
    return PARI::CVariant::truncateToLong(steps);
}

// The output is written even when the answer is false, so test the result before using the value.
bool CPFPStepperHandler::getPositionSteps(std::int32_t& steps) const
{
    steps = m_position;
    return !m_moving;
}

bool CPFPStepperHandler::getPositionMm(double& mm) const
{
    mm = m_positionMm;
    return !m_moving;
}

void CPFPStepperHandler::moveToMm(double mm)
{
    const std::int32_t steps = mmToSteps(mm);
    // Keeps the target as requested, before moveToSteps limits it to the device range.
    m_targetMm.set(static_cast<float>(mm));
    moveToSteps(steps);
}

void CPFPStepperHandler::moveToSteps(std::int32_t steps)
{
    if (steps < m_deviceUnitRangeMin) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "aPositionHS < myDeviceUnitRangeMin");
        steps = m_deviceUnitRangeMin;
    }
    if (steps > m_deviceUnitRangeMax) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "aPositionHS > myDeviceUnitRangeMax");
        steps = m_deviceUnitRangeMax;
    }
    // The request is dropped, not kept for later, and the owner hears nothing; after calibration
    // the caller has to ask again.
    if (!m_calibrated || m_moveExecutor == nullptr) return;
    // No command is queued for a target already reached, so onCmdDone will not follow and the
    // owner is told here instead.
    if (steps == m_position) {
        report(m_position, {});
        return;
    }
    // The null value withdraws the published position for the time of the move; onCmdDone
    // publishes the new one.
    publishPosition(nullptr);
    m_runner->addCmd(new UHD::CStepperCmdMove(nullptr, m_moveExecutor.get(), m_moveStrategy, steps, &m_position));
    report({}, steps);
    m_moving = true;
}

// Leaves m_calibrated alone: that flag is set when the offset message arrives, not when these
// commands are queued.
void CPFPStepperHandler::calibrate(bool immediate)
{
    if (m_moveExecutor == nullptr) return;
    // Drops the moves still waiting, so that none queued earlier follows the calibration.
    m_runner->clearCmds();
    m_position = m_stepPositionAfterCalibration;
    auto* move = new UHD::CStepperCmdMove(nullptr, m_moveExecutor.get(), m_calibrateStrategy, m_stepPositionAfterCalibration,
                                          &m_position);
    auto* script = new UHD::CStepperCmdScript(nullptr, m_scriptExecutor.get(), kCalibrationScript, &m_position);
    UHD::IStepperCmdTrigger* trigger = immediate ? nullptr : m_trigger.get();
    // Move and script travel as one command, and only this composite carries the trigger; the two
    // parts get null for theirs. An immediate calibration has no trigger at all.
    m_runner->addCmd(new UHD::CStepperCmdComposite(trigger, move, script, m_thread));
}

void CPFPStepperHandler::startCalibration(SYMI::CConfirmationTokenPtr)
{
    calibrate(false);
}

// Both cached positions are refreshed before m_moving is cleared, because the getters answer true
// from then on. The owner is told afterwards, so a getter called from its callback gives the new
// values.
void CPFPStepperHandler::onCmdDone(UHD::IStepperCmd* command)
{
    m_position = command->getPosition();
    m_positionMm = stepsToMm(m_position);
    m_moving = false;
    report(m_position, {});
    PARI::CVariant* mm = new PARI::CVariant(static_cast<float>(m_positionMm));
    publishPosition(mm);
}

// Pass null or a fresh heap object that the caller does not touch again, as onCmdDone does; the
// limits of -20 and 20 are handed over in the same way.
void CPFPStepperHandler::publishPosition(const PARI::CVariant* mm)
{
    send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(kStepperPositionId, const_cast<PARI::CVariant*>(mm),
                                                           new PARI::CVariant(-20.0F), new PARI::CVariant(20.0F))));
}

void CPFPStepperHandler::report(const AXIS::Steps& position, const AXIS::Steps& nextPosition)
{
    if (m_owner != nullptr) m_owner->onStepperStateChanged(position, nextPosition);
}

void CPFPStepperHandler::receive(const MSGI::CMsgValue& value)
{
    if (value.getValueName() != "v_PFPCalibrationOffset") return;
    // The fraction of the offset is cut before the subtraction: 1000 steps after calibration and
    // an offset of 12.7 give 1000 - 12 = 988.
    m_position = PARI::CVariant::truncateToLong(static_cast<double>(m_stepPositionAfterCalibration) -
                                                std::trunc(value.getValue()));
    m_calibrated = true;
}

// An unknown name selects "Default" and does not keep the previous strategy. Calibration is
// unaffected, as it uses m_calibrateStrategy.
void CPFPStepperHandler::receive(const PFPI::CMsgPFPStepperStrategy& strategy)
{
    IOPI::CStepperRampStrategyRef found = m_strategies->findStrategy(strategy.getStrategy());
    m_moveStrategy = found.isNull() ? m_strategies->findStrategy("Default") : found;
}

}  // namespace PFPVX1
