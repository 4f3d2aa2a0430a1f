// The subsystem manager of the message gateway ("MGC"): it builds the gateway on its thread
// and opens it on protocol id 3 of the serial protocol, which it looks up while relations are
// resolved (so the serial protocol is set up first).
//
//     auto* mgc = new MGC::CMessageControllerMGR;    // the program entry, in its place
//     mgc->registerWithThreadMgr();
//     MGC::CMessageControllerMGR::setInstance(mgc);
#pragma once

#include "system/SYMI/ISubSystemMGR.h"

namespace SPDI {
class ISerialProtokollMGR;
}

namespace MGC {

class CMessageGateway;

class CMessageControllerMGR : public SYMI::ISubSystemMGR {
public:
    static constexpr std::uint32_t defaultPriority = 20;

    CMessageControllerMGR();
    // On the manager's thread (or after it ended).
    ~CMessageControllerMGR() override;

    // Stores the manager once (a failed check for a second call or null) and registers it
    // with the system manager.
    static void setInstance(CMessageControllerMGR* manager);
    // The manager, or null.
    static CMessageControllerMGR* getInstance();

    std::string getName() const override { return "MGC"; }
    std::uint32_t getPriority() const override { return defaultPriority; }

    void doCreateSubSystem() override;
    // Without a serial protocol the gateway stays closed (traced).
    bool doResolveRelations() override;
    bool doReadConfiguration() override { return true; }
    void doInitialize(TokenPtr token) override;
    void doTerminate() override;

    // Null before the create step.
    CMessageGateway* getGateway() const { return m_gateway; }

private:
    CMessageGateway* m_gateway = nullptr;
    SPDI::ISerialProtokollMGR* m_protocol = nullptr;
};

}  // namespace MGC
