// The tasks of the four update sub-modes: what a start runs, what the starter is told over the
// bus (CMsgSrcResponse), which box a failure shows, what the user's answer does, and, for the
// software update, which update status is written and whether the machine restarts.
//
//   20 SaveUserSettings                     CSavingUserSettings
//   21 RestoreUserSettings                  CRestoringUserSettings
//   22 AutomaticUpdateRestoreUserSettings   CRestoringUserSettingsForAutomaticUpdate
//   139 UploadSoftware                      CSavingUserSettingsForAutomaticUpdate
#pragma once

#include <cstdint>
#include <memory>

#include "machine/AUC/CAutomaticUpdateController.h"

namespace AUC {

// The task of the sub-mode, or none for a sub-mode without one.
std::unique_ptr<CAutomaticUpdateController::ITask> makeUserSettingsTask(std::int32_t subMode,
                                                                        CAutomaticUpdateController& controller);

// Whether an automatic restore has shown its no-stick box since the program started.
bool wasNoMemoryStickShown();
void resetNoMemoryStickShown();

}  // namespace AUC
