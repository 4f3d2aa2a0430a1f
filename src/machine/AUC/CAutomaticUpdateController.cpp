#include "machine/AUC/CAutomaticUpdateController.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "framework/OXF/OMStateOf.h"
#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/ITraceController.h"
#include "interfaces/MACI/IMachineControllerMGR.h"
#include "machine/AUC/AUCEvents.h"
#include "machine/AUC/CAUCRestoreUserSettings.h"
#include "machine/AUC/CAUCSaveUserSettings.h"
#include "machine/AUC/CUserSettingsTasks.h"
#include "machine/AUC/TraceChannel.h"
#include "messaging/MSBI/CMsgUIMessageBox.h"
#include "messaging/MSBI/IMsgBus.h"
#include "messaging/MSBI/IMsgBusMGR.h"
#include "messaging/MSBI/ServiceTestMessages.h"
#include "persistence/FSAI/CStoresInFlight.h"
#include "persistence/PLAI/IPersistenceMGR.h"
#include "persistence/SDDI/IEepromDevice.h"
#include "serialisation/SERI/Serialize.h"

namespace AUC {

namespace {

using TCSI::Category::Default;
using AutomaticUpdateControllerLeaf = OXF::OMLeafStateOf<CAutomaticUpdateController>;

constexpr const char* kStatusNames[] = {"eUS_UpToDate",
                                        "eUS_UpdateSoftwareRequested",
                                        "eUS_UpdateSoftwareSucceeded",
                                        "eUS_UpdateSoftwareFailed",
                                        "eUS_RestoreUserdataRequested",
                                        "eUS_RestoreUserdataSucceeded",
                                        "eUS_RestoreUserdateFailed"};

CAutomaticUpdateController::CRestart s_restart = nullptr;

// How long the end waits for a file that is being put in place.
constexpr std::chrono::milliseconds kStoresEndLimit{3000};

// Ends the process now, without exit handlers: what is to be kept is written before, and a
// store still in flight on another thread is finished or abandoned whole.
void endProcess(int exitCode)
{
    if (!FSAI::CStoresInFlight::endAll(kStoresEndLimit)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "a file was still being stored at the end of the program");
    }
    if (TCSI::ITraceController* trace = TCSI::getTraceController()) trace->drain();
    std::fflush(nullptr);
    ::_exit(exitCode);
}

}  // namespace

class CAutomaticUpdateController_ROOT final : public OXF::OMComponentStateOf<CAutomaticUpdateController> {
    using OMComponentStateOf::OMComponentStateOf;
};
class CAutomaticUpdateController_initialized final : public OXF::OMOrStateOf<CAutomaticUpdateController> {
    using OMOrStateOf::OMOrStateOf;
};
class CAutomaticUpdateController_modeActivated final : public OXF::OMOrStateOf<CAutomaticUpdateController> {
    using OMOrStateOf::OMOrStateOf;
};
class CAutomaticUpdateController_idle final : public AutomaticUpdateControllerLeaf { using AutomaticUpdateControllerLeaf::AutomaticUpdateControllerLeaf; };
class CAutomaticUpdateController_modeActivated_idle final : public AutomaticUpdateControllerLeaf { using AutomaticUpdateControllerLeaf::AutomaticUpdateControllerLeaf; };
class CAutomaticUpdateController_running final : public AutomaticUpdateControllerLeaf { using AutomaticUpdateControllerLeaf::AutomaticUpdateControllerLeaf; };
class CAutomaticUpdateController_savingConfiguration final : public AutomaticUpdateControllerLeaf { using AutomaticUpdateControllerLeaf::AutomaticUpdateControllerLeaf; };
class CAutomaticUpdateController_reboot final : public AutomaticUpdateControllerLeaf { using AutomaticUpdateControllerLeaf::AutomaticUpdateControllerLeaf; };
class CAutomaticUpdateController_stillAlive final : public AutomaticUpdateControllerLeaf { using AutomaticUpdateControllerLeaf::AutomaticUpdateControllerLeaf; };

void CAutomaticUpdateController::CConfiguration::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "NumberOfFailedRestores", numberOfFailedRestores);
    SERI::stream(context, "MaxRestoreItems", maxRestoreItems);
}

CAutomaticUpdateController::CAutomaticUpdateController(OXF::OMThread* thread) : CMsgBusClient(thread)
{
    QEL_ASSERT(thread != nullptr);
    auto* root = new CAutomaticUpdateController_ROOT(*this, ROOT);
    m_states[ROOT] = root;
    auto* init = new CAutomaticUpdateController_initialized(*this, initialized, root);
    m_states[initialized] = init;
    m_states[idle] = new CAutomaticUpdateController_idle(*this, idle, init, root);
    auto* mode = new CAutomaticUpdateController_modeActivated(*this, modeActivated, init);
    m_states[modeActivated] = mode;
    m_states[modeActivated_idle] = new CAutomaticUpdateController_modeActivated_idle(*this, modeActivated_idle, mode, root);
    m_states[running] = new CAutomaticUpdateController_running(*this, running, mode, root);
    m_states[savingConfiguration] =
        new CAutomaticUpdateController_savingConfiguration(*this, savingConfiguration, mode, root);
    m_states[reboot] = new CAutomaticUpdateController_reboot(*this, reboot, mode, root);
    m_states[stillAlive] = new CAutomaticUpdateController_stillAlive(*this, stillAlive, mode, root);
    setRootState(root);
}

CAutomaticUpdateController::~CAutomaticUpdateController()
{
    unsubscribeOnDestruction();
    cancelTimeout(m_timeout);
    m_task.reset();
    m_save.reset();
    m_restore.reset();
    for (int state = stateCount - 1; state >= 0; --state) delete m_states[state];
}

void CAutomaticUpdateController::setRestartHook(CRestart restart)
{
    s_restart = restart;
}

// The steps.

bool CAutomaticUpdateController::resolveRelations()
{
    return MSBI::IMsgBusMGR::getInstance() != nullptr;
}

bool CAutomaticUpdateController::readConfiguration()
{
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    return persistence != nullptr && persistence->loadObject(m_configuration);
}

void CAutomaticUpdateController::initialize(const SYMI::CConfirmationTokenPtr& token)
{
    m_messages = std::make_unique<CUpdateMessages>();
    m_restore = std::make_unique<CAUCRestoreUserSettings>(m_configuration.maxRestoreItems, OMReactive::getThread());
    m_save = std::make_unique<CAUCSaveUserSettings>(m_configuration.maxRestoreItems, OMReactive::getThread());
    MSBI::CMsgHandler::subscribe(1);
    if (!startBehavior()) token->fail();
}

void CAutomaticUpdateController::enterRunMode(std::int32_t, std::int32_t subMode, const SYMI::CConfirmationTokenPtr& token)
{
    std::unique_ptr<ITask> task = makeUserSettingsTask(subMode, *this);
    if (!task) return;
    QEL_TRACE(traceChannel(), TCSI::Level::Info, Default, "the update task of the sub-mode ", subMode, " is ready");
    m_task = std::move(task);
    sendOrFail(new evAUCEnterMode(token));
}

void CAutomaticUpdateController::prepareModeChange(const SYMI::CConfirmationTokenPtr& token)
{
    sendOrFail(new evAUCPrepareModeChange(token));
}

void CAutomaticUpdateController::start()
{
    sendOrFail(new evAUCStartMode);
}

void CAutomaticUpdateController::getPreferredMode(AUCI::IAUCPreferredModeCB* callback)
{
    sendOrFail(new evAUCGetPreferredMode(callback));
}

// Reports and answers.

void CAutomaticUpdateController::taskFailed(std::int32_t reason)
{
    sendOrFail(new evAUCTaskFailed(reason));
}

void CAutomaticUpdateController::taskSucceededWithValue(float)
{
    QEL_ASSERT(false);
}

void CAutomaticUpdateController::taskSucceeded()
{
    sendOrFail(new evAUCTaskSucceeded);
}

void CAutomaticUpdateController::onResult(bool)
{
    QEL_ASSERT(false);
}

void CAutomaticUpdateController::onStatus(std::int32_t status)
{
    sendOrFail(new evAUCConfigurationStored(status));
}

void CAutomaticUpdateController::onMsgSrcCommand(const MSBI::CMsgSrcCommand& message)
{
    if (message.getCommand() == MSBI::CMsgSrcCommand::eStart) postTaskStart();
}

void CAutomaticUpdateController::onMsgUIMessageBoxResult(const MSBI::CMsgUIMessageBoxResult& message)
{
    if (message.getId() != m_messages->getBoxId()) return;
    QEL_ASSERT(m_task != nullptr);
    m_task->onMessageBoxResult(message);
}

// What the tasks use.

std::int32_t CAutomaticUpdateController::getUpdateStatus()
{
    SDDI::IEepromDevice::CAcquire access;
    SDDI::IEepromDevice* eeprom = SDDI::IEepromDevice::getInstance();
    if (eeprom == nullptr) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "EEProm is NOT valid!");
        return eUS_UpToDate;
    }
    std::int32_t value = 0;
    if (!eeprom->read(kStatusField, value)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "Failed to read UpdateStatus from EEProm");
        return eUS_UpToDate;
    }
    if (value < eUS_UpToDate || value > eUS_RestoreUserdateFailed) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "Unknown UpdateStatus: ", value, " read from EEProm!");
        return eUS_UpToDate;
    }
    return value;
}

void CAutomaticUpdateController::setEEPROMUpdateStatus(std::int32_t status)
{
    SDDI::IEepromDevice::CAcquire access;
    SDDI::IEepromDevice* eeprom = SDDI::IEepromDevice::getInstance();
    QEL_ASSERT(eeprom != nullptr);
    QEL_ASSERT(status >= eUS_UpToDate && status <= eUS_RestoreUserdateFailed);
    QEL_TRACE(traceChannel(), TCSI::Level::Info, Default, "setEEPROMUpdateStatus( ", kStatusNames[status], ")");
    const bool written = eeprom->write(kStatusField, status);
    if (status == eUS_RestoreUserdataSucceeded) eeprom->write(kResumeField, -1);
    // Decision: an EEPROM file that cannot be written is reported, not a reason to stop.
    if (!written) QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "Failed to write UpdateStatus to EEProm");
}

void CAutomaticUpdateController::storeConfiguration(bool showInvalidFiles)
{
    m_showInvalidFilesWhenStored = showInvalidFiles;
    PLAI::IPersistenceMGR* persistence = PLAI::IPersistenceMGR::getInstance();
    QEL_ASSERT(persistence != nullptr);
    ++m_storesPending;
    persistence->storeObject(m_configuration, this);
}

void CAutomaticUpdateController::configurationStored(std::int32_t status)
{
    if (m_storesPending > 0) --m_storesPending;
    // Decision: a store that failed (a full or broken disk) is reported, not a reason to stop.
    if (status != IReceiveDataCB::kStatusDone) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "the configuration ", CConfiguration::kClassName,
                  " was not stored");
    }
    if (m_showInvalidFilesWhenStored) {
        m_showInvalidFilesWhenStored = false;
        m_messages->showInvalidFiles(0);
    }
}

void CAutomaticUpdateController::postTaskStart()
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, Default, "start of the update task");
    sendOrFail(new evAUCTaskStart);
}

void CAutomaticUpdateController::postRestartSystem()
{
    sendOrFail(new evAUCRestartSystem);
}

void CAutomaticUpdateController::startSave()
{
    m_workRunning = true;
    m_save->start(this);
}

void CAutomaticUpdateController::startRestore()
{
    m_workRunning = true;
    m_restore->start(this);
}

void CAutomaticUpdateController::sendResponse(std::int32_t response)
{
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    if (MSBI::IMsgBus* bus = manager != nullptr ? manager->getMsgBus() : nullptr) {
        bus->send(new MSBI::CMsgSrcResponse(response));
    }
}

void CAutomaticUpdateController::rebootSystem()
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, Default, "rebootSystem()");
    // The stitch counters are written before the process ends without its shut-down steps.
    if (MACI::IMachineControllerMGR* machine = MACI::IMachineControllerMGR::findInstance()) machine->storeCounters();
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "the program ends with the exit code ", kRestartExitCode,
              " for its restart");
    (s_restart != nullptr ? s_restart : &endProcess)(kRestartExitCode);
}

void CAutomaticUpdateController::processStart()
{
    switch (getUpdateStatus()) {
    case eUS_UpdateSoftwareRequested:
        // The preferred-mode question turns 1 into 2 before any start step. Decision: the
        // status comes from a file, so a 1 here is reported and left for the next start.
        QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "update status 1 at the start");
        break;
    case eUS_UpdateSoftwareFailed:
        m_messages->showSoftwareUpdateFailed();
        setEEPROMUpdateStatus(eUS_UpToDate);
        break;
    case eUS_RestoreUserdataSucceeded:
        QEL_TRACE(traceChannel(), TCSI::Level::Info, Default, "CAutomaticUpdateController::processStart: update completed!");
        m_messages->showUpdateSucceeded();
        setEEPROMUpdateStatus(eUS_UpToDate);
        break;
    case eUS_RestoreUserdateFailed:
        m_messages->showRestoreFailed();
        setEEPROMUpdateStatus(eUS_UpToDate);
        break;
    default: break;
    }
}

void CAutomaticUpdateController::answerPreferredMode(AUCI::IAUCPreferredModeCB* callback)
{
    if (getUpdateStatus() == eUS_UpdateSoftwareRequested) setEEPROMUpdateStatus(eUS_UpdateSoftwareSucceeded);
    const bool preferred = getUpdateStatus() == eUS_UpdateSoftwareSucceeded;
    if (callback != nullptr) callback->onPreferredMode(preferred, 22, 3);
}

void CAutomaticUpdateController::setAcceptingTaskMessages(bool on)
{
    setAccepting(MSBI::kMsgSrcCommand, on);
    setAccepting(MSBI::kMsgUIMessageBoxResult, on);
}

// The statechart.

bool CAutomaticUpdateController::isIn(State state) const
{
    return m_states[state]->isIn();
}

void CAutomaticUpdateController::entryAction(int state)
{
    switch (state) {
    case modeActivated: setAcceptingTaskMessages(true); break;
    case savingConfiguration:
        storeConfiguration(false);
        m_timeout = scheduleTimeout(kWaitMs, nullptr);
        break;
    case reboot:
        rebootSystem();
        m_timeout = scheduleTimeout(kWaitMs, nullptr);
        break;
    case stillAlive: CUpdateMessages::showResetFailed(); break;
    default: break;
    }
}

void CAutomaticUpdateController::exitAction(int state)
{
    switch (state) {
    case modeActivated: setAcceptingTaskMessages(false); break;
    case savingConfiguration:
    case reboot: cancelTimeout(m_timeout); break;
    default: break;
    }
}

int CAutomaticUpdateController::defaultTransition(int state)
{
    switch (state) {
    case ROOT: return m_states[initialized]->enterDefault();
    case initialized: return m_states[idle]->enterDefault();
    case modeActivated: return m_states[modeActivated_idle]->enterDefault();
    default: return 0;
    }
}

int CAutomaticUpdateController::go(State from, State to)
{
    m_states[from]->exitState();
    m_states[to]->enterDefault();
    return OXF::IOxfReactive::eventConsumed;
}

int CAutomaticUpdateController::leaveMode(bool whileRunning)
{
    if (whileRunning) {
        // Decision: a mode change while the work runs is let through (it cannot be refused
        // here); the work's late report is dropped.
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "the update sub-mode is left while its work runs");
    }
    m_states[modeActivated]->exitState();
    QEL_ASSERT(m_task != nullptr);
    m_task.reset();
    m_states[idle]->enterDefault();
    return OXF::IOxfReactive::eventConsumed;
}

int CAutomaticUpdateController::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const bool ownTimeout = event->isTypeOf(OXF::OMTimeoutEventId) && event == m_timeout;
    const bool report = event->isTypeOf(evAUCTaskSucceeded::eventId) || event->isTypeOf(evAUCTaskFailed::eventId);
    if (report) m_workRunning = false;
    switch (state) {
    case idle:
        if (event->isTypeOf(evAUCEnterMode::eventId)) return go(idle, modeActivated);
        return 0;
    case modeActivated_idle:
        if (event->isTypeOf(evAUCTaskStart::eventId)) {
            if (m_workRunning) {
                QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "the work of an earlier run still runs; start refused");
                return OXF::IOxfReactive::eventConsumed;
            }
            m_states[modeActivated_idle]->exitState();
            m_task->start();
            m_states[running]->enterDefault();
            return OXF::IOxfReactive::eventConsumed;
        }
        if (event->isTypeOf(evAUCRestartSystem::eventId)) return go(modeActivated_idle, savingConfiguration);
        return 0;
    case running:
        if (event->isTypeOf(evAUCTaskSucceeded::eventId)) {
            m_states[running]->exitState();
            m_task->onSucceeded();
            m_states[modeActivated_idle]->enterDefault();
            return OXF::IOxfReactive::eventConsumed;
        }
        if (event->isTypeOf(evAUCTaskFailed::eventId)) {
            m_states[running]->exitState();
            m_task->onFailed(static_cast<const evAUCTaskFailed*>(event)->reason);
            m_states[modeActivated_idle]->enterDefault();
            return OXF::IOxfReactive::eventConsumed;
        }
        if (event->isTypeOf(evAUCTaskStart::eventId)) {
            // Decision: a second start while the work runs is refused, not a reason to stop.
            QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "the update task runs already; start refused");
            return OXF::IOxfReactive::eventConsumed;
        }
        if (event->isTypeOf(evAUCPrepareModeChange::eventId)) return leaveMode(true);
        return 0;
    case savingConfiguration:
        if (event->isTypeOf(evAUCConfigurationStored::eventId)) {
            configurationStored(static_cast<const evAUCConfigurationStored*>(event)->status);
            return m_storesPending == 0 ? go(savingConfiguration, reboot) : OXF::IOxfReactive::eventConsumed;
        }
        if (ownTimeout) {
            QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "the configuration was not stored within ", kWaitMs,
                      " ms; the machine restarts without it");
            return go(savingConfiguration, reboot);
        }
        return 0;
    case reboot:
        if (ownTimeout) return go(reboot, stillAlive);
        return 0;
    case modeActivated:
        if (event->isTypeOf(evAUCStartMode::eventId)) {
            QEL_ASSERT(m_task != nullptr);
            m_task->onStartMode();
            return OXF::IOxfReactive::eventConsumed;
        }
        if (event->isTypeOf(evAUCPrepareModeChange::eventId)) return leaveMode(false);
        return 0;
    case initialized:
        if (event->isTypeOf(evAUCStartMode::eventId)) {
            processStart();
            return OXF::IOxfReactive::eventConsumed;
        }
        if (event->isTypeOf(MSBI::evDispatchMsg::eventId)) {
            onDispatchMsg(*static_cast<const MSBI::evDispatchMsg*>(event)->message.get());
            return OXF::IOxfReactive::eventConsumed;
        }
        if (event->isTypeOf(evAUCGetPreferredMode::eventId)) {
            answerPreferredMode(static_cast<const evAUCGetPreferredMode*>(event)->callback);
            return OXF::IOxfReactive::eventConsumed;
        }
        if (event->isTypeOf(evAUCConfigurationStored::eventId)) {
            configurationStored(static_cast<const evAUCConfigurationStored*>(event)->status);
            return OXF::IOxfReactive::eventConsumed;
        }
        if (report || event->isTypeOf(evAUCTaskStart::eventId)) {
            // A report of work whose sub-mode was left, or a start outside a task, is dropped.
            QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "an update event outside an update task is dropped");
            return OXF::IOxfReactive::eventConsumed;
        }
        return 0;
    default: return 0;
    }
}

bool CAutomaticUpdateController::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_timeout) return OMReactive::onTimeoutDestroyed(timeout);
    m_timeout = nullptr;
    return true;
}

}  // namespace AUC
