// The subsystem manager of the parameter controller ("PAC"): it builds the controller on its
// thread, opens it on protocol id 1 of the serial protocol while relations are resolved (so
// the serial protocol is set up first; without a protocol or a port the step fails), starts
// its behaviour at the initialise step and gives the port back at the end.
//
//     auto* pac = new PAC::CParameterControllerMGR;    // the program entry, in its place
//     pac->registerWithThreadMgr();
//     PAC::CParameterControllerMGR::setInstance(pac);
#pragma once

#include "system/SYMI/ISubSystemMGR.h"

namespace PAC {

class CParameterController;

class CParameterControllerMGR : public SYMI::ISubSystemMGR {
public:
    static constexpr std::uint32_t defaultPriority = 13;

    CParameterControllerMGR();
    // On the manager's thread (or after it ended).
    ~CParameterControllerMGR() override;

    // Stores the manager once (a failed check for a second call or null) and registers it
    // with the system manager.
    static void setInstance(CParameterControllerMGR* manager);
    // The manager, or null.
    static CParameterControllerMGR* getInstance();

    std::string getName() const override { return "PAC"; }
    std::uint32_t getPriority() const override { return defaultPriority; }

    // A second creation is a failed check.
    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override { return true; }
    void doInitialize(TokenPtr token) override;
    void doTerminate() override;

    // Null before the create step and after the terminate step.
    CParameterController* getController() const { return m_controller; }

private:
    CParameterController* m_controller = nullptr;
};

}  // namespace PAC
