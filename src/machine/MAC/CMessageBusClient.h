// The machine controller on the application bus: turns the display's requests (allow or forbid
// mode changes, enter a mode, go back, terminate) into calls of the mode controller and of the
// start-up investigation, on the machine controller's thread. It also owns the machine
// controller's public parameter sets: "MACHistory", stored at once after every change, and
// the set named after the manager ("MAC").
#pragma once

#include <string>

#include "messaging/MSBI/CMsgBusClient.h"
#include "parameters/PARI/CPublicParamSetPacker.h"
#include "system/SYMI/CConfirmationToken.h"

namespace MACI {
class IMachineController;
}

namespace MAC {

class CStartupModeInvestigator;

class CMessageBusClient : public MSBI::CMsgBusClient, public PARI::CPublicParamSetPacker::CPublicParamSetPackerCB {
public:
    static constexpr const char* kHistorySetName = "MACHistory";
    static constexpr std::int32_t kBusPriority = 1;

    // A missing thread or mode controller is a failed check.
    CMessageBusClient(const std::string& name, MACI::IMachineController* controller, OXF::OMThread* thread);

    std::string getName() const override { return m_name; }

    // Whether the bus manager exists (asking records the relation).
    bool resolveRelations();
    // Loads "MACHistory" and, when that worked, the manager's set; true when both loaded.
    bool readConfiguration();
    // Starts the statechart and listens to the mode requests; a failed start fails the token.
    void initialize(const SYMI::CConfirmationTokenPtr& token);
    void prepareTerminate(const SYMI::CConfirmationTokenPtr& token);

    // The manager's set (read by the start-up investigation).
    PARI::CPublicParamSetPacker& getParameterSet() { return m_managerSet; }
    PARI::CPublicParamSetPacker& getHistorySet() { return m_historySet; }
    // Null detaches it.
    void setStartupInvestigator(CStartupModeInvestigator* investigator) { m_investigator = investigator; }

    // The bus requests.
    void onMsgAllowChangeRunMode(const MSBI::CMsgAllowChangeRunMode& message) override;
    void onMsgEnterInitialMode(const MSBI::CMsgEnterInitialMode& message) override;
    void onMsgEnterPreviousRunMode(const MSBI::CMsgEnterPreviousRunMode& message) override;
    void onMsgEnterProductionTestMode(const MSBI::CMsgEnterProductionTestMode& message) override;
    void onMsgEnterServiceMode(const MSBI::CMsgEnterServiceMode& message) override;
    void onMsgEnterSetupMode(const MSBI::CMsgEnterSetupMode& message) override;
    void onMsgEnterStitchRegulatorMode(const MSBI::CMsgEnterStitchRegulatorMode& message) override;
    void onMsgTerminateSystem(const MSBI::CMsgTerminateSystem& message) override;

    // "MACHistory" changed: stored at once.
    void notifyChanged(const MMU::CRcPtr<PARI::CParameter>& member) override;

private:
    std::string m_name;
    MACI::IMachineController* m_controller;
    CStartupModeInvestigator* m_investigator = nullptr;
    PARI::CPublicParamSetPacker m_historySet;
    PARI::CPublicParamSetPacker m_managerSet;
};

}  // namespace MAC
