// The setting files of the data root that a backup carries beside the devices, in the order
// they are copied.
#pragma once

#include <cstddef>

namespace AUC {

constexpr const char* kSettingFiles[] = {"UserSettings.oba", "ParamEEPromBackup.bin", "sewhistory.bin"};
constexpr std::size_t kMaxSettingFile = 64u << 20;

}  // namespace AUC
