// The save of the user's data to the memory stick: it measures the designs' total user space
// and the stick's free space, creates "PC_CARD/Backup" with the version file, backs up
// "Personal", "MyCombination" and (with the embroidery module "EBY") "MyDesign", then copies
// the setting files "UserSettings.oba", "ParamEEPromBackup.bin" and "sewhistory.bin" there,
// each checked by its CRC-32. Any failure ends the run with its reason: 1 no stick (or the
// stick was removed), 3 a device task, the version file or a setting file failed.
//
//   ROOT ── initialized ─┬─ idle ──evAUCTaskStart──▶ saving
//                        └─ saving ─ getTotalUserSpace ▶ getFreeSpaceOnMemoryStick ▶
//                           backupPersonalStitches ▶ backupCombinationsStitches ▶
//                           backupPersonalDesigns ▶ cleaningUp ──▶ idle (report)
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/OXF/OMTableReactive.h"
#include "machine/AUC/CAUCUserSettingsChart.h"

namespace AUC {

class CAUCDeviceBackup;
class CAUCDeviceGetFreeSpace;
class CAUCDeviceGetTotalUserSpace;
class CAUCVersion;

class CAUCSaveUserSettings : public OXF::OMTableReactive<CAUCSaveUserSettings, CAUCUserSettingsChart> {
public:
    enum State {
        ROOT,
        initialized,
        idle,
        saving,
        getTotalUserSpace,
        getFreeSpaceOnMemoryStick,
        backupPersonalStitches,
        backupCombinationsStitches,
        backupPersonalDesigns,
        cleaningUp,
        stateCount
    };
    static constexpr int kCopyAttempts = 5;

    CAUCSaveUserSettings(std::uint32_t maxEntries, OXF::OMThread* thread);
    ~CAUCSaveUserSettings() override;

    // A copy of the file below the data root into the backup folder, verified by CRC-32 (up
    // to 5 attempts); a failed copy deletes the destination. Decision: a file the machine does
    // not have is left out of the backup (a stale copy there is deleted) instead of becoming
    // an empty file that a restore would copy over the user's settings.
    static bool copyToBackup(const std::string& name);

    float getMeasuredUserSpace() const { return m_totalUserSpace; }
    float getFreeSpaceOnStick() const { return m_freeSpaceOnStick; }

private:
    struct CChart;

    bool prepareBackupFolder();
    bool backupSettingFiles();

    // The statechart's actions: the steps, and the report of the save's end.
    void measureUserSpace();
    void measureFreeSpace();
    void backupPersonal();
    void backupCombinations();
    void backupDesigns();
    void cleanUp();
    void dropReport();

    std::unique_ptr<CAUCVersion> m_version;
    std::unique_ptr<CAUCDeviceGetFreeSpace> m_freeSpace;
    std::unique_ptr<CAUCDeviceGetTotalUserSpace> m_totalUserSpaceQuery;
    std::unique_ptr<CAUCDeviceBackup> m_backup;
    float m_totalUserSpace = 0.0f;
    float m_freeSpaceOnStick = 0.0f;
};

}  // namespace AUC
