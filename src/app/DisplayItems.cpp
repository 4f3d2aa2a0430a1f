/*
 * Passes the question on to the emulator's GUI manager, keeping no copy.
 */
#include "app/DisplayItems.h"

#include "emulator/PFGWin32/CPlatformEmulatorStandardGuiMGR.h"

namespace MAIN {

bool readDisplayItemsSetting()
{
    return PFGWin32::CPlatformEmulatorStandardGuiMGR::isDisplayItemsEnabled();
}

}  // namespace MAIN
