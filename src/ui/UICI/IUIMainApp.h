// The main application of the display as the UI manager sees it: the root of the UI's things,
// which takes the run-mode steps as requests queued to its statechart on the window thread.
#pragma once

#include "system/SYMI/RunModes.h"
#include "ui/UICI/IUIThing.h"

namespace UICI {

class IUIMainApp : public IUIBehavior {
public:
    virtual void onRunModeEntered(SYMI::ERunModes runMode, SYMI::ESYMISubModes subMode, CUIConfirmationTokenPtr token) = 0;
    virtual void onPrepareModeChange(CUIConfirmationTokenPtr token) = 0;
};

}  // namespace UICI
