// The base of the UI application's subsystem manager ("UIC", on the window thread): it answers
// the system manager's steps by handing them to the main application that the concrete
// manager supplies (getMainApp). Steps that confirm later wrap the system token in a UI
// confirmation token, so the step is confirmed once the UI things have let it go. Without a
// main application, or without the window thread, or when the application will not start on
// it, the step's system token fails.
#pragma once

#include "system/SYMI/TManagerInterface.h"
#include "ui/UICI/IUIMainApp.h"

namespace UICI {

class IUICMGR : public SYMI::TManagerInterface<IUICMGR> {
public:
    static constexpr const char* code = "UIC";

    using ISubSystemMGR::doPrepareModeChange;

    bool runsOnWindowThread() const override { return true; }

    // The main application, or null.
    virtual IUIMainApp* getMainApp() = 0;

    // Starts the application on the window thread, then initialises it.
    void doInitialize(TokenPtr token) override;
    // The hook of the base's prepare-mode-change step.
    void doPrepareModeChange(TokenPtr token) override;
    void doPrepareTerminate(TokenPtr token) override;
    bool doReadConfiguration() override;
    // False unless the display host's manager is registered and the application exists.
    bool doResolveRelations() override;
    void doStart() override;
    void doTerminate() override;
    void onRunModeEntered(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr token) override;

    // Registers the UI manager once (a failed check for null or a second one).
    static void setThreadOwner(IUICMGR* owner) { setInstance(owner); }
    static IUICMGR* getThreadOwner() { return getInstance(); }

private:
    // A UI token that holds the system token.
    static CUIConfirmationTokenPtr wrap(TokenPtr token);
};

}  // namespace UICI
