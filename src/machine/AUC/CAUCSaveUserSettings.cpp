#include "machine/AUC/CAUCSaveUserSettings.h"

#include "framework/OXF/OMStateOf.h"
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
using AUCSaveUserSettingsLeaf = OXF::OMLeafStateOf<CAUCSaveUserSettings>;

}  // namespace

class CAUCSaveUserSettings_ROOT final : public OXF::OMComponentStateOf<CAUCSaveUserSettings> {
    using OMComponentStateOf::OMComponentStateOf;
};
class CAUCSaveUserSettings_initialized final : public OXF::OMOrStateOf<CAUCSaveUserSettings> {
    using OMOrStateOf::OMOrStateOf;
};
class CAUCSaveUserSettings_saving final : public OXF::OMOrStateOf<CAUCSaveUserSettings> {
    using OMOrStateOf::OMOrStateOf;
};
class CAUCSaveUserSettings_idle final : public AUCSaveUserSettingsLeaf { using AUCSaveUserSettingsLeaf::AUCSaveUserSettingsLeaf; };
class CAUCSaveUserSettings_getTotalUserSpace final : public AUCSaveUserSettingsLeaf { using AUCSaveUserSettingsLeaf::AUCSaveUserSettingsLeaf; };
class CAUCSaveUserSettings_getFreeSpaceOnMemoryStick final : public AUCSaveUserSettingsLeaf { using AUCSaveUserSettingsLeaf::AUCSaveUserSettingsLeaf; };
class CAUCSaveUserSettings_backupPersonalStitches final : public AUCSaveUserSettingsLeaf { using AUCSaveUserSettingsLeaf::AUCSaveUserSettingsLeaf; };
class CAUCSaveUserSettings_backupCombinationsStitches final : public AUCSaveUserSettingsLeaf { using AUCSaveUserSettingsLeaf::AUCSaveUserSettingsLeaf; };
class CAUCSaveUserSettings_backupPersonalDesigns final : public AUCSaveUserSettingsLeaf { using AUCSaveUserSettingsLeaf::AUCSaveUserSettingsLeaf; };
class CAUCSaveUserSettings_cleaningUp final : public AUCSaveUserSettingsLeaf { using AUCSaveUserSettingsLeaf::AUCSaveUserSettingsLeaf; };

CAUCSaveUserSettings::CAUCSaveUserSettings(std::uint32_t maxEntries, OXF::OMThread* thread)
    : CAUCUserSettingsChart(thread),
      m_version(new CAUCVersion),
      m_freeSpace(new CAUCDeviceGetFreeSpace(thread)),
      m_totalUserSpaceQuery(new CAUCDeviceGetTotalUserSpace(thread)),
      m_backup(new CAUCDeviceBackup(thread, maxEntries))
{
    auto* root = new CAUCSaveUserSettings_ROOT(*this, ROOT);
    m_states[ROOT] = root;
    auto* init = new CAUCSaveUserSettings_initialized(*this, initialized, root);
    m_states[initialized] = init;
    m_states[idle] = new CAUCSaveUserSettings_idle(*this, idle, init, root);
    auto* run = new CAUCSaveUserSettings_saving(*this, saving, init);
    m_states[saving] = run;
    m_states[getTotalUserSpace] = new CAUCSaveUserSettings_getTotalUserSpace(*this, getTotalUserSpace, run, root);
    m_states[getFreeSpaceOnMemoryStick] =
        new CAUCSaveUserSettings_getFreeSpaceOnMemoryStick(*this, getFreeSpaceOnMemoryStick, run, root);
    m_states[backupPersonalStitches] =
        new CAUCSaveUserSettings_backupPersonalStitches(*this, backupPersonalStitches, run, root);
    m_states[backupCombinationsStitches] =
        new CAUCSaveUserSettings_backupCombinationsStitches(*this, backupCombinationsStitches, run, root);
    m_states[backupPersonalDesigns] =
        new CAUCSaveUserSettings_backupPersonalDesigns(*this, backupPersonalDesigns, run, root);
    m_states[cleaningUp] = new CAUCSaveUserSettings_cleaningUp(*this, cleaningUp, run, root);
    setRootState(root);
}

CAUCSaveUserSettings::~CAUCSaveUserSettings()
{
    for (int state = stateCount - 1; state >= 0; --state) delete m_states[state];
}

bool CAUCSaveUserSettings::isIn(State state) const
{
    return m_states[state]->isIn();
}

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
    const std::string destination = makeBackupPath(name, true);
    std::string bytes;
    if (!files->exists(makeBackupPath(name, false))) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "the machine has no ", name,
                  "; it is left out of the backup");
        if (files->exists(destination)) files->removeFile(destination);
        return true;
    }
    if (!FSAI::readFileBytes(makeBackupPath(name, false), bytes, kMaxSettingFile)) return false;
    const std::uint32_t sourceCrc = FSAI::crcOfBytes(bytes);
    for (int attempt = 0; attempt < kCopyAttempts; ++attempt) {
        if (!FSAI::replaceFileBytes(destination, bytes)) continue;
        std::string copied;
        if (FSAI::readFileBytes(destination, copied, kMaxSettingFile) && FSAI::crcOfBytes(copied) == sourceCrc) return true;
    }
    QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "could not copy ", name, " to the backup");
    files->removeFile(destination);
    return false;
}

bool CAUCSaveUserSettings::backupSettingFiles()
{
    bool all = true;
    for (const char* name : kSettingFiles) all = copyToBackup(name) && all;
    return all;
}

// The statechart.

void CAUCSaveUserSettings::entryAction(int state)
{
    switch (state) {
    case saving: beginRun(); break;
    case getTotalUserSpace: runTask(*m_totalUserSpaceQuery, "MyDesign"); break;
    case getFreeSpaceOnMemoryStick:
        m_totalUserSpace = getLastReportedValue();
        runTask(*m_freeSpace, kMemoryStick);
        break;
    case backupPersonalStitches:
        m_freeSpaceOnStick = getLastReportedValue();
        if (!prepareBackupFolder()) break;
        // Decision: without its version file a backup cannot be restored, so the save fails.
        if (!m_version->save()) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "the version file of the backup was not written");
            postFailed(eOperationFailed);
            break;
        }
        runTask(*m_backup, "Personal");
        break;
    case backupCombinationsStitches: runTask(*m_backup, "MyCombination"); break;
    case backupPersonalDesigns:
        if (SYM::CSystemMGR::isRegistered("EBY")) {
            runTask(*m_backup, "MyDesign");
        } else {
            postSucceeded();
        }
        break;
    case cleaningUp:
        if (backupSettingFiles()) {
            postSucceeded();
        } else {
            postFailed(eOperationFailed);
        }
        break;
    default: break;
    }
}

void CAUCSaveUserSettings::exitAction(int state)
{
    if (state == saving) endRun();
}

int CAUCSaveUserSettings::defaultTransition(int state)
{
    switch (state) {
    case ROOT: return m_states[initialized]->enterDefault();
    case initialized: return m_states[idle]->enterDefault();
    case saving: return m_states[getTotalUserSpace]->enterDefault();
    default: return 0;
    }
}

int CAUCSaveUserSettings::go(State from, State to)
{
    m_states[from]->exitState();
    m_states[to]->enterDefault();
    return OXF::IOxfReactive::eventConsumed;
}

int CAUCSaveUserSettings::finish(bool succeeded, std::int32_t reason)
{
    m_states[saving]->exitState();
    reportToOwner(succeeded, reason);
    m_states[idle]->enterDefault();
    return OXF::IOxfReactive::eventConsumed;
}

int CAUCSaveUserSettings::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const bool succeeded = event->isTypeOf(evAUCTaskSucceeded::eventId);
    switch (state) {
    case idle:
        if (event->isTypeOf(evAUCTaskStart::eventId)) return go(idle, saving);
        return 0;
    case getTotalUserSpace: return succeeded ? go(getTotalUserSpace, getFreeSpaceOnMemoryStick) : 0;
    case getFreeSpaceOnMemoryStick: return succeeded ? go(getFreeSpaceOnMemoryStick, backupPersonalStitches) : 0;
    case backupPersonalStitches: return succeeded ? go(backupPersonalStitches, backupCombinationsStitches) : 0;
    case backupCombinationsStitches: return succeeded ? go(backupCombinationsStitches, backupPersonalDesigns) : 0;
    case backupPersonalDesigns: return succeeded ? go(backupPersonalDesigns, cleaningUp) : 0;
    case saving:
        if (succeeded) return finish(true, 0);
        if (event->isTypeOf(evAUCTaskFailed::eventId)) {
            return finish(false, static_cast<const evAUCTaskFailed*>(event)->reason);
        }
        return 0;
    case initialized:
        // A second start while saving breaks the owner's contract.
        QEL_ASSERT(!event->isTypeOf(evAUCTaskStart::eventId));
        if (succeeded || event->isTypeOf(evAUCTaskFailed::eventId)) {
            QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "a save report outside a save is dropped");
            return OXF::IOxfReactive::eventConsumed;
        }
        return 0;
    default: return 0;
    }
}

}  // namespace AUC
