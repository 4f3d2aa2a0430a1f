#include "ui/UICZorva/CUIActionLockedKey.h"

#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "ui/UICUtil/IUIWinSystemMode.h"

namespace UICZorva {

void CUIActionLockedKey::execute(float)
{
    std::int32_t runMode = 0;
    std::int32_t subMode = 0;
    MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
    // Over the locked screen the toggle only turns the window to its machine-state pages.
    if (subMode == kMachineLocked) m_systemMode.showMachineState();
}

}  // namespace UICZorva
