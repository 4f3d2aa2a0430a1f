// The subsystem manager of the platform emulator's listener ("PFE"): it takes part in the
// system manager's start-up, run-mode and shut-down steps. In the initialise step the
// emulator's operating items announce themselves; the script activator is not built yet, so
// every other step confirms at once and the listener looks nothing up. It is never the mode
// master.
#pragma once

#include "system/SYMI/IChangeRunModeCB.h"
#include "system/SYMI/ISubSystemMGR.h"

namespace PFE {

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

    void doCreateSubSystem() override;
    bool doResolveRelations() override;
    bool doReadConfiguration() override;
    void doInitialize(TokenPtr token) override;
    void doTerminate() override;

    // Not a mode master: refusals cannot happen (a failed check); the first run mode it would
    // request is Sewing.
    void onChangeRefused() override;
    void onInitializationDone() override;
};

}  // namespace PFE
