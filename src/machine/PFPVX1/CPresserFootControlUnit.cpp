/*
 * Keeps the nominal pressure and the active strategy set in step with parameter messages and
 * computes one stepper position per control step. readConfiguration has to run first: it loads the
 * registry that initialize then starts, and it selects the set that calculate asserts to be
 * complete. Messages change only stored state, which calculate picks up on its next call. There
 * each strategy's result record becomes part of the next strategy's input.
 */
#include "machine/PFPVX1/CPresserFootControlUnit.h"

#include "commands/CCV/CLastParameter.h"
#include "framework/TCSI/Assertion.h"
#include "machine/PFPVX1/TraceChannel.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace PFPVX1 {

// The nominal pressure is left out because it is derived from the two limits, in readConfiguration
// and setNominalPressure.
void CPressureChanged::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "PressureMin", pressureMin);
    SERI::stream(context, "PressureMax", pressureMax);
}

CPresserFootControlUnit::CPresserFootControlUnit() = default;

CPresserFootControlUnit::~CPresserFootControlUnit() = default;

void CPresserFootControlUnit::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "Enable", m_enable);
    SERI::stream(context, "PressureSettings", m_pressureSettings);
    SERI::stream(context, "UpperFeedPressureOffset", m_upperFeedPressureOffset);
    SERI::stream(context, "NewEbyFootPositionMm", m_newEbyFootPositionMm);
}

bool CPresserFootControlUnit::readConfiguration()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    const bool read = persistence != nullptr && persistence->loadObject(*this);
    if (!read) QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, kTypeName, " could not be read");
    // Until parameter 160 is announced the foot presses with the range's lower end.
    m_pressureSettings.nominalPressure = m_pressureSettings.pressureMin;
    PCS::CPCSStrategyRegistry& registry = PCS::CPCSStrategyRegistry::instance();
    const bool strategies = registry.loadConfigurationAll();
    if (!strategies) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "The pressure-control strategies could not all be read");
    }
    // The lookups need the loaded registry. They also run after a partly failed load, and the
    // caller learns of the failure from the return value.
    m_constant = registry.find("Constant");
    m_regulation = registry.find("Regulation");
    m_floating = registry.find("Floating");
    m_configured = registry.find(m_configuredName);
    m_active = m_configured;
    return read && strategies;
}

void CPresserFootControlUnit::initialize(SYMI::CConfirmationTokenPtr token)
{
    PCS::CPCSStrategyRegistry::instance().initializeAll(token);
    PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver::subscribe(kPressureId, true);
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kPressureId, true);
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kUpperBoundId, true);
    PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver::subscribe(kControlTypeId, true);
    PCS::CPCSStrategyRegistry::instance().resetAll();
}

// Maps percent linearly onto the pressure range. With 5000 to 22000, 50 percent gives 17000 * 50 /
// 100 + 5000 = 13500, and -25 percent gives 750, which is below pressureMin. The 64-bit
// intermediate keeps the product from overflowing.
void CPresserFootControlUnit::setNominalPressure(std::int32_t percent)
{
    bool upperFeed = false;
    if (CCV::CLastParameter(kUpperFeedId).getBool(upperFeed) && upperFeed) {
        // The offset can push the sum out of range, so it is held to -25..100: 90 percent with an
        // offset of 20 becomes 100, not 110.
        const std::int64_t raised = static_cast<std::int64_t>(percent) + m_upperFeedPressureOffset;
        percent = static_cast<std::int32_t>(raised > 100 ? 100 : raised < -25 ? -25 : raised);
    }
    const std::int64_t span = static_cast<std::int64_t>(m_pressureSettings.pressureMax) - m_pressureSettings.pressureMin;
    const std::int64_t nominal = span * percent / 100 + m_pressureSettings.pressureMin;
    m_pressureSettings.nominalPressure = PARI::CVariant::truncateToLong(static_cast<double>(nominal));
}

// Type 3 leaves m_active alone, because calculate returns before using it in that mode. An unknown
// type keeps the set in use. The mode is never cleared here, so callers clear it first.
void CPresserFootControlUnit::applyControlType(std::int32_t type)
{
    switch (type) {
    case 0:
    case 2: m_active = m_constant; break;
    case 1: m_active = m_regulation; break;
    case 3: m_embroideryFootMode = true; break;
    default: break;
    }
}

// Answers the request without touching the nominal pressure, which follows only when the change
// message for parameter 160 arrives.
void CPresserFootControlUnit::receive(const PARI::CMsgPARChangeParameter& request)
{
    if (request.getParameterId() != kPressureId) return;
    std::int32_t percent = 0;
    if (!CCV::CLastParameter(request.getParameter()).getLong(percent)) return;
    MMU::CRcPtr<PARI::CParameter> answer(
        new PARI::CParameter(kPressureId, new PARI::CVariant(50), new PARI::CVariant(-25), new PARI::CVariant(100)));
    answer->setTemp(new PARI::CVariant(percent));
    send(answer);
}

void CPresserFootControlUnit::receive(const PARI::CMsgPARParameterChanged& changed)
{
    std::int32_t value = 0;
    if (!CCV::CLastParameter(changed.getParameter()).getLong(value)) return;
    const std::int32_t id = changed.getParameterId();
    // Handled ahead of the enable check, so the nominal pressure follows parameter 160 even while
    // strategy selection is disabled.
    if (id == kPressureId) {
        setNominalPressure(value);
        return;
    }
    if (!m_enable) return;
    if (id == kControlTypeId) {
        std::int32_t override = 0;
        // A non-zero override outranks the control type. Returning before the mode is cleared
        // keeps an embroidery mode that the override has set.
        if (CCV::CLastParameter(kUpperBoundId).getLong(override) && override != 0) return;
        m_embroideryFootMode = false;
        applyControlType(value);
    } else if (id == kUpperBoundId) {
        m_embroideryFootMode = false;
        if (value == 0) {
            std::int32_t type = 0;
            // Ending the override brings back the control type. It is read afresh because its
            // changes were ignored in the meantime; without a stored type the configured set
            // returns.
            if (CCV::CLastParameter(kControlTypeId).getLong(type)) applyControlType(type);
            else m_active = m_configured;
        } else if (value == -1) {
            m_active = m_constant;
        } else if (value == 1) {
            m_active = m_regulation;
        } else if (value == 2) {
            m_embroideryFootMode = true;
        }
    }
}

void CPresserFootControlUnit::receive(const MSGI::CMsgValue& value)
{
    if (value.getValueName() == "v_logPresserFootControl") m_log = value.getValue() != 0.0;
}

bool CPresserFootControlUnit::calculate(const PCSI::CFabricThicknessInput& input, float& newPosition)
{
    if (m_embroideryFootMode) {
        newPosition = static_cast<float>(m_newEbyFootPositionMm);
        return true;
    }
    newPosition = 0.0F;
    QEL_ASSERT(!m_active.isNull() && m_active->isComplete());
    // The result is a member reused in each step, so it is preset with the new input and zeros
    // before the strategy writes to it.
    m_thicknessResult.fill(input, 0.0F, 0.0F, false);
    m_active->getFabricThickness()->calculate(input, m_thicknessResult);
    m_settingInput.fill(m_pressureSettings.nominalPressure, m_thicknessResult);
    m_active->getPressureSetting()->calculate(m_settingInput, m_settingResult);
    m_controllerInput.fill(m_settingResult, m_thicknessResult);
    m_active->getPressureController()->calculate(m_controllerInput, m_controllerResult);
    newPosition = m_controllerResult.getStepperPosition();
    if (m_log && traceChannel().isLogging()) writeLogLine(input, newPosition);
    return true;
}

void CPresserFootControlUnit::writeLogLine(const PCSI::CFabricThicknessInput& input, float newPosition)
{
    // The raw pointer below comes from this holder, which therefore has to live until the last
    // field is written.
    TCSI::CTraceWriterPtr writer = traceChannel().getLogStream(kLogFile);
    BTI::ITypedWriter* line = writer.get();
    if (line == nullptr) return;
    line->writeFloat(input.getDistance());
    line->writeCString("\t");
    line->writeDouble(static_cast<double>(input.getSpeed()) / 1000.0);
    line->writeCString("\t");
    line->writeDouble(static_cast<double>(input.getAngle()) / 100.0);
    line->writeCString("\t");
    line->writeFloat(m_thicknessResult.getSteadyThickness());
    line->writeCString("\t");
    line->writeFloat(input.getStepperPosition());
    line->writeCString(" ");
    line->writeFloat(newPosition);
}

}  // namespace PFPVX1
