#include "machine/AUC/CAUCRestoreUserSettings.h"

#include <vector>

#include "framework/OXF/OMStateOf.h"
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
using AUCRestoreUserSettingsLeaf = OXF::OMLeafStateOf<CAUCRestoreUserSettings>;

bool hasEmbroidery()
{
    return SYM::CSystemMGR::isRegistered("EBY");
}

// The devices a restore writes, in their order.
std::vector<const char*> restoredDevices()
{
    std::vector<const char*> devices{"Personal", "MyCombination"};
    if (hasEmbroidery()) devices.push_back("MyDesign");
    return devices;
}

// The running parameters take the settings put back: the EEPROM's values from the restored
// backup file first, then every public parameter set loads its stored state again (else they
// keep the values from before and store them over the restored file with the next save).
void takeRestoredSettings()
{
    if (PARI::IParameterArchive* archive = PARI::IParameterArchive::find()) archive->takeBackup();
    PARI::CMsgPARLoadParameterSettings::CMsgPARLoadParameterSettingsSender().send();
}

}  // namespace

class CAUCRestoreUserSettings_ROOT final : public OXF::OMComponentStateOf<CAUCRestoreUserSettings> {
    using OMComponentStateOf::OMComponentStateOf;
};
class CAUCRestoreUserSettings_initialized final : public OXF::OMOrStateOf<CAUCRestoreUserSettings> {
    using OMOrStateOf::OMOrStateOf;
};
class CAUCRestoreUserSettings_restoring final : public OXF::OMOrStateOf<CAUCRestoreUserSettings> {
    using OMOrStateOf::OMOrStateOf;
};
class CAUCRestoreUserSettings_idle final : public AUCRestoreUserSettingsLeaf { using AUCRestoreUserSettingsLeaf::AUCRestoreUserSettingsLeaf; };
class CAUCRestoreUserSettings_checkUSBStick final : public AUCRestoreUserSettingsLeaf { using AUCRestoreUserSettingsLeaf::AUCRestoreUserSettingsLeaf; };
class CAUCRestoreUserSettings_retryCheck final : public AUCRestoreUserSettingsLeaf { using AUCRestoreUserSettingsLeaf::AUCRestoreUserSettingsLeaf; };
class CAUCRestoreUserSettings_checkForFilesOnMemoryStick final : public AUCRestoreUserSettingsLeaf { using AUCRestoreUserSettingsLeaf::AUCRestoreUserSettingsLeaf; };
class CAUCRestoreUserSettings_verifyBackup final : public AUCRestoreUserSettingsLeaf { using AUCRestoreUserSettingsLeaf::AUCRestoreUserSettingsLeaf; };
class CAUCRestoreUserSettings_erasePersonalStitches final : public AUCRestoreUserSettingsLeaf { using AUCRestoreUserSettingsLeaf::AUCRestoreUserSettingsLeaf; };
class CAUCRestoreUserSettings_erasePersonalDesigns final : public AUCRestoreUserSettingsLeaf { using AUCRestoreUserSettingsLeaf::AUCRestoreUserSettingsLeaf; };
class CAUCRestoreUserSettings_getFreeUserSpace final : public AUCRestoreUserSettingsLeaf { using AUCRestoreUserSettingsLeaf::AUCRestoreUserSettingsLeaf; };
class CAUCRestoreUserSettings_restorePersonalStitches final : public AUCRestoreUserSettingsLeaf { using AUCRestoreUserSettingsLeaf::AUCRestoreUserSettingsLeaf; };
class CAUCRestoreUserSettings_restoreCombinationStitches final : public AUCRestoreUserSettingsLeaf { using AUCRestoreUserSettingsLeaf::AUCRestoreUserSettingsLeaf; };
class CAUCRestoreUserSettings_restorePersonalDesigns final : public AUCRestoreUserSettingsLeaf { using AUCRestoreUserSettingsLeaf::AUCRestoreUserSettingsLeaf; };
class CAUCRestoreUserSettings_cleaningUp final : public AUCRestoreUserSettingsLeaf { using AUCRestoreUserSettingsLeaf::AUCRestoreUserSettingsLeaf; };

CAUCRestoreUserSettings::CAUCRestoreUserSettings(std::uint32_t maxEntries, OXF::OMThread* thread)
    : CAUCUserSettingsChart(thread),
      m_checkForFiles(new CAUCDeviceCheckForFiles(thread)),
      m_erase(new CAUCDeviceErase(thread)),
      m_freeUserSpace(new CAUCDeviceGetFreeUserSpace(thread)),
      m_restore(new CAUCDeviceRestore(thread, maxEntries)),
      m_version(new CAUCVersion)
{
    auto* root = new CAUCRestoreUserSettings_ROOT(*this, ROOT);
    m_states[ROOT] = root;
    auto* init = new CAUCRestoreUserSettings_initialized(*this, initialized, root);
    m_states[initialized] = init;
    m_states[idle] = new CAUCRestoreUserSettings_idle(*this, idle, init, root);
    auto* run = new CAUCRestoreUserSettings_restoring(*this, restoring, init);
    m_states[restoring] = run;
    m_states[checkUSBStick] = new CAUCRestoreUserSettings_checkUSBStick(*this, checkUSBStick, run, root);
    m_states[retryCheck] = new CAUCRestoreUserSettings_retryCheck(*this, retryCheck, run, root);
    m_states[checkForFilesOnMemoryStick] =
        new CAUCRestoreUserSettings_checkForFilesOnMemoryStick(*this, checkForFilesOnMemoryStick, run, root);
    m_states[verifyBackup] = new CAUCRestoreUserSettings_verifyBackup(*this, verifyBackup, run, root);
    m_states[erasePersonalStitches] =
        new CAUCRestoreUserSettings_erasePersonalStitches(*this, erasePersonalStitches, run, root);
    m_states[erasePersonalDesigns] =
        new CAUCRestoreUserSettings_erasePersonalDesigns(*this, erasePersonalDesigns, run, root);
    m_states[getFreeUserSpace] = new CAUCRestoreUserSettings_getFreeUserSpace(*this, getFreeUserSpace, run, root);
    m_states[restorePersonalStitches] =
        new CAUCRestoreUserSettings_restorePersonalStitches(*this, restorePersonalStitches, run, root);
    m_states[restoreCombinationStitches] =
        new CAUCRestoreUserSettings_restoreCombinationStitches(*this, restoreCombinationStitches, run, root);
    m_states[restorePersonalDesigns] =
        new CAUCRestoreUserSettings_restorePersonalDesigns(*this, restorePersonalDesigns, run, root);
    m_states[cleaningUp] = new CAUCRestoreUserSettings_cleaningUp(*this, cleaningUp, run, root);
    setRootState(root);
}

CAUCRestoreUserSettings::~CAUCRestoreUserSettings()
{
    cancelTimeout(m_retryTimeout);
    for (int state = stateCount - 1; state >= 0; --state) delete m_states[state];
}

bool CAUCRestoreUserSettings::isIn(State state) const
{
    return m_states[state]->isIn();
}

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
    runTask(*m_restore, devices[m_verified++]);
    return true;
}

void CAUCRestoreUserSettings::cleanUp()
{
    bool settings = false;
    for (const char* name : kSettingFiles) {
        const bool copied = copyBackupFile(name);
        if (name == kSettingFiles[0]) settings = copied;
    }
    if (settings) {
        m_restore->requestObjectIdPatch();
        takeRestoredSettings();
        postSucceeded();
    } else {
        postFailed(eOperationFailed);
    }
    setBackupAtRoot(false);
}

// The statechart.

void CAUCRestoreUserSettings::entryAction(int state)
{
    switch (state) {
    case restoring:
        beginRun();
        m_retries = 0;
        break;
    case checkUSBStick: checkStick(); break;
    case retryCheck:
        ++m_retries;
        m_retryTimeout = scheduleTimeout(kRetryMs, nullptr);
        break;
    case checkForFilesOnMemoryStick: checkForFiles(); break;
    case verifyBackup:
        m_verified = 0;
        if (!m_version->load()) {
            postFailed(eInvalidFiles);
        } else {
            verifyNext();
        }
        break;
    case erasePersonalStitches:
        m_restore->setVerifyOnly(false);
        runTask(*m_erase, "Personal");
        break;
    case erasePersonalDesigns:
        if (hasEmbroidery()) {
            runTask(*m_erase, "MyDesign");
        } else {
            postSucceeded();
        }
        break;
    case getFreeUserSpace:
        if (hasEmbroidery()) {
            runTask(*m_freeUserSpace, "MyDesign");
        } else {
            postSucceeded();
        }
        break;
    case restorePersonalStitches: runTask(*m_restore, "Personal"); break;
    case restoreCombinationStitches: runTask(*m_restore, "MyCombination"); break;
    case restorePersonalDesigns:
        if (hasEmbroidery()) {
            runTask(*m_restore, "MyDesign");
        } else {
            postSucceeded();
        }
        break;
    case cleaningUp: cleanUp(); break;
    default: break;
    }
}

void CAUCRestoreUserSettings::exitAction(int state)
{
    if (state == retryCheck) cancelTimeout(m_retryTimeout);
    if (state == restoring) {
        endRun();
        m_restore->setVerifyOnly(false);
        setBackupAtRoot(false);
    }
}

int CAUCRestoreUserSettings::defaultTransition(int state)
{
    switch (state) {
    case ROOT: return m_states[initialized]->enterDefault();
    case initialized: return m_states[idle]->enterDefault();
    case restoring: return m_states[checkUSBStick]->enterDefault();
    default: return 0;
    }
}

int CAUCRestoreUserSettings::go(State from, State to)
{
    m_states[from]->exitState();
    m_states[to]->enterDefault();
    return OXF::IOxfReactive::eventConsumed;
}

int CAUCRestoreUserSettings::finish(bool succeeded, std::int32_t reason)
{
    m_states[restoring]->exitState();
    reportToOwner(succeeded, reason);
    m_states[idle]->enterDefault();
    return OXF::IOxfReactive::eventConsumed;
}

int CAUCRestoreUserSettings::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const bool succeeded = event->isTypeOf(evAUCTaskSucceeded::eventId);
    const bool failed = event->isTypeOf(evAUCTaskFailed::eventId);
    switch (state) {
    case idle:
        if (event->isTypeOf(evAUCTaskStart::eventId)) return go(idle, restoring);
        return 0;
    case checkUSBStick:
        if (succeeded) return go(checkUSBStick, checkForFilesOnMemoryStick);
        if (failed && m_retries < kMaxRetries) return go(checkUSBStick, retryCheck);
        return 0;
    case retryCheck:
        if (event->isTypeOf(OXF::OMTimeoutEventId) && event == m_retryTimeout) return go(retryCheck, checkUSBStick);
        return 0;
    case checkForFilesOnMemoryStick: return succeeded ? go(checkForFilesOnMemoryStick, verifyBackup) : 0;
    case verifyBackup:
        if (!succeeded) return 0;
        if (verifyNext()) return OXF::IOxfReactive::eventConsumed;
        return go(verifyBackup, erasePersonalStitches);
    case erasePersonalStitches: return succeeded ? go(erasePersonalStitches, erasePersonalDesigns) : 0;
    case erasePersonalDesigns: return succeeded ? go(erasePersonalDesigns, getFreeUserSpace) : 0;
    case getFreeUserSpace: return succeeded ? go(getFreeUserSpace, restorePersonalStitches) : 0;
    case restorePersonalStitches: return succeeded ? go(restorePersonalStitches, restoreCombinationStitches) : 0;
    case restoreCombinationStitches: return succeeded ? go(restoreCombinationStitches, restorePersonalDesigns) : 0;
    case restorePersonalDesigns: return succeeded ? go(restorePersonalDesigns, cleaningUp) : 0;
    case restoring:
        if (succeeded) return finish(true, 0);
        if (failed) return finish(false, static_cast<const evAUCTaskFailed*>(event)->reason);
        return 0;
    case initialized:
        // A second start while restoring breaks the owner's contract.
        QEL_ASSERT(!event->isTypeOf(evAUCTaskStart::eventId));
        if (succeeded || failed) {
            // A report that arrives after the run ended (the stick was removed) is dropped.
            QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "a restore report outside a restore is dropped");
            return OXF::IOxfReactive::eventConsumed;
        }
        return 0;
    default: return 0;
    }
}

bool CAUCRestoreUserSettings::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_retryTimeout) return OMReactive::onTimeoutDestroyed(timeout);
    m_retryTimeout = nullptr;
    return true;
}

}  // namespace AUC
