// The subsystem manager of the platform emulator's listener ("PFE", priority 13): it takes part
// in the system manager's start-up, run-mode and shut-down steps. It makes the script
// activator in the create step and reads its configuration in the configuration step; in the
// initialise step the emulator's operating items announce themselves, and the step is
// confirmed when the last of them has let its copy of the token go. Every other step confirms
// at once, the listener looks nothing up, and it neither starts messaging nor becomes the mode
// master.
#pragma once

#include <memory>

#include "system/SYMI/IChangeRunModeCB.h"
#include "system/SYMI/ISubSystemMGR.h"

namespace PFE {

class CScriptActivator;

class CListenerMGR : public SYMI::ISubSystemMGR, public SYMI::IChangeRunModeCB {
public:
    static constexpr std::uint32_t defaultPriority = 13;

    CListenerMGR();
    ~CListenerMGR() override;

    // Stores the manager once (a failed check for a second call or null) and registers it with
    // the system manager.
    static void setThreadOwner(CListenerMGR* manager);
    // The manager, or null.
    static CListenerMGR* getInstance();

    std::string getName() const override { return "PFE"; }
    std::uint32_t getPriority() const override { return defaultPriority; }

    // A second activator is a failed check.
    void doCreateSubSystem() override;
    // The activator's answer; a failed check without an activator.
    bool doResolveRelations() override;
    bool doReadConfiguration() override;
    void doInitialize(TokenPtr token) override;
    void doTerminate() override;

    // Not a mode master: refusals cannot happen (a failed check); the first run mode it would
    // request is Sewing.
    void onChangeRefused() override;
    void onInitializationDone() override;

    CScriptActivator* getScriptActivator() const { return m_activator.get(); }

private:
    std::unique_ptr<CScriptActivator> m_activator;
};

}  // namespace PFE
