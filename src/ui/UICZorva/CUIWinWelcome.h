// The welcome screen, shown from the start until the main application runs: a deck on the
// adapter's application status, built from the window's description
// (screens/MainWindowScreens.h). Status 1 shows the logo with the current needle type, the
// needle size and the welcome text (259) in white, and a touch there asks for the initial mode;
// status 4 (the welcome text "DEBUG") shows the debug-mode sequence on orange: "Confirm Debug
// Mode!", 3 s later "Debug Mode deactivated!" (a touch clears the welcome text and saves), 3 s
// later "Starting..." (a touch asks for the initial mode); a touch on the first goes straight to
// "Starting...". For 0, 2 and 3 it shows nothing and leaves the window, so that the screens
// under it show and take the touches; it comes back for 1 and 4. showOn builds it into the
// window once; close destroys it and redraws the display. Window thread.
#pragma once

#include "ui/UICUtil/IUIWinWelcome.h"
#include "ui/UICZorva/screens/ScreenContent.h"

class PegThing;

namespace UICZorva {

class CUIWinWelcome : public UICUtil::IUIWinWelcome, public UIF::CUIFModelCB {
public:
    CUIWinWelcome();
    ~CUIWinWelcome() override;

    // Nothing while shown, or without a window.
    void showOn(PegThing* window);
    void close() override;
    bool isShown() const { return m_content.getRoot() != nullptr; }
    // In the window: shown and with a status that shows something.
    bool isInWindow() const;
    const screens::CScreenContent& getContent() const { return m_content; }
    // The status: into the window or out of it.
    void onModelChanged() override;

private:
    PegThing* m_window = nullptr;
    screens::CScreenContent m_content;
};

}  // namespace UICZorva
