/*
 * Drives the restore of the user's data as a state table: a step's entry action starts a device
 * task or posts the result itself, and the success or failure event that follows picks the next
 * row. One restore task serves both the check of the catalogues and the writing, switched by
 * setVerifyOnly(). The choice between backup folder and stick root made in checkForFiles() applies
 * to the later steps until it is reset at the end. Erasing starts only after the version file and
 * the catalogues of restoredDevices() have passed the check.
 */
#include "machine/AUC/CAUCRestoreUserSettings.h"

#include <vector>

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "machine/AUC/AUCEvents.h"
#include "machine/AUC/BackupFolder.h"
#include "machine/AUC/CAUCDeviceChecks.h"
#include "machine/AUC/CAUCDeviceRestore.h"
#include "machine/AUC/CAUCVersion.h"
#include "machine/AUC/SettingFiles.h"
#include "machine/AUC/TraceChannel.h"
#include "parameters/PARI/IParameterArchive.h"
#include "parameters/PARI/ParameterRequestMessages.h"
#include "persistence/FSAI/FileBytes.h"
#include "persistence/FSAI/IAbstractFactory.h"
#include "system/SYM/CSystemMGR.h"

namespace AUC {

namespace {

using TCSI::Category::Default;

bool hasEmbroidery()
{
    return SYM::CSystemMGR::isRegistered("EBY");
}

// The devices a restore writes, in their order.
std::vector<const char*> restoredDevices()
{
    std::vector<const char*> devices{"Personal", "MyCombination"};
    // The list has two or three names, and m_verified is an index into it. verifyNext() and
    // isVerifyPending() both build it anew, so they have to get the same answer about the module
    // during a run.
    if (hasEmbroidery()) devices.push_back("MyDesign");
    return devices;
}

// The running parameters take the settings put back: the EEPROM's values from the restored
// backup file first, then every public parameter set loads its stored state again (else they
// keep the values from before and store them over the restored file with the next save).
void takeRestoredSettings()
{
    // Without a parameter archive this part is skipped, and the load message is still sent.
    if (PARI::IParameterArchive* archive = PARI::IParameterArchive::find()) archive->takeBackup();
    PARI::CMsgPARLoadParameterSettings::CMsgPARLoadParameterSettingsSender().send();
}

}  // namespace

// The statechart as its rows: each step's device task reports success to go on; a failure,
// or the last step's success, ends the restore. A stick not there yet is checked again.
struct CAUCRestoreUserSettings::CChart : OXF::OMChartOf<CAUCRestoreUserSettings, CChart> {
    static constexpr std::int16_t succeeded = evAUCTaskSucceeded::eventId;
    static constexpr std::int16_t failed = evAUCTaskFailed::eventId;

    // Each row names a state and its parent. The steps are children of restoring, so an event that
    // a step has no matching row for is handled by the rows of restoring.
    static constexpr OXF::OMStateNode states[] = {
        {ROOT},
        {initialized,                ROOT},
        {idle,                       initialized},
        {restoring,                  initialized},
        {checkUSBStick,              restoring},
        {retryCheck,                 restoring},
        {checkForFilesOnMemoryStick, restoring},
        {verifyBackup,               restoring},
        {erasePersonalStitches,      restoring},
        {erasePersonalDesigns,       restoring},
        {getFreeUserSpace,           restoring},
        {restorePersonalStitches,    restoring},
        {restoreCombinationStitches, restoring},
        {restorePersonalDesigns,     restoring},
        {cleaningUp,                 restoring},
    };
    // The pair on restoring brackets the whole run: moving between steps does not leave it, so
    // beginRestore() runs once per run and endRestore() runs on success and failure alike.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state                     entry                     exit
        {restoring,                  &S::beginRestore,         &S::endRestore},
        {checkUSBStick,              &S::checkStick,           {}},
        {retryCheck,                 &S::scheduleRetry,        &S::cancelRetry},
        {checkForFilesOnMemoryStick, &S::checkForFiles,        {}},
        {verifyBackup,               &S::beginVerify,          {}},
        {erasePersonalStitches,      &S::erasePersonal,        {}},
        {erasePersonalDesigns,       &S::eraseDesigns,         {}},
        {getFreeUserSpace,           &S::measureFreeUserSpace, {}},
        {restorePersonalStitches,    &S::restorePersonal,      {}},
        {restoreCombinationStitches, &S::restoreCombinations,  {}},
        {restorePersonalDesigns,     &S::restoreDesigns,       {}},
        {cleaningUp,                 &S::cleanUp,              {}},
    };
    // For rows with the same source and trigger the guarded one must come first, as with
    // verifyBackup, where the second row is taken once no device is pending. A failure in most
    // steps has no row of its own and ends the run through restoring, as does the success of
    // cleaningUp. The stay in verifyBackup must not run beginVerify() again, since that would set
    // m_verified back to 0 and the check would never finish.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source                    trigger                  guard                actions                target
        {idle,                       evAUCTaskStart::eventId, {},                  {},                    restoring},
        {checkUSBStick,              succeeded,               {},                  {},                    checkForFilesOnMemoryStick},
        {checkUSBStick,              failed,                  &S::mayRetry,        {},                    retryCheck},
        {retryCheck,                 &S::m_retryTimeout,      {},                  {},                    checkUSBStick},
        {checkForFilesOnMemoryStick, succeeded,               {},                  {},                    verifyBackup},
        {verifyBackup,               succeeded,               &S::isVerifyPending, &S::verifyNextDevice,  OXF::OMStay},
        {verifyBackup,               succeeded,               {},                  {},                    erasePersonalStitches},
        {erasePersonalStitches,      succeeded,               {},                  {},                    erasePersonalDesigns},
        {erasePersonalDesigns,       succeeded,               {},                  {},                    getFreeUserSpace},
        {getFreeUserSpace,           succeeded,               {},                  {},                    restorePersonalStitches},
        {restorePersonalStitches,    succeeded,               {},                  {},                    restoreCombinationStitches},
        {restoreCombinationStitches, succeeded,               {},                  {},                    restorePersonalDesigns},
        {restorePersonalDesigns,     succeeded,               {},                  {},                    cleaningUp},
        {restoring,                  succeeded,               {},                  &S::reportSuccess,     idle},
        {restoring,                  failed,                  {},                  &S::reportFailure,     idle},
        {initialized,                evAUCTaskStart::eventId, {},                  &S::refuseSecondStart, OXF::OMStay},
        {initialized,                {succeeded, failed},     {},                  &S::dropReport,        OXF::OMStay},
    };
};

// The device tasks share the thread of the chart. The chart is set up last, when the members its
// actions use exist.
CAUCRestoreUserSettings::CAUCRestoreUserSettings(std::uint32_t maxEntries, OXF::OMThread* thread)
    : OMTableReactive(thread),
      m_checkForFiles(new CAUCDeviceCheckForFiles(thread)),
      m_erase(new CAUCDeviceErase(thread)),
      m_freeUserSpace(new CAUCDeviceGetFreeUserSpace(thread)),
      m_restore(new CAUCDeviceRestore(thread, maxEntries)),
      m_version(new CAUCVersion)
{
    makeChart(CChart::table());
}

// Defined here because the header only forward-declares the task classes, and unique_ptr needs the
// complete types to delete them. A pending retry is cancelled so that it cannot fire for a
// destroyed object.
CAUCRestoreUserSettings::~CAUCRestoreUserSettings()
{
    cancelTimeout(m_retryTimeout);
}

// The second argument of makeBackupPath() picks the side: true is the backup, false the machine's
// data root. The file is read completely into memory before the target is touched, so an
// unreadable or too large source changes nothing.
bool CAUCRestoreUserSettings::copyBackupFile(const std::string& name)
{
    std::string bytes;
    if (!FSAI::readFileBytes(makeBackupPath(name, true), bytes, kMaxSettingFile)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "the backup holds no readable ", name,
                  "; the machine's file stays as it is");
        return false;
    }
    if (FSAI::replaceFileBytes(makeBackupPath(name, false), bytes)) return true;
    QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "could not copy ", name, " back from the backup");
    return false;
}

// Answers at once without a device task. A missing file factory counts as a missing stick; the
// failure leads to retryCheck while mayRetry() holds, and otherwise ends the restore with
// eNoMemoryStick.
void CAUCRestoreUserSettings::checkStick()
{
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (files != nullptr && files->exists(kMemoryStick)) {
        postSucceeded();
    } else {
        postFailed(eNoMemoryStick);
    }
}

void CAUCRestoreUserSettings::checkForFiles()
{
    m_checkForFiles->addFile(kSettingFiles[0]);
    m_checkForFiles->addFile(CAUCVersion::kFileName);
    // The flag must be cleared before the path is built, so that the test below looks in the
    // backup folder. The version file alone decides: a folder that has it but lacks the settings
    // file is still the place checked, and the root is not tried.
    setBackupAtRoot(false);
    FSAI::IAbstractFactory* files = FSAI::IAbstractFactory::getInstance();
    if (files != nullptr && files->exists(makeBackupPath(CAUCVersion::kFileName, true))) {
        runTask(*m_checkForFiles, kBackupDevice);
    } else {
        setBackupAtRoot(true);
        runTask(*m_checkForFiles, kMemoryStick);
    }
}

bool CAUCRestoreUserSettings::verifyNext()
{
    const std::vector<const char*> devices = restoredDevices();
    if (m_verified >= devices.size()) return false;
    m_restore->setVerifyOnly(true);
    // The index moves on when a check starts, not when it ends. With three devices, beginVerify()
    // starts number 0 and leaves 1; the next two successes start numbers 1 and 2 and leave 3, and
    // the third success finds 3 < 3 false and goes on to the erase.
    runTask(*m_restore, devices[m_verified++]);
    return true;
}

void CAUCRestoreUserSettings::cleanUp()
{
    bool settings = false;
    for (const char* name : kSettingFiles) {
        const bool copied = copyBackupFile(name);
        // Compares pointers, not text, which works because name comes from the same array. Only
        // this first file decides the result; another one that fails to copy is just traced.
        if (name == kSettingFiles[0]) settings = copied;
    }
    if (settings) {
        // The running parameters are reloaded only after the settings file is in place. When it is
        // not, the run reports a failure, but the devices restored in the earlier steps keep their
        // new content.
        m_restore->requestObjectIdPatch();
        takeRestoredSettings();
        postSucceeded();
    } else {
        postFailed(eOperationFailed);
    }
    // Must follow the copying, because copyBackupFile() finds its source through this flag.
    setBackupAtRoot(false);
}

// The statechart's actions and guards.

void CAUCRestoreUserSettings::beginRestore()
{
    beginRun();
    // Reset here and not in checkStick(), which runs again after each wait and would otherwise
    // allow endless retries.
    m_retries = 0;
}

// Also serves runs that stop early: after a failed check the restore task is still in verify-only
// mode and the root flag may still be set, and neither may carry over into the next run.
void CAUCRestoreUserSettings::endRestore()
{
    endRun();
    m_restore->setVerifyOnly(false);
    setBackupAtRoot(false);
}

void CAUCRestoreUserSettings::scheduleRetry()
{
    // Counts before waiting, so the first wait makes it 1 and the twentieth 20. The 21st failed
    // check then finds 20 < 20 false and ends the run after about 20 seconds of waiting.
    ++m_retries;
    m_retryTimeout = scheduleTimeout(kRetryMs, nullptr);
}

void CAUCRestoreUserSettings::cancelRetry()
{
    cancelTimeout(m_retryTimeout);
}

void CAUCRestoreUserSettings::beginVerify()
{
    m_verified = 0;
    // An unreadable version file ends the run here, before any catalogue is checked and while the
    // user's data is still untouched.
    if (!m_version->load()) {
        postFailed(eInvalidFiles);
    } else {
        verifyNext();
    }
}

bool CAUCRestoreUserSettings::isVerifyPending() const
{
    return m_verified < restoredDevices().size();
}

void CAUCRestoreUserSettings::erasePersonal()
{
    // The checks left the shared restore task in verify-only mode; it has to write again before
    // restorePersonal() uses it.
    m_restore->setVerifyOnly(false);
    runTask(*m_erase, "Personal");
}

void CAUCRestoreUserSettings::eraseDesigns()
{
    if (hasEmbroidery()) {
        runTask(*m_erase, "MyDesign");
    } else {
        // Without the embroidery module no task runs that could report, so the step posts its own
        // success; otherwise the chart would wait in this state. The other two design steps do the
        // same.
        postSucceeded();
    }
}

// Placed between erase and restore, so that the measurement sees the device after the old designs
// are gone.
void CAUCRestoreUserSettings::measureFreeUserSpace()
{
    if (hasEmbroidery()) {
        runTask(*m_freeUserSpace, "MyDesign");
    } else {
        postSucceeded();
    }
}

void CAUCRestoreUserSettings::restorePersonal()
{
    runTask(*m_restore, "Personal");
}

// No step of this chart empties "MyCombination" beforehand, unlike the other two devices.
void CAUCRestoreUserSettings::restoreCombinations()
{
    runTask(*m_restore, "MyCombination");
}

void CAUCRestoreUserSettings::restoreDesigns()
{
    if (hasEmbroidery()) {
        runTask(*m_restore, "MyDesign");
    } else {
        postSucceeded();
    }
}

void CAUCRestoreUserSettings::dropReport()
{
    // A report that arrives after the run ended (the stick was removed) is dropped.
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "a restore report outside a restore is dropped");
}

// Clears the stored pointer once the timeout object is gone, so that cancelRetry() and the
// destructor do not pass on a dangling one. Timeouts other than the retry are left to the base
// class.
bool CAUCRestoreUserSettings::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_retryTimeout) return OMReactive::onTimeoutDestroyed(timeout);
    m_retryTimeout = nullptr;
    return true;
}

}  // namespace AUC
