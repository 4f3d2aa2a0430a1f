/*
 * Carries out one backup run as a chain of steps: entering a step's state starts its work, and the
 * success event which that work brings moves the chart to the next state. Device work goes through
 * runTask and reports later through the base class, while steps without a device task post their
 * own result, so both kinds leave a state by the same rows. The base class keeps just the last
 * value reported, so a measurement is fetched on entry to the step after it. The setting files
 * come last and are copied within a single entry action.
 */
#include "machine/AUC/CAUCSaveUserSettings.h"

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "machine/AUC/AUCEvents.h"
#include "machine/AUC/BackupFolder.h"
#include "machine/AUC/CAUCDeviceBackup.h"
#include "machine/AUC/CAUCDeviceChecks.h"
#include "machine/AUC/CAUCVersion.h"
#include "machine/AUC/SettingFiles.h"
#include "machine/AUC/TraceChannel.h"
#include "persistence/FSAI/FileBytes.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "system/SYM/CSystemMGR.h"

namespace AUC {

namespace {

using TCSI::Category::Default;

}  // namespace

// The statechart as its rows: each step's device task reports success to go on; a failure,
// or the last step's success, ends the save.
struct CAUCSaveUserSettings::CChart : OXF::OMChartOf<CAUCSaveUserSettings, CChart> {
    static constexpr std::int16_t succeeded = evAUCTaskSucceeded::eventId;
    static constexpr std::int16_t failed = evAUCTaskFailed::eventId;

    static constexpr OXF::OMStateNode states[] = {
        {ROOT},
        {initialized,                ROOT},
        {idle,                       initialized},
        {saving,                     initialized},
        {getTotalUserSpace,          saving},
        {getFreeSpaceOnMemoryStick,  saving},
        {backupPersonalStitches,     saving},
        {backupCombinationsStitches, saving},
        {backupPersonalDesigns,      saving},
        {cleaningUp,                 saving},
    };
    // endRun sits on the exit of saving instead of on the rows that leave it, so a finished run, a
    // failed step and a removed stick all pass through it.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state                     entry                   exit
        {saving,                     &S::beginRun,           &S::endRun},
        {getTotalUserSpace,          &S::measureUserSpace,   {}},
        {getFreeSpaceOnMemoryStick,  &S::measureFreeSpace,   {}},
        {backupPersonalStitches,     &S::backupPersonal,     {}},
        {backupCombinationsStitches, &S::backupCombinations, {}},
        {backupPersonalDesigns,      &S::backupDesigns,      {}},
        {cleaningUp,                 &S::cleanUp,            {}},
    };
    // The steps have rows for success alone. A failure in any of them, and the success of
    // cleaningUp, are taken by the rows of saving. In idle the same two events reach the row of
    // initialized and are dropped; a start during a run also gets as far as initialized, where it
    // is refused.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source                    trigger                  guard  actions                target
        {idle,                       evAUCTaskStart::eventId, {},    {},                    saving},
        {getTotalUserSpace,          succeeded,               {},    {},                    getFreeSpaceOnMemoryStick},
        {getFreeSpaceOnMemoryStick,  succeeded,               {},    {},                    backupPersonalStitches},
        {backupPersonalStitches,     succeeded,               {},    {},                    backupCombinationsStitches},
        {backupCombinationsStitches, succeeded,               {},    {},                    backupPersonalDesigns},
        {backupPersonalDesigns,      succeeded,               {},    {},                    cleaningUp},
        {saving,                     succeeded,               {},    &S::reportSuccess,     idle},
        {saving,                     failed,                  {},    &S::reportFailure,     idle},
        {initialized,                evAUCTaskStart::eventId, {},    &S::refuseSecondStart, OXF::OMStay},
        {initialized,                {succeeded, failed},     {},    &S::dropReport,        OXF::OMStay},
    };
};

// The device tasks are built once and used again by each run, so a run must not start one that is
// still busy with an earlier run.
CAUCSaveUserSettings::CAUCSaveUserSettings(std::uint32_t maxEntries, OXF::OMThread* thread)
    : OMTableReactive(thread),
      m_version(new CAUCVersion),
      m_freeSpace(new CAUCDeviceGetFreeSpace(thread)),
      m_totalUserSpaceQuery(new CAUCDeviceGetTotalUserSpace(thread)),
      m_backup(new CAUCDeviceBackup(thread, maxEntries))
{
    makeChart(CChart::table());
}

// Defined here because the header only forward-declares the types held by the unique_ptr members,
// and deleting them needs the complete types.
CAUCSaveUserSettings::~CAUCSaveUserSettings() = default;

// On false the failure has already been posted, so the caller just returns. A second result would
// arrive after the run has ended.
bool CAUCSaveUserSettings::prepareBackupFolder()
{
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (files == nullptr || !files->exists(kMemoryStick)) {
        postFailed(eNoMemoryStick);
        return false;
    }
    createBackupFolder();
    return true;
}

bool CAUCSaveUserSettings::copyToBackup(const std::string& name)
{
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (files == nullptr) return false;
    // The flag picks the side: true gives the path in the backup folder, false the path of the
    // machine's own file.
    const std::string destination = makeBackupPath(name, true);
    std::string bytes;
    if (!files->exists(makeBackupPath(name, false))) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "the machine has no ", name,
                  "; it is left out of the backup");
        if (files->exists(destination)) files->removeFile(destination);
        return true;
    }
    if (!FSAI::readFileBytes(makeBackupPath(name, false), bytes, kMaxSettingFile)) return false;
    // Taken from the bytes in memory, so each attempt is measured against the same value and the
    // source is read once.
    const std::uint32_t sourceCrc = FSAI::crcOfBytes(bytes);
    // A failed write uses up an attempt just as a wrong checksum does. If attempt 1 cannot write
    // and attempt 2 reads back other bytes, attempt 3 writes the same source bytes again.
    for (int attempt = 0; attempt < kCopyAttempts; ++attempt) {
        if (!FSAI::replaceFileBytes(destination, bytes)) continue;
        std::string copied;
        if (FSAI::readFileBytes(destination, copied, kMaxSettingFile) && FSAI::crcOfBytes(copied) == sourceCrc) return true;
    }
    QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "could not copy ", name, " to the backup");
    // The folder should not keep a copy whose content was never confirmed.
    files->removeFile(destination);
    return false;
}

bool CAUCSaveUserSettings::backupSettingFiles()
{
    bool all = true;
    // The call stands left of && so that it runs for each file even after a failure. If the second
    // file fails, the third is still copied and the result stays false.
    for (const char* name : kSettingFiles) all = copyToBackup(name) && all;
    return all;
}

// The statechart's actions.

void CAUCSaveUserSettings::measureUserSpace()
{
    runTask(*m_totalUserSpaceQuery, "MyDesign");
}

void CAUCSaveUserSettings::measureFreeSpace()
{
    // Fetched before the next task starts, because that task's report overwrites the same stored
    // value.
    m_totalUserSpace = getLastReportedValue();
    runTask(*m_freeSpace, kMemoryStick);
}

void CAUCSaveUserSettings::backupPersonal()
{
    m_freeSpaceOnStick = getLastReportedValue();
    // The folder has to exist before the version file is written into it, and the version file
    // before the first device task runs.
    if (!prepareBackupFolder()) return;
    // Decision: without its version file a backup cannot be restored, so the save fails.
    if (!m_version->save()) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "the version file of the backup was not written");
        postFailed(eOperationFailed);
        return;
    }
    runTask(*m_backup, "Personal");
}

void CAUCSaveUserSettings::backupCombinations()
{
    runTask(*m_backup, "MyCombination");
}

void CAUCSaveUserSettings::backupDesigns()
{
    if (SYM::CSystemMGR::isRegistered("EBY")) {
        runTask(*m_backup, "MyDesign");
    } else {
        // No task runs without the module, so the step posts the success that the chart waits for
        // and goes on to cleaningUp.
        postSucceeded();
    }
}

void CAUCSaveUserSettings::cleanUp()
{
    if (backupSettingFiles()) {
        postSucceeded();
    } else {
        postFailed(eOperationFailed);
    }
}

// Reached by events this chart posted itself, for example a stick removal queued just as the run
// ended. Late reports of device tasks are held back earlier, in processEvent.
void CAUCSaveUserSettings::dropReport()
{
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "a save report outside a save is dropped");
}

}  // namespace AUC
