// The subsystem manager of the machine's display ("UIC", on the window thread, shareable,
// priority 30): in the create step it makes the one main application (CUIMainApp) and creates
// it; every later step goes to the main application as the UI manager base maps it (a step
// whose token the application cannot take fails the token). A fatal error of the system shows
// the restart message: one bus exception (2, -1, "FATAL ERROR! PLEASE RESTART MACHINE!"), sent
// whether or not the application exists. The main application ends itself after the terminate
// step; the manager never deletes it. From the create step on, each token step goes to the
// application under the manager's step watch, which reports a step still open after five
// seconds (a UI thing that keeps its copy of the token).
#pragma once

#include <memory>

#include "ui/UICI/IUICMGR.h"

namespace UICZorva {

class CUIMainApp;
class CUIStepWatch;

class CUICZorvaMGR : public UICI::IUICMGR {
public:
    static constexpr std::uint32_t defaultPriority = 30;
    static constexpr std::int32_t kFatalErrorType = 2;
    static constexpr std::int32_t kFatalErrorCode = -1;
    static constexpr const char* kFatalErrorText = "FATAL ERROR! PLEASE RESTART MACHINE!";

    CUICZorvaMGR();
    ~CUICZorvaMGR() override;

    std::uint32_t getPriority() const override { return defaultPriority; }
    bool isShareable() const override { return true; }

    void doCreateSubSystem() override;
    // The main application from the create step on, while it exists; null before.
    UICI::IUIMainApp* getMainApp() override;
    void onFatalError() override;

    using IUICMGR::doPrepareModeChange;
    void doInitialize(TokenPtr token) override;
    void doPrepareModeChange(TokenPtr token) override;
    void doPrepareTerminate(TokenPtr token) override;
    void onRunModeEntered(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, TokenPtr token) override;

private:
    TokenPtr watched(const char* step, TokenPtr token);

    CUIMainApp* m_mainApp = nullptr;
    // Made in the create step, on the window thread.
    std::unique_ptr<CUIStepWatch> m_watch;
};

}  // namespace UICZorva
