// The machine controller's subsystem manager ("MAC", priority 25), the spine of the machine
// controller: it owns the mode controller (the system's mode master), the bus client with the
// machine controller's parameter sets, the start-up investigation, the machine observer and the
// maintenance watchdog, and answers every step of the system manager. It hands the calibration
// steps and the preparation of every mode change to all packages as messages that carry the
// step's token; once the system is initialised it publishes the software version and platform
// figures, switches messaging on and starts every start-up script of "startupscripts.zip". At
// its configuration step it writes the stored rotary-hook selection to "doRotaryHookSelect".
//
// All its objects live on its thread, from doCreateSubSystem to doTerminate.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "interfaces/MACI/IMachineControllerMGR.h"
#include "interfaces/MACI/ModeStepMessages.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"

namespace MAC {

class CChangeRunModeCB;
class CMachineObserver;
class CMaintenanceWatchDog;
class CMessageBusClient;
class CModeController;
class CStartupModeInvestigator;

class CMachineControllerMGR : public MACI::IMachineControllerMGR,
                              public MACI::CMsgMACSystemDoCalibrate::CMsgMACSystemDoCalibrateSender,
                              public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
                              public MACI::CMsgMACPrepareModeChange::CMsgMACPrepareModeChangeSender {
public:
    static constexpr std::uint32_t defaultPriority = 25;
    static constexpr const char* startupScripts = "startupscripts.zip";

    CMachineControllerMGR();
    ~CMachineControllerMGR() override;

    MACI::IMachineController* getMachineController() override;
    bool storeCounters() override;
    std::uint32_t getPriority() const override { return defaultPriority; }

    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override;
    void doInitialize(TokenPtr token) override;
    void doCalibrate(TokenPtr token) override;
    void doPostCalibrate(TokenPtr token) override;
    void onSystemInitialized() override;
    void onRunModeEntered(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr token) override;
    void doStart() override;
    using ISubSystemMGR::doPrepareModeChange;
    void doPrepareModeChange(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr token) override;
    void doPrepareTerminate(TokenPtr token) override;
    void doTerminate() override;

    // The software version as the number major * 10000 + minor * 100 + patch and as the text
    // "V%02d.%02d.%02d".
    static std::int32_t versionNumber(std::uint32_t major, std::uint32_t minor, std::uint32_t patch);
    static std::string versionText(std::uint32_t major, std::uint32_t minor, std::uint32_t patch);

    // For tests, on the manager's thread between its steps.
    CModeController* getModeController() const { return m_modeController.get(); }
    CStartupModeInvestigator* getInvestigator() const { return m_investigator.get(); }
    CMessageBusClient* getBusClient() const { return m_busClient.get(); }
    CMaintenanceWatchDog* getWatchDog() const { return m_watchDog.get(); }
    CMachineObserver* getMachineObserver() const { return m_observer.get(); }

private:
    // The published parameters of onSystemInitialized, in their order.
    void publishVersionAndPlatform();
    void publish(std::int32_t id, PARI::CVariant* value);
    void removeInvestigator();

    std::unique_ptr<CModeController> m_modeController;
    std::unique_ptr<CMessageBusClient> m_busClient;
    std::unique_ptr<CStartupModeInvestigator> m_investigator;
    std::unique_ptr<CMachineObserver> m_observer;
    std::unique_ptr<CChangeRunModeCB> m_changeRunModeCB;
    std::unique_ptr<CMaintenanceWatchDog> m_watchDog;
};

}  // namespace MAC
