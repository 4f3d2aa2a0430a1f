// The restore of the user's data from the update backup on the memory stick: it waits for the
// stick (21 checks, 1 s apart), looks for "UserSettings.oba" and "AUCVersion.xml" in
// "PC_CARD/Backup" (or at the root of the stick), reads the version file and checks every
// catalogue the restore needs; only then it empties "Personal" (and "MyDesign" with the
// embroidery module "EBY"), restores "Personal", "MyCombination" and "MyDesign" entry by entry
// and copies the setting files back to the data root, whose settings the running parameters
// then take (the EEPROM's values, then every public parameter set). Reports: 1 no stick (or it was
// removed), 2 the backup is missing or damaged, 3 a device error or "UserSettings.oba" not
// copied back.
//
//   ROOT ── initialized ─┬─ idle ──evAUCTaskStart──▶ restoring
//                        └─ restoring ─ checkUSBStick ⇄ retryCheck ▶ checkForFilesOnMemoryStick ▶
//                           verifyBackup ▶ erasePersonalStitches ▶ erasePersonalDesigns ▶
//                           getFreeUserSpace ▶ restorePersonalStitches ▶
//                           restoreCombinationStitches ▶ restorePersonalDesigns ▶ cleaningUp ──▶ idle
//
// Decision: verifyBackup (not in the original order) reads the version file (unreadable: 2)
// and every catalogue of the three devices before anything is erased, so a damaged backup
// leaves the user's data as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/OXF/OMTableReactive.h"
#include "machine/AUC/CAUCUserSettingsChart.h"

namespace OXF {
class IOxfTimeout;
}  // namespace OXF

namespace AUC {

class CAUCDeviceCheckForFiles;
class CAUCDeviceErase;
class CAUCDeviceGetFreeUserSpace;
class CAUCDeviceRestore;
class CAUCVersion;

class CAUCRestoreUserSettings : public OXF::OMTableReactive<CAUCRestoreUserSettings, CAUCUserSettingsChart> {
public:
    enum State {
        ROOT,
        initialized,
        idle,
        restoring,
        checkUSBStick,
        retryCheck,
        checkForFilesOnMemoryStick,
        verifyBackup,
        erasePersonalStitches,
        erasePersonalDesigns,
        getFreeUserSpace,
        restorePersonalStitches,
        restoreCombinationStitches,
        restorePersonalDesigns,
        cleaningUp,
        stateCount
    };
    static constexpr std::uint32_t kMaxRetries = 20;
    static constexpr std::int32_t kRetryMs = 1000;

    CAUCRestoreUserSettings(std::uint32_t maxEntries, OXF::OMThread* thread);
    ~CAUCRestoreUserSettings() override;

    // The backup's copy of the file into the data root, through a temporary file that takes
    // the file's place only after a complete read; a file missing from the backup leaves the
    // one of the data root as it was (false).
    static bool copyBackupFile(const std::string& name);

    std::uint32_t getRetryCount() const { return m_retries; }
    CAUCDeviceRestore& getRestoreTask() { return *m_restore; }

    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

private:
    struct CChart;

    void checkStick();
    void checkForFiles();
    // The next device of verifyBackup; false when all are checked.
    bool verifyNext();
    void cleanUp();

    // The statechart's actions and guards: the steps, the checks of the stick again, and the
    // report of the restore's end.
    void beginRestore();
    void endRestore();
    void scheduleRetry();
    void cancelRetry();
    bool mayRetry() const { return m_retries < kMaxRetries; }
    void beginVerify();
    bool isVerifyPending() const;
    void verifyNextDevice() { verifyNext(); }
    void erasePersonal();
    void eraseDesigns();
    void measureFreeUserSpace();
    void restorePersonal();
    void restoreCombinations();
    void restoreDesigns();
    void dropReport();

    std::unique_ptr<CAUCDeviceCheckForFiles> m_checkForFiles;
    std::unique_ptr<CAUCDeviceErase> m_erase;
    std::unique_ptr<CAUCDeviceGetFreeUserSpace> m_freeUserSpace;
    std::unique_ptr<CAUCDeviceRestore> m_restore;
    std::unique_ptr<CAUCVersion> m_version;
    std::uint32_t m_retries = 0;
    std::size_t m_verified = 0;
    OXF::IOxfTimeout* m_retryTimeout = nullptr;
};

}  // namespace AUC
