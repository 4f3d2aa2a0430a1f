// The registry setting that decides whether the console and the emulator's list of operating
// items are shown: value "DisplayItems" under the current user's key
// "Software\Halvorn\Qel\PFGWin32", created as 0 when it is missing.
#pragma once

#include "emulator/PFGWin32/CPlatformEmulatorStandardGuiMGR.h"

namespace MAIN {

inline constexpr const char* displayItemsKey = PFGWin32::CPlatformEmulatorStandardGuiMGR::registryKey;
inline constexpr const char* displayItemsValue = PFGWin32::CPlatformEmulatorStandardGuiMGR::displayItemsName;

// Opens or creates the key; a value that cannot be read is written as 0. True when the value
// read is not 0; false when the key cannot be opened.
bool readDisplayItemsSetting();

}  // namespace MAIN
