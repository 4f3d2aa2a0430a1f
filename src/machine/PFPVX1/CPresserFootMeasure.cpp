/*
 * Turns counter values and overlift edges into a foot height and collects the measured values for
 * a control step. An edge travels from onInterrupt through the event queue to onOverlift, where
 * the first high level centres the counter and later ones check it. Heights are pulled instead:
 * fillThicknessInput calls getPositionMm, which also publishes a changed height. readConfiguration
 * has to run before initialize, because the position object receives the configured values as
 * copies when it is built.
 */
#include "machine/PFPVX1/CPresserFootMeasure.h"

#include "commands/CCV/CLastParameter.h"
#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "io/IOPI/IMachinePosition.h"
#include "io/IOPI/ISpeedMeasuring.h"
#include "machine/PFPVX1/CPFPConditionController.h"
#include "machine/PFPVX1/TraceChannel.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"
#include "system/EXMI/CQELExceptions.h"
#include "system/EXMI/IExmMGR.h"

namespace PFPVX1 {

QEL_DEFINE_POOL(evPFPFootOverlift, evPFPFootOverlift::kPoolSize);

namespace {

// The last raw counter value and the last centred count published, one each for the process.
std::int32_t s_lastRaw = 0;
std::int32_t s_lastCount = 0;

// Gives null when there is no point manager or the name is unknown, so callers have to test the
// result.
IOPI::IDigitalInput* findInput(IOPI::IIOPointMGR* points, const char* name)
{
    if (points == nullptr || !points->existsIOPoint(name)) return nullptr;
    return IOPI::IDigitalInput::fromIOPoint(points->getIOPoint(name));
}

}  // namespace

CPresserFootMeasure::CPresserFootPosition::CPresserFootPosition(double zeroPosition, double factor, double offset,
                                                                SYMI::CConfirmationTokenPtr token,
                                                                CPFPConditionController* condition, OXF::OMThread* thread)
    : OMReactive(thread), m_zeroPosition(zeroPosition), m_factor(factor), m_offset(offset),
      m_positionObservable("PresserfootPosition[mm]", traceChannel(), 0.0F),
      m_rawObservable("RawPresserfootPosition[inc]", traceChannel(), 0), m_condition(condition)
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    m_overliftInput = findInput(points, "diPfpOverlift");
    m_counterInput = findInput(points, "diPfpAbCounter");
    // Without a point manager the token is not failed here, and both inputs stay null. A missing
    // counter is no failure either, since getPositionMm can fall back on the stepper position.
    const bool ok = points == nullptr || m_overliftInput != nullptr;
    if (m_counterInput != nullptr) {
        m_counterInput->startup();
        m_counterInput->enable();
        // The counter's highest value plus one is the number of distinct counts, so 255 gives 256.
        // It is set before the overlift input is enabled, because centring depends on it.
        m_range = static_cast<std::int32_t>(m_counterInput->getRangeMax()) + 1;
    }
    if (ok && m_overliftInput != nullptr) {
        m_overliftInput->startup();
        // The callback is registered before the input is enabled, so that an edge arriving at once
        // finds its receiver.
        m_overliftInput->setInterruptCB(this);
        m_overliftInput->enable();
    }
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kCalibrationPositionId, true);
    if (!ok) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "The presser foot's overlift input diPfpOverlift does not exist");
        token->fail();
    }
}

CPresserFootMeasure::CPresserFootPosition::~CPresserFootPosition()
{
    // The callback goes first, so that no new edge is queued after the pending events are
    // cancelled.
    if (m_overliftInput != nullptr) m_overliftInput->removeInterruptCB(this);
    cancelEvents();
}

// After centring, the overlift count lies at half the range. With a range of 256 and centring at
// counter 200, the offset is 128 - 200 = -72. Counter 10 then gives -62, which is folded to 194,
// or 66 counts past the centre even though the counter wrapped in between. One fold is enough,
// because the offset is at most half the range in size.
std::int32_t CPresserFootMeasure::CPresserFootPosition::wrapCount(std::int32_t value) const
{
    std::int32_t folded = value + m_counterOffset;
    if (folded > m_range) folded = value - m_range + m_counterOffset;
    else if (folded < 0) folded = m_range + value + m_counterOffset;
    return folded;
}

bool CPresserFootMeasure::CPresserFootPosition::readRawPosition(std::int32_t& count)
{
    if (m_counterInput == nullptr) return false;
    std::int32_t raw = 0;
    const bool read = m_counterInput->getValue(raw);
    const std::int32_t folded = wrapCount(raw);
    if (raw != s_lastRaw) {
        m_rawObservable.set(raw);
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "RawPosition: ", raw);
        s_lastRaw = raw;
    }
    // Centred counts are signed distances from the overlift point: a folded value of 194 becomes
    // 66. Before centring the raw value is passed on.
    count = m_calibrated ? folded - m_range / 2 : raw;
    return read;
}

void CPresserFootMeasure::CPresserFootPosition::publish(double mm)
{
    m_positionObservable.set(static_cast<float>(mm));
    CMsgPARParameterChangedSender::send(MMU::CRcPtr<PARI::CParameter>(new PARI::CParameter(kFootPositionId, new PARI::CVariant(static_cast<float>(mm)),
                                                           new PARI::CVariant(0.0F), new PARI::CVariant(20.0F))));
}

// Before centring, mm keeps the caller's value, yet the change check at the end may still publish
// it, so callers have to initialise it.
bool CPresserFootMeasure::CPresserFootPosition::getPositionMm(double& mm)
{
    std::int32_t count = 0;
    if (m_calibrated) {
        if (readRawPosition(count)) {
            // With a factor of -0.14 and a zero position of 10.5, a count of 25 gives 10.5 - 3.5 =
            // 7.0 mm.
            mm = count * m_factor + m_zeroPosition;
        } else {
            // When the counter cannot be read, the stepper position from parameter 374 stands in,
            // with negative values raised to 0. The start value of -1000 can never equal such a
            // height, so the first one is published even if parameter 313 has no value yet.
            float previous = -1000.0F;
            CCV::CLastParameter(kFootPositionId).getFloat(previous);
            float stepper = 0.0F;
            if (!CCV::CLastParameter(kStepperPositionId).getFloat(stepper)) return false;
            mm = stepper < 0.0F ? 0.0 : static_cast<double>(stepper);
            if (static_cast<float>(mm) != previous) {
                QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "aPosition: ", mm);
                publish(mm);
            }
        }
    }
    if (count != s_lastCount) {
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "PositionSteps: ", count);
        QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "aPosition: ", mm);
        publish(mm);
        s_lastCount = count;
    }
    return m_calibrated;
}

// Counter and level are read here and carried in the event, because the foot may have moved on by
// the time the queued event is handled.
void CPresserFootMeasure::CPresserFootPosition::onInterrupt()
{
    std::int32_t counter = 0;
    if (m_counterInput != nullptr) m_counterInput->getValue(counter);
    std::int32_t level = 0;
    if (m_overliftInput != nullptr) m_overliftInput->getValue(level);
    // Edges are dropped while more than 50 events are in use, so a bouncing input cannot use up
    // the pool of 100.
    if (evPFPFootOverlift::getPool().getUsedCount() > evPFPFootOverlift::kMaxOutstanding) return;
    const bool sent = OMReactive::send(new evPFPFootOverlift(counter, level != 0));
    QEL_ASSERT(sent);
}

int CPresserFootMeasure::CPresserFootPosition::processEvent(OXF::IOxfEvent* event)
{
    if (event->getId() != evPFPFootOverlift::eventId) return OMReactive::processEvent(event);
    const auto* overlift = static_cast<const evPFPFootOverlift*>(event);
    onOverlift(overlift->counter, overlift->level);
    return eventConsumed;
}

void CPresserFootMeasure::CPresserFootPosition::onOverlift(std::int32_t counter, bool level)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, TCSI::Category::Default, "Overlift Event on Position ", counter, " aIn: ", level);
    bool centring = false;
    if (!m_calibrated && level) {
        // This offset makes wrapCount return exactly half the range for the count at this edge, so
        // the centring edge itself passes the deviation check below.
        m_counterOffset = m_range / 2 - counter;
        m_calibrated = true;
        // With a range of 256 the accepted window is 118 to 138.
        m_upperLimit = m_range / 2 + kTolerance;
        m_lowerLimit = m_range / 2 - kTolerance;
        centring = true;
    }
    if (level) {
        std::int32_t now = 0;
        if (m_overliftInput != nullptr) m_overliftInput->getValue(now);
        // The event says high but the input already reads low again, so the pulse was too short to
        // count. The state is set to low and the condition is not told.
        if (now == 0) {
            QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "Glitch on PresserfootOverlift LOW signal");
            m_overlift = false;
            return;
        }
        // A second high without a low in between is ignored, so the deviation check runs once per
        // lift.
        if (m_overlift) {
            QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "Glitch on PresserfootOverlift HIGH signal");
            return;
        }
        m_overlift = true;
        // For example, with an offset of -72 an edge at counter 205 folds to 133 and passes, while
        // one at 215 folds to 143 and is reported with a deviation of 15.
        const auto folded = static_cast<std::uint32_t>(wrapCount(counter));
        if (folded > static_cast<std::uint32_t>(m_upperLimit) || folded < static_cast<std::uint32_t>(m_lowerLimit)) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "Lost Steps! Deviation: ",
                      static_cast<std::int32_t>(folded) - m_range / 2);
            if (EXMI::IExmMGR* exm = EXMI::IExmMGR::getInstance()) {
                exm->throwException(new EXMI::CQEL_HwError("PresserFootPosition lost steps", 1));
            }
        }
    } else {
        m_overlift = false;
    }
    // The centring edge is not passed on; the condition hears of the overlift state from the next
    // accepted edge.
    if (m_condition != nullptr && !centring) m_condition->update(m_overlift);
}

void CPresserFootMeasure::CPresserFootPosition::receive(const PARI::CMsgPARParameterChanged& changed)
{
    if (changed.getParameterId() != kCalibrationPositionId) return;
    float position = 0.0F;
    if (CCV::CLastParameter(changed.getParameter()).getFloat(position)) {
        // Mirrors the value around the nominal 10.5 mm: a parameter of 11.0 gives a zero position
        // of 10.0. This replaces the configured zero position.
        m_zeroPosition = 2.0 * kNominalCalibrationPosition - static_cast<double>(position);
    }
}

void CPresserFootMeasure::CPresserFootPosition::receive(const MSGI::CMsgValue& value)
{
    if (value.getValueName() == "v_PFPCalibrationReset") {
        // Only the flag is cleared. The old offset stays until the next high level centres the
        // counter again, and getPositionMm returns false until then.
        if (value.getValue() > 0.0) m_calibrated = false;
    } else if (value.getValueName() == "v_PFPMeasureFactor") {
        m_factor = value.getValue();
    }
}

CPresserFootMeasure::CPresserFootMeasure(CPFPConditionController* condition, OXF::OMThread* thread)
    : m_thread(thread), m_condition(condition)
{
}

CPresserFootMeasure::~CPresserFootMeasure() = default;

void CPresserFootMeasure::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "CalibrationPosition", m_calibrationPosition);
    SERI::stream(context, "Factor", m_factor);
    SERI::stream(context, "Offset", m_offset);
    SERI::stream(context, "ExceptionRange", m_exceptionRange);
}

bool CPresserFootMeasure::readConfiguration()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    const bool read = persistence != nullptr && persistence->loadObject(*this);
    if (!read) QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName, " could not be read");
    return read;
}

void CPresserFootMeasure::initialize(SYMI::CConfirmationTokenPtr token)
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    bool ok = points != nullptr;
    // An absent speed input is tolerated and the speed then stays 0. An input of the wrong type,
    // or one that does not start, fails the token.
    if (ok && points->existsIOPoint("diActualSpeed")) {
        m_speed = IOPI::ISpeedMeasuring::fromIOPoint(points->getIOPoint("diActualSpeed"));
        if (m_speed == nullptr) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "diActualSpeed is not a speed input");
            ok = false;
        } else {
            ok = m_speed->startup() && m_speed->enable();
        }
    }
    if (points != nullptr && points->existsIOPoint("IO_MachinePosition")) {
        m_machinePosition = IOPI::IMachinePosition::fromIOPoint(points->getIOPoint("IO_MachinePosition"));
        if (m_machinePosition == nullptr) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "IO_MachinePosition is not a machine position");
            ok = false;
        } else {
            m_machinePosition->startup();
            m_machinePosition->enable();
        }
    }
    if (!ok) token->fail();
    // The position object is built even after a failure.
    m_position = std::make_unique<CPresserFootPosition>(m_calibrationPosition, m_factor, m_offset, token, m_condition, m_thread);
}

bool CPresserFootMeasure::getPositionMm(double& mm)
{
    return m_position != nullptr && m_position->getPositionMm(mm);
}

// Missing sources do not stop the control step: speed and machine count fall back to 0, and the
// distance to 0.0 while the foot is not centred. The result is therefore true in every case.
bool CPresserFootMeasure::fillThicknessInput(PCSI::CFabricThicknessInput& input, double stepperMm, bool stepperMoving)
{
    std::int32_t speed = 0;
    bool speedFlag = false;
    if (m_speed != nullptr) m_speed->getSpeed(speed, speedFlag);
    std::int32_t machineCount = 0;
    if (m_machinePosition != nullptr) m_machinePosition->getPosition(machineCount);
    const float angle = PCSI::CFabricThicknessInput::machineAngle(static_cast<std::uint32_t>(machineCount));
    double distance = 0.0;
    if (!getPositionMm(distance)) distance = 0.0;
    input.fill(static_cast<float>(distance), speed, angle, false, static_cast<float>(stepperMm), stepperMoving);
    return true;
}

}  // namespace PFPVX1
