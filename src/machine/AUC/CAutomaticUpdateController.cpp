/*
 * Leads an update sub-mode: enterRunMode makes the task, the statechart starts it, and the result
 * of its save or restore comes back to it as an event. The update status in the EEPROM carries
 * progress across a restart; answerPreferredMode moves it on, and processStart shows an outcome
 * and resets it. m_workRunning follows the save or restore itself, not the sub-mode, so work that
 * outlives its sub-mode still holds back a new start. A restart waits a limited time for the
 * configuration to be stored before the process ends.
 */
#include "machine/AUC/CAutomaticUpdateController.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "framework/OXF/OMStatechart.h"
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

// Indexed directly by the status, so the order must follow the status values: status 1 gives
// eUS_UpdateSoftwareRequested.
constexpr const char* kStatusNames[] = {"eUS_UpToDate",
                                        "eUS_UpdateSoftwareRequested",
                                        "eUS_UpdateSoftwareSucceeded",
                                        "eUS_UpdateSoftwareFailed",
                                        "eUS_RestoreUserdataRequested",
                                        "eUS_RestoreUserdataSucceeded",
                                        "eUS_RestoreUserdateFailed"};

// One hook for the whole process, not one for each controller. While it is null, rebootSystem uses
// endProcess.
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
    // Drained after the wait for the stores, so that the error traced above still gets out.
    if (TCSI::ITraceController* trace = TCSI::getTraceController()) trace->drain();
    // _exit does not flush the stdio buffers, so buffered output would be lost without this.
    std::fflush(nullptr);
    ::_exit(exitCode);
}

}  // namespace

// The statechart as its rows. Every report of the work ends it (m_workRunning): the running
// state takes the reports in the sub-mode, the initialized state drops them elsewhere.
struct CAutomaticUpdateController::CChart : OXF::OMChartOf<CAutomaticUpdateController, CChart> {
    static constexpr std::int16_t succeeded = evAUCTaskSucceeded::eventId;
    static constexpr std::int16_t failed = evAUCTaskFailed::eventId;

    static constexpr OXF::OMStateNode states[] = {
        {ROOT},
        {initialized,         ROOT},
        {idle,                initialized},
        {modeActivated,       initialized},
        {modeActivated_idle,  modeActivated},
        {running,             modeActivated},
        {savingConfiguration, modeActivated},
        {reboot,              modeActivated},
        {stillAlive,          modeActivated},
    };
    // savingConfiguration and reboot share the one m_timeout. The exit of the first cancels its
    // wait before the entry of the second schedules a new one, so the two waits do not overlap.
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state              entry                                           exit
        {modeActivated,       &S::acceptTaskMessages,                         &S::refuseTaskMessages},
        {savingConfiguration, {&S::storeConfigurationOnly, &S::scheduleWait}, &S::cancelWait},
        {reboot,              {&S::rebootSystem, &S::scheduleWait},           &S::cancelWait},
        {stillAlive,          &S::showResetFailed,                            {}},
    };
    // Where two rows share a source and a trigger, the guarded one stands first and the other
    // takes what is left. Inner states come before outer ones: running has its own row for
    // evAUCPrepareModeChange to add a warning, while its sibling states use the row of
    // modeActivated. A report that arrives outside running reaches initialized, where endWork
    // still runs before the event is dropped, so a later start is possible again.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source             trigger                            guard                   actions                                       target
        {idle,                evAUCEnterMode::eventId,           {},                     {},                                           modeActivated},
        {modeActivated_idle,  evAUCTaskStart::eventId,           &S::isWorkRunning,      &S::refuseStartWhileWorkRuns,                 OXF::OMStay},
        {modeActivated_idle,  evAUCTaskStart::eventId,           {},                     &S::startTask,                                running},
        {modeActivated_idle,  evAUCRestartSystem::eventId,       {},                     {},                                           savingConfiguration},
        {running,             succeeded,                         {},                     {&S::endWork, &S::reportSuccessToTask},       modeActivated_idle},
        {running,             failed,                            {},                     {&S::endWork, &S::reportFailureToTask},       modeActivated_idle},
        {running,             evAUCTaskStart::eventId,           {},                     &S::refuseSecondStart,                        OXF::OMStay},
        {running,             evAUCPrepareModeChange::eventId,   {},                     {&S::warnModeLeftWhileRunning, &S::dropTask}, idle},
        {savingConfiguration, evAUCConfigurationStored::eventId, &S::isLastStoreAwaited, &S::takeStoredConfiguration,                  reboot},
        {savingConfiguration, evAUCConfigurationStored::eventId, {},                     &S::takeStoredConfiguration,                  OXF::OMStay},
        {savingConfiguration, &S::m_timeout,                     {},                     &S::traceStoreTimedOut,                       reboot},
        {reboot,              &S::m_timeout,                     {},                     {},                                           stillAlive},
        {modeActivated,       evAUCStartMode::eventId,           {},                     &S::startModeOfTask,                          OXF::OMStay},
        {modeActivated,       evAUCPrepareModeChange::eventId,   {},                     &S::dropTask,                                 idle},
        {initialized,         evAUCStartMode::eventId,           {},                     &S::processStart,                             OXF::OMStay},
        {initialized,         MSBI::evDispatchMsg::eventId,      {},                     &S::dispatchTakenMessage,                     OXF::OMStay},
        {initialized,         evAUCGetPreferredMode::eventId,    {},                     &S::answerTakenPreferredMode,                 OXF::OMStay},
        {initialized,         evAUCConfigurationStored::eventId, {},                     &S::takeStoredConfiguration,                  OXF::OMStay},
        {initialized,         {succeeded, failed},               {},                     {&S::endWork, &S::dropOutsideTask},           OXF::OMStay},
        {initialized,         evAUCTaskStart::eventId,           {},                     &S::dropOutsideTask,                          OXF::OMStay},
    };
};

void CAutomaticUpdateController::CConfiguration::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "NumberOfFailedRestores", numberOfFailedRestores);
    SERI::stream(context, "MaxRestoreItems", maxRestoreItems);
}

CAutomaticUpdateController::CAutomaticUpdateController(OXF::OMThread* thread)
    : OMTableReactive(thread)
{
    QEL_ASSERT(thread != nullptr);
    makeChart(CChart::table());
}

// Messages and the timeout are stopped first, so that neither reaches a half-dismantled object.
// The task goes before the save and restore objects, which it uses through this controller.
CAutomaticUpdateController::~CAutomaticUpdateController()
{
    unsubscribeOnDestruction();
    cancelTimeout(m_timeout);
    m_task.reset();
    m_save.reset();
    m_restore.reset();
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

// Has to run before initialize, which hands maxRestoreItems to the save and restore objects when
// it builds them. False also when there is no persistence manager.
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
    // Subscribed after m_messages is built, because the handler for message box results uses it
    // without a null check.
    MSBI::CMsgHandler::subscribe(1);
    if (!startBehavior()) token->fail();
}

void CAutomaticUpdateController::enterRunMode(std::int32_t, std::int32_t subMode, const SYMI::CConfirmationTokenPtr& token)
{
    std::unique_ptr<ITask> task = makeUserSettingsTask(subMode, *this);
    // A sub-mode without a task is no error here: no event is sent, and the chart and any present
    // task stay as they are.
    if (!task) return;
    QEL_TRACE(traceChannel(), TCSI::Level::Info, Default, "the update task of the sub-mode ", subMode, " is ready");
    // In place before the event is sent, because the actions inside modeActivated assert that a
    // task exists.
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

// The callback is used later, when the event is handled, so it has to stay valid until
// answerPreferredMode has called it.
void CAutomaticUpdateController::getPreferredMode(AUCI::IAUCPreferredModeCB* callback)
{
    sendOrFail(new evAUCGetPreferredMode(callback));
}

// Reports and answers.

void CAutomaticUpdateController::taskFailed(std::int32_t reason)
{
    sendOrFail(new evAUCTaskFailed(reason));
}

// Save and restore end through reportToOwner, which uses the other two callbacks, so a value
// arriving here means a broken contract.
void CAutomaticUpdateController::taskSucceededWithValue(float)
{
    QEL_ASSERT(false);
}

void CAutomaticUpdateController::taskSucceeded()
{
    sendOrFail(new evAUCTaskSucceeded);
}

// This object waits for stores, and their end comes through onStatus; a result is not expected.
void CAutomaticUpdateController::onResult(bool)
{
    QEL_ASSERT(false);
}

// Posted as an event so that the chart can decide by its state whether the store was the one a
// restart waits for.
void CAutomaticUpdateController::onStatus(std::int32_t status)
{
    sendOrFail(new evAUCConfigurationStored(status));
}

void CAutomaticUpdateController::onMsgSrcCommand(const MSBI::CMsgSrcCommand& message)
{
    // A start from the message source takes the same way as one from a task, so the same rows
    // refuse it while work runs. Other commands are ignored.
    if (message.getCommand() == MSBI::CMsgSrcCommand::eStart) postTaskStart();
}

void CAutomaticUpdateController::onMsgUIMessageBoxResult(const MSBI::CMsgUIMessageBoxResult& message)
{
    // Checked before the assertion, so the answer to another component's box is ignored even when
    // no task exists.
    if (message.getId() != m_messages->getBoxId()) return;
    QEL_ASSERT(m_task != nullptr);
    m_task->onMessageBoxResult(message);
}

// What the tasks use.

std::int32_t CAutomaticUpdateController::getUpdateStatus()
{
    // Taken before the device is looked up and held until the function returns, so the lookup and
    // the read both fall within it.
    SDDI::IEepromDevice::CAcquire access;
    SDDI::IEepromDevice* eeprom = SDDI::IEepromDevice::getInstance();
    // A missing device, a failed read and an unknown value all give eUS_UpToDate, for which
    // processStart does nothing. A damaged status thus leads to an ordinary start.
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
    // Also guards the next statement, which uses the status as an index into kStatusNames.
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
    // Counted before the call, so that an answer which comes at once already finds its store
    // counted.
    ++m_storesPending;
    persistence->storeObject(m_configuration, this);
}

void CAutomaticUpdateController::configurationStored(std::int32_t status)
{
    // The check keeps an answer without a counted store from taking the count below zero.
    if (m_storesPending > 0) --m_storesPending;
    // Decision: a store that failed (a full or broken disk) is reported, not a reason to stop.
    if (status != IReceiveDataCB::kStatusDone) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "the configuration ", CConfiguration::kClassName,
                  " was not stored");
    }
    // Shown after a failed store as well, and cleared first so that one request gives one message.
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
    // Set before the start, so that the report, however early, is what clears it last.
    m_workRunning = true;
    m_save->start(this);
}

void CAutomaticUpdateController::startRestore()
{
    // The same flag as for the save: a start from modeActivated_idle is refused while either of
    // them is at work.
    m_workRunning = true;
    m_restore->start(this);
}

void CAutomaticUpdateController::sendResponse(std::int32_t response)
{
    MSBI::IMsgBusMGR* manager = MSBI::IMsgBusMGR::getInstance();
    // The bus is looked up for each response; without a manager or a bus the response is dropped
    // without a trace.
    if (MSBI::IMsgBus* bus = manager != nullptr ? manager->getMsgBus() : nullptr) {
        bus->send(new MSBI::CMsgSrcResponse(response));
    }
}

// Runs on entry to reboot, ahead of scheduleWait. endProcess does not return, but a restart hook
// may; the wait then runs out and the chart goes to stillAlive, which shows that the reset failed.
void CAutomaticUpdateController::rebootSystem()
{
    QEL_TRACE(traceChannel(), TCSI::Level::Info, Default, "rebootSystem()");
    // The stitch counters are written before the process ends without its shut-down steps.
    if (MACI::IMachineControllerMGR* machine = MACI::IMachineControllerMGR::findInstance()) machine->storeCounters();
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "the program ends with the exit code ", kRestartExitCode,
              " for its restart");
    (s_restart != nullptr ? s_restart : &endProcess)(kRestartExitCode);
}

// Handles a start outside a sub-mode; inside one, the row of modeActivated passes the start to the
// task instead. An outcome is shown once, because the status goes back to eUS_UpToDate right after
// its message.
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
    // eUS_UpdateSoftwareSucceeded and eUS_RestoreUserdataRequested also end here and stay in the
    // EEPROM. The first of them is what makes answerPreferredMode ask for the sub-mode.
    default: break;
    }
}

void CAutomaticUpdateController::answerPreferredMode(AUCI::IAUCPreferredModeCB* callback)
{
    // The status is read again after the write, so the answer follows what the EEPROM really
    // holds. A stored 1 becomes 2 and gives true; if the write fails, the 1 is still there and the
    // answer is false.
    if (getUpdateStatus() == eUS_UpdateSoftwareRequested) setEEPROMUpdateStatus(eUS_UpdateSoftwareSucceeded);
    const bool preferred = getUpdateStatus() == eUS_UpdateSoftwareSucceeded;
    if (callback != nullptr) callback->onPreferredMode(preferred, 22, 3);
}

// Both kinds are switched together because both serve a task: one starts it, the other is passed
// on to it under an assertion that it exists.
void CAutomaticUpdateController::setAcceptingTaskMessages(bool on)
{
    setAccepting(MSBI::kMsgSrcCommand, on);
    setAccepting(MSBI::kMsgUIMessageBoxResult, on);
}

// The statechart.

void CAutomaticUpdateController::entryAction(int state)
{
    chart().entryAction(state);
}

void CAutomaticUpdateController::scheduleWait()
{
    // The timeout rows of the chart recognise their trigger by this member, so each wait has to be
    // kept here.
    m_timeout = scheduleTimeout(kWaitMs, nullptr);
}

void CAutomaticUpdateController::cancelWait()
{
    cancelTimeout(m_timeout);
}

// Happens when a sub-mode is left during a save and entered again. The new task's start is refused
// until the old save reports; that report reaches the row of initialized, ends the work, and the
// next start goes through.
void CAutomaticUpdateController::refuseStartWhileWorkRuns()
{
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "the work of an earlier run still runs; start refused");
}

void CAutomaticUpdateController::refuseSecondStart()
{
    // Decision: a second start while the work runs is refused, not a reason to stop.
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "the update task runs already; start refused");
}

// Belongs on rows triggered by evAUCTaskFailed alone, since the event being handled is read as
// that type to get its reason.
void CAutomaticUpdateController::reportFailureToTask()
{
    m_task->onFailed(OXF::takenEvent<evAUCTaskFailed>(*this).reason);
}

void CAutomaticUpdateController::warnModeLeftWhileRunning()
{
    // Decision: a mode change while the work runs is let through (it cannot be refused here);
    // the work's late report is dropped.
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "the update sub-mode is left while its work runs");
}

// The assertion holds because enterRunMode sets the task before it sends the event that leads into
// modeActivated. After this the chart goes to idle, where no row uses the task.
void CAutomaticUpdateController::dropTask()
{
    QEL_ASSERT(m_task != nullptr);
    m_task.reset();
}

// Used inside savingConfiguration and also by initialized, so the count of pending stores stays
// right even when an answer comes in another state or after the wait has run out.
void CAutomaticUpdateController::takeStoredConfiguration()
{
    configurationStored(OXF::takenEvent<evAUCConfigurationStored>(*this).status);
}

// The wait is limited so that a store which never answers cannot hold up the restart.
void CAutomaticUpdateController::traceStoreTimedOut()
{
    QEL_TRACE(traceChannel(), TCSI::Level::Error, Default, "the configuration was not stored within ", kWaitMs,
              " ms; the machine restarts without it");
}

void CAutomaticUpdateController::startModeOfTask()
{
    QEL_ASSERT(m_task != nullptr);
    m_task->onStartMode();
}

// Taken at initialized, so messages are delivered in idle as well as in a sub-mode;
// setAcceptingTaskMessages is what limits the two task messages.
void CAutomaticUpdateController::dispatchTakenMessage()
{
    onDispatchMsg(*OXF::takenEvent<MSBI::evDispatchMsg>(*this).message.get());
}

// The question is answered in each state below initialized, since no inner row takes this event.
void CAutomaticUpdateController::answerTakenPreferredMode()
{
    answerPreferredMode(OXF::takenEvent<evAUCGetPreferredMode>(*this).callback);
}

void CAutomaticUpdateController::dropOutsideTask()
{
    // A report of work whose sub-mode was left, or a start outside a task, is dropped.
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, Default, "an update event outside an update task is dropped");
}

// Forgets the pending wait once the framework destroys it, so that a later cancelTimeout in
// cancelWait or the destructor does not get a dangling pointer. Timeouts other than this one are
// left to the base class.
bool CAutomaticUpdateController::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_timeout) return OMReactive::onTimeoutDestroyed(timeout);
    m_timeout = nullptr;
    return true;
}

}  // namespace AUC
