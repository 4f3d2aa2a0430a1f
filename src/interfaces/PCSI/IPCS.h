// The presser-foot pressure-control strategies: the base IPCS, shared by counted reference,
// with the life cycle the control unit drives (initialize, loadConfiguration, start), and the
// three stages' interfaces, each with its calculate over its records.
#pragma once

#include "framework/MMU/CRefCounted.h"
#include "interfaces/PCSI/PressureControlRecords.h"
#include "system/SYMI/CConfirmationToken.h"

namespace PCSI {

class IPCS : public MMU::CRefCounted {
public:
    // Marks the strategy initialised and not started and resets its calculation; the token
    // is held only during the call.
    virtual void initialize(SYMI::CConfirmationTokenPtr token);
    // Has the configuration read; true when it was, which marks the strategy configured.
    virtual bool loadConfiguration() = 0;
    // Marks the strategy started and resets its calculation: a failed check unless it was
    // initialised and configured before.
    virtual void start();

    bool isInitialized() const { return m_initialized; }
    bool isConfigured() const { return m_configured; }
    bool isStarted() const { return m_started; }

protected:
    // Clears what the strategy has estimated so far.
    virtual void resetCalculation() {}
    void setConfigured(bool configured) { m_configured = configured; }

private:
    bool m_initialized = false;
    bool m_configured = false;
    bool m_started = false;
};

class IPCSFabricThickness : public IPCS {
public:
    virtual bool calculate(const CFabricThicknessInput& input, CFabricThicknessResult& result) = 0;
};

class IPCSPressureSetting : public IPCS {
public:
    virtual bool calculate(const CPressureSettingInput& input, CPressureSettingResult& result) = 0;
};

class IPCSPressureController : public IPCS {
public:
    virtual bool calculate(const CPressureControllerInput& input, CPressureControllerResult& result) = 0;
};

}  // namespace PCSI
