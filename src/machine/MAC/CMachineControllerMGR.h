// The machine controller's subsystem manager ("MAC", priority 25), for now only with the
// duties that the other packages and the command scripts rely on: it switches messaging on once
// every subsystem has made its receivers (when it resolves its relations; the mode master of
// its own package will do so when the system is initialised), once the system is initialised
// it starts every start-up script of "startupscripts.zip" on its thread, and before the system
// ends it deletes those that still run (a script armed for the power down runs until then).
// Modes, the mode master and the rest of the machine controller come with its own package.
#pragma once

#include "interfaces/MACI/IMachineControllerMGR.h"

namespace MAC {

class CMachineControllerMGR : public MACI::IMachineControllerMGR {
public:
    static constexpr std::uint32_t defaultPriority = 25;
    static constexpr const char* startupScripts = "startupscripts.zip";

    // The mode controller comes with the machine controller's own package.
    MACI::IMachineController* getMachineController() override { return nullptr; }

    std::uint32_t getPriority() const override { return defaultPriority; }

    void doCreateSubSystem() override {}
    bool doResolveRelations() override;
    bool doReadConfiguration() override { return true; }
    void doInitialize(TokenPtr) override {}
    void onSystemInitialized() override;
    void doPrepareTerminate(TokenPtr token) override;
    void doTerminate() override {}
};

}  // namespace MAC
