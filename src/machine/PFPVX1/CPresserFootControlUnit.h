// Turns one measurement of the presser foot into a new position of the pressure stepper. It
// owns the nominal pressure (parameter 160 QEL_PRESSER_FOOT_PRESSURE in percent, scaled into
// "PressureMin".."PressureMax"), chooses the active strategy set ("Constant" or "Regulation")
// from parameters 356 (QEL_PRESSER_FOOT_PRESSURE_CONTROL_TYPE) and 283
// (SRC_CALIBRATION_PFP_UPPER_BOUND, the service override) while "Enable" is set, offers a fixed
// foot position for the embroidery foot instead of control, and runs the three strategies of
// the active set in each control step. "v_logPresserFootControl" switches a log line per step
// into "LogCPresserFootControlUnit.xls".
#pragma once

#include <cstdint>
#include <string>

#include "interfaces/PCSI/PressureControlRecords.h"
#include "machine/PCS/CPCSStrategyRegistry.h"
#include "messaging/MSGI/CMsgValue.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "serialisation/SERI/IComplexType.h"
#include "system/SYMI/CConfirmationToken.h"

namespace PFPVX1 {

// The pressure range in mN for 0 and 100 percent.
class CPressureChanged : public SERI::IComplexType {
public:
    const char* getName() const override { return "PFP_CPressureChanged"; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}

    std::int32_t pressureMin = 5000;
    std::int32_t pressureMax = 22000;
    std::int32_t nominalPressure = 5000;
};

class CPresserFootControlUnit : public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterReceiver,
                                public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                                public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
                                public SERI::IComplexType,
                                public MSGI::CMsgValue::CMsgValueReceiver {
public:
    static constexpr const char* kTypeName = "PFP_CPresserFootControlUnit";
    static constexpr const char* kLogFile = "LogCPresserFootControlUnit.xls";
    static constexpr std::int32_t kPressureId = 160;
    static constexpr std::int32_t kUpperBoundId = 283;
    static constexpr std::int32_t kUpperFeedId = 325;
    static constexpr std::int32_t kControlTypeId = 356;

    // On the subsystem's thread.
    CPresserFootControlUnit();
    ~CPresserFootControlUnit() override;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return 1; }
    void setObjectId(std::uint16_t) override {}

    bool readConfiguration();
    void initialize(SYMI::CConfirmationTokenPtr token);
    // One control step: the new actuator position in mm.
    bool calculate(const PCSI::CFabricThicknessInput& input, float& newPosition);

    void receive(const PARI::CMsgPARChangeParameter& request) override;
    void receive(const PARI::CMsgPARParameterChanged& changed) override;
    void receive(const MSGI::CMsgValue& value) override;

    void setNominalPressure(std::int32_t percent);
    std::int32_t getNominalPressure() const { return m_pressureSettings.nominalPressure; }
    const PCS::CPCSStrategySetRef& getActiveSet() const { return m_active; }
    bool isEmbroideryFootMode() const { return m_embroideryFootMode; }
    bool isLogging() const { return m_log; }
    bool isEnabled() const { return m_enable; }
    const PCSI::CFabricThicknessResult& getThicknessResult() const { return m_thicknessResult; }
    const PCSI::CPressureSettingResult& getSettingResult() const { return m_settingResult; }

private:
    void applyControlType(std::int32_t type);
    void writeLogLine(const PCSI::CFabricThicknessInput& input, float newPosition);

    bool m_enable = false;
    CPressureChanged m_pressureSettings;
    std::int32_t m_upperFeedPressureOffset = 0;
    double m_newEbyFootPositionMm = 0.0;

    PCS::CPCSStrategySetRef m_constant;
    PCS::CPCSStrategySetRef m_regulation;
    PCS::CPCSStrategySetRef m_floating;
    PCS::CPCSStrategySetRef m_configured;
    PCS::CPCSStrategySetRef m_active;
    std::string m_configuredName = "Constant";
    bool m_embroideryFootMode = false;
    bool m_log = false;

    PCSI::CFabricThicknessResult m_thicknessResult;
    PCSI::CPressureSettingInput m_settingInput;
    PCSI::CPressureSettingResult m_settingResult;
    PCSI::CPressureControllerInput m_controllerInput;
    PCSI::CPressureControllerResult m_controllerResult;
};

}  // namespace PFPVX1
