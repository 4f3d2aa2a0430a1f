// The system-mode window: over everything else while the machine is in a sub-mode the main
// application flags, a full-screen card of that sub-mode (the cut-thread and threading
// animation, the locked machine's screen saver, the firmware update's hourglass with its
// blinking dot; the wallpaper alone for a flagged sub-mode without a card), and the three
// machine-state pages on key 600 (trace observables, parameters with their live counts,
// parameter tracks), whose SEW and SRC keys ask for the Sewing and Service modes. SRC asks
// without a PIN: the pages are the developer's door to the service mode, reached by key 600
// or by the help key while the welcome text is "DEBUG". Its adapter
// decides when it is open; each opening builds a new tree from the window's description
// (screens/MainWindowScreens.h). Window thread.
#pragma once

#include "ui/UICUtil/IUIWinSystemMode.h"

namespace UICZorva {

class CUIWinSystemMode : public UICUtil::IUIWinSystemMode {
public:
    PegThing* createContent() override;
    // The root of the tree shown now, null while closed.
    PegThing* getShownRoot() const { return isShown() ? m_root : nullptr; }

private:
    PegThing* m_root = nullptr;
};

}  // namespace UICZorva
