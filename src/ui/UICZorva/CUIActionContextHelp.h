// The help key's action (virtual function 39): it opens context help over the display, a
// help-mode overlay on which a touch picks the element to explain, then the help page of that
// element (its topic, "w4724.htm" for none) with next, previous and close keys. Running it while
// help is open closes it, so the key toggles the help. The window is built from its description
// (screens/MainWindowScreens.h) each time; the dialog around it owns it. Window thread.
#pragma once

#include "ui/UICI/IUIAction.h"
#include "ui/UICI/IUIWinAdapter.h"
#include "ui/UIF/IUIFWinContextHelp.h"

namespace UIF {
class CUIFWidget;
}

namespace UICZorva {

class CUIActionContextHelp : public UICI::IUIAction {
public:
    class CWinContextHelp;

    using IUIAction::execute;
    void execute(float value) override;
};

// The help window: card 0 of its deck (the page model) is the help-mode overlay, which passes a
// touch on to the dialog; card 1 the help page. Closing posts the framework's close request to
// the root, which ends the dialog. A window that could not be built has no root; a built one is
// handed to a dialog, which owns the root.
class CUIActionContextHelp::CWinContextHelp : public UIF::IUIFWinContextHelp, public UICI::IUIWinAdapter {
public:
    CWinContextHelp();
    ~CWinContextHelp() override;

    PegThing* getRootThing() override;
    void close() override;

private:
    UIF::CUIFWidget* m_rootPanel = nullptr;
};

}  // namespace UICZorva
