// The subsystem manager of the remote script interpreter ("CSI", priority 19): it builds the
// interpreter on its thread, opens protocol ids 2 and 22 while relations are resolved (the
// step fails without the serial protocol or a port), starts both statecharts at the
// initialise step, stops taking requests at prepare-terminate and deletes the interpreter at
// the end.
//
//     auto* csi = new CSI::CCommandScriptInterpreterMGR;   // the program entry, in its place
//     csi->registerWithThreadMgr();
//     CSI::CCommandScriptInterpreterMGR::setThreadOwner(csi);
#pragma once

#include "system/SYMI/ISubSystemMGR.h"

namespace CSI {

class CCommandScriptInterpreter;

class CCommandScriptInterpreterMGR : public SYMI::ISubSystemMGR {
public:
    static constexpr std::uint32_t defaultPriority = 19;

    CCommandScriptInterpreterMGR();
    ~CCommandScriptInterpreterMGR() override;

    // Stores the manager once (a failed check for a second call or null) and registers it
    // with the system manager.
    static void setThreadOwner(CCommandScriptInterpreterMGR* manager);
    static CCommandScriptInterpreterMGR* getInstance();

    std::string getName() const override { return "CSI"; }
    std::uint32_t getPriority() const override { return defaultPriority; }

    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override { return true; }
    void doInitialize(TokenPtr token) override;
    void doPrepareTerminate(TokenPtr token) override;
    void doTerminate() override;

    // Null before the create step and after the terminate step.
    CCommandScriptInterpreter* getInterpreter() const { return m_interpreter; }

private:
    CCommandScriptInterpreter* m_interpreter = nullptr;
};

}  // namespace CSI
