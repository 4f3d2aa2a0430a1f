// The subsystem manager of the display snapshot service ("DSS", priority 24, shareable): it
// builds the service on its thread, looks up the UI manager and opens protocol id 85 of the
// serial protocol while relations are resolved (without a protocol, a UI manager or a port
// the step fails), starts its behaviour at the initialise step and gives the port back at the
// end.
//
//     DSS::CDisplaySnapShotMGR::setInstance(new DSS::CDisplaySnapShotMGR);   // the program entry
#pragma once

#include "system/SYMI/ISubSystemMGR.h"

namespace DSS {

class CDisplaySnapShot;

class CDisplaySnapShotMGR : public SYMI::ISubSystemMGR {
public:
    static constexpr std::uint32_t defaultPriority = 24;

    CDisplaySnapShotMGR();
    // On the manager's thread (or after it ended).
    ~CDisplaySnapShotMGR() override;

    // Stores the manager once (a failed check for a second call or null) and registers it
    // with the system manager.
    static void setInstance(CDisplaySnapShotMGR* manager);
    // The manager, or null.
    static CDisplaySnapShotMGR* getInstance();

    std::string getName() const override { return "DSS"; }
    std::uint32_t getPriority() const override { return defaultPriority; }
    bool isShareable() const override { return true; }

    // A second creation is a failed check.
    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override { return true; }
    void doInitialize(TokenPtr token) override;
    void doTerminate() override;

    // Null before the create step and after the terminate step.
    CDisplaySnapShot* getSnapShot() const { return m_snapShot; }

private:
    CDisplaySnapShot* m_snapShot = nullptr;
};

}  // namespace DSS
