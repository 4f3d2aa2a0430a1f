// The base of the display's one main application: the root of the UI's things, a reactive bus
// handler ("UIMainApp") on the window thread. The UI manager drives it through the system's
// steps; it switches between its subclass's sub-applications on every run-mode change: the
// sub-application that serves the new run mode and sub-mode (selectSubApp) is initialised and
// the old one deinitialised under the step's token, so the step completes only when both are
// done. Entering setup (run mode 3) sets the active sub-application aside instead (enterSetup);
// leaving setup back to it resumes it (exitSetup) without a new initialisation. The
// prepare-mode-change step goes to the active sub-application; every start (after each run-mode
// change) starts the active sub-application and tells it its run mode and sub-mode.
//
// When a run mode 0, 1 or 6 first starts with a known value of parameter 138
// (QEL_CURRENT_LANGUAGE), it checks once whether a language was chosen: "UNDEFINED",
// "Undefined" or "undefined" calls onLanguageUndefined.
//
// Made with new on any thread, it runs where startOnThread puts it; a second one is a failed
// check. Requests from other threads only queue events.
#pragma once

#include <atomic>
#include <cstdint>

#include "ui/UICI/CMsgUICMessageBoxShow.h"
#include "ui/UICI/IUIReactive.h"

namespace UICI {

class IUISubApp;

class IUIMainApp : public IUIReactiveAndMsgHandler, public CMsgUICMessageBoxShow::CMsgUICMessageBoxShowSender {
public:
    static constexpr std::int32_t kSetupRunMode = 3;
    static constexpr std::int32_t kLanguageParameter = 138;

    explicit IUIMainApp(OXF::OMThread* thread);
    ~IUIMainApp() override;

    // The main application, or null.
    static IUIMainApp* getInstance();

    IUISubApp* getActiveSubApp() const { return m_activeSubApp; }
    void setActiveSubApp(IUISubApp* subApp) { m_activeSubApp = subApp; }
    IUISubApp* getSuspendedSubApp() const { return m_suspendedSubApp; }

    // Deinitialises the active sub-application with a copy of the token, then forgets it.
    void onDeinitialize(CUIConfirmationTokenPtr token) override;
    // Starts the active sub-application and queues the start of its run mode; the children are
    // not started.
    void onStart() override;

    // Queue the request; any thread.
    virtual void onRunModeEntered(std::int32_t runMode, std::int32_t subMode, CUIConfirmationTokenPtr token);
    virtual void onPrepareModeChange(CUIConfirmationTokenPtr token);
    virtual std::int32_t queryValue();
    // The sub-application of the run mode and sub-mode, or null.
    virtual IUISubApp* selectSubApp(std::int32_t runMode, std::int32_t subMode) = 0;
    virtual void onLanguageUndefined();
    // The switch of sub-applications (statechart thread).
    virtual void enterRunMode(std::int32_t runMode, std::int32_t subMode, CUIConfirmationTokenPtr token);
    // To the active sub-application; without one only the token is released.
    virtual void prepareModeChange(CUIConfirmationTokenPtr token);

    std::string getName() const override { return "UIMainApp"; }

    // For tests: the language check runs again.
    static void resetLanguageCheck() { s_languageChecked = false; }

private:
    static const CUIReactiveRows& chartRows();

    // The statechart's actions, with what the event carries.
    void startRunMode();
    void prepareTakenModeChange();
    void enterTakenRunMode();
    void checkLanguage();

    IUISubApp* m_activeSubApp = nullptr;
    IUISubApp* m_suspendedSubApp = nullptr;
    static inline std::atomic<IUIMainApp*> s_instance{nullptr};
    static inline bool s_languageChecked = false;
};

}  // namespace UICI
