// The central object of the stitch regulation, on the package's thread: it owns the sensor
// foot's link and commands, the service information and the bus client, and its statechart
// decides whether the sensor foot is there and runs its application. It publishes that as
// KMT_PRESSER_FOOT_INSTALLED with the stitch-length range (CMsgASLRange), polls the foot's mode
// (every 1000 ms while no application answers, every 200 ms while it runs), initialises it and
// reads its service information, and runs the foot's firmware update through the update
// sub-mode "KMTFirmwareAutoUpdate" when the initialisation asks for one. Requests that come
// while the foot does not run its application show the check-foot box.
//
// The manager drives it: calibrate leaves waitStart and opens the link (closed and reopened on
// every entry of working), stop returns to waitStart, prepareTerminate releases the link.
//
// States (CASL_ + name): waitStart; working {checkAvailability {applicationIsNotStarted,
// checkAction, applicationIsStarted {idle, checkingAvailability, kmtSewingRequested and the
// helper states}}, initializing {gettingInfo}, sewingWithKmt {running, stopping},
// testingKMTSensor {running, stopping}, UpdatMode {state_188, state_187, init, idle,
// downloadingUpdateKMTSoftware}, startMode, startMode2}; terminationPrepared.
//
// The statechart is one table (CASLChart.cpp), its rows by region: the foot's availability,
// the sewing and sensor-test requests (the run control's CMsgASLSew, the sensor test; their
// guards and actions in CASLRequests.cpp) and the firmware update (CASLUpdateMode.cpp).
// terminationPrepared takes every event (TAslReactive).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/TCSI/CObservableReactive.h"
#include "interfaces/ASLI/StitchRegulatorMessages.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/MACI/ModeRequestMessages.h"
#include "machine/ASL/CASLMsgBusClient.h"
#include "machine/ASL/CGetServiceInfo.h"
#include "machine/ASL/CKmtFoot.h"
#include "machine/ASL/IKMTFootCB.h"
#include "machine/ASL/TAslReactive.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "system/SYMI/CConfirmationToken.h"
#include "ui/UICI/CMsgUICMessageBoxResult.h"
#include "ui/UICI/CMsgUICMessageBoxShow.h"

namespace ASL {

class CMode;

class CASL : public IKMTFootCB,
             public IModeCB,
             public ASLI::CMsgASLSew::CMsgASLSewReceiver,
             public ASLI::CMsgASLSewResult::CMsgASLSewResultSender,
             public CASLMsgBusClient::IMainStatechart,
             public TAslReactive<CASL, TCSI::CObservableReactive>,
             public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedSender,
             public MSGI::CMsgTimer::CMsgTimerReceiver,
             public ASLI::CMsgASLRange::CMsgASLRangeSender,
             public MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver,
             public UICI::CMsgUICMessageBoxShow::CMsgUICMessageBoxShowSender,
             public MACI::CMsgMACLockSystemMode::CMsgMACLockSystemModeSender,
             public MACI::CMsgMACChangeSystemMode::CMsgMACChangeSystemModeSender,
             public MACI::CMsgMACRequestedSystemModeNotSet::CMsgMACRequestedSystemModeNotSetReceiver,
             public MACI::CMsgMACUnlockAndChangeToPreviousSystemMode::CMsgMACUnlockAndChangeToPreviousSystemModeSender,
             public UICI::CMsgUICMessageBoxResult::CMsgUICMessageBoxResultReceiver {
public:
    static constexpr std::int32_t kPresserFootInstalled = 248;  // KMT_PRESSER_FOOT_INSTALLED
    static constexpr std::int32_t kUpdateSubMode = 104;         // KMTFirmwareAutoUpdate
    static constexpr std::int32_t kServiceRunMode = 2;
    static constexpr float kDefaultResolution = 0.9F;
    static constexpr std::int32_t kCheckFootBox = 1;
    static constexpr std::int32_t kRemoveFootBox = 1;
    static constexpr std::int32_t kUpdateFailedBox = 3;

    enum State {
        kRoot,
        kWaitStart,
        kWorking,
        kCheckAvailability,
        kApplicationIsNotStarted,
        kCheckAction,
        kApplicationIsStarted,
        kApplicationIsStartedIdle,
        kCheckingAvailability,
        kKmtSewingRequested,
        kDoStartSensorTest,           // helper states: left at once by a null transition
        kStartedDoStartKmtSewing,
        kDoStartKmtSewing,
        kDoCheckAvailability,         // six helper states into initializing
        kDoCheckAvailability2,
        kDoCheckAvailability3,
        kDoCheckAvailability4,
        kDoCheckAvailability5,
        kDoCheckAvailability6,
        kInitializing,
        kGettingInfo,
        kSewingWithKmt,
        kRunning,
        kStopping,
        kTestingKMTSensor,
        kTestingKMTSensorRunning,
        kTestingKMTSensorStopping,
        kUpdatMode,
        kState188,
        kState187,
        kInit,
        kIdle,
        kDownloadingUpdateKMTSoftware,
        kStartMode,
        kStartMode2,
        kTerminationPrepared,
        kStateCount
    };

    // On that worker thread (null or the framework main thread is a failed check), with the
    // mode statechart, which must exist.
    CASL(CMode* mode, OXF::OMThread* thread);
    ~CASL() override;

    // The manager's steps.
    void initialize(SYMI::CConfirmationTokenPtr token);
    bool readConfiguration();
    bool createUartDevice();
    void calibrate();
    void stop();
    void start();
    void enterStitchRegulatorMode(SYMI::CConfirmationTokenPtr token);
    void testKmtSensor(SYMI::CConfirmationTokenPtr token);
    void prepareModeChange(SYMI::CConfirmationTokenPtr token);
    void prepareTerminate(SYMI::CConfirmationTokenPtr token);
    void stopTimer();
    void setKmtSewingMode(bool on) { m_kmtSewingMode = on; }
    void setServiceMode(bool on) { m_serviceMode = on; }
    void setRunMode(std::int32_t runMode) { m_runMode = runMode; }
    void setAutoUpdateSubMode(bool on) { m_autoUpdateSubMode = on; }
    void startDownload();
    void startKmtTest() override;
    // How the run was started, for the sensor-data reader.
    void setSensorDataFlag(bool flag);
    // The run control let go of the speed: the sewing run stops.
    void speedControlDeviceReleased();

    bool isIn(State state) const { return TAslReactive::isIn(state); }
    bool isFootAvailable() const { return m_footAvailable; }
    bool isCalibrated() const { return m_calibrated; }
    bool isSystemModeLocked() const { return m_systemModeLocked; }
    bool isUpdateAllowed() const { return m_updateAllowed; }
    CKmtFoot& getFoot() { return m_foot; }
    CASLMsgBusClient& getBusClient() { return m_busClient; }
    CGetServiceInfo& getServiceInfo() { return m_serviceInfo; }

    // The sensor-foot commands' reports, as events.
    void applicationStarted() override;
    void commandDone() override;
    void commandFailed() override;
    void commandTimeout() override;
    void downloadIsNecessary() override;
    void modeIs(char mode) override;
    void pageSizeIs(std::int32_t words) override;
    // The mode statechart's answers.
    void modeIsChanging() override {}
    void modeIsStitchRegulator() override;
    void modeIsSensorTest() override;

    void receive(const MSGI::CMsgTimer& tick) override;
    void receive(const ASLI::CMsgASLSew& request) override;
    void receive(const MACI::CMsgMACSystemModeChanged& message) override;
    void receive(const MACI::CMsgMACRequestedSystemModeNotSet& message) override;
    void receive(const UICI::CMsgUICMessageBoxResult& message) override;

private:
    struct CChart;
    static const OXF::OMStatechartTable<CASL>& chartTable();

    // Actions shared by the regions.
    void startTimer(std::uint32_t periodMs);
    void requestMode();
    void runInitKmtFoot();
    void runDownload();
    void requestServiceInfo();
    void setFootAvailable(bool available);
    // The console's word on the foot: once when it is absent, again at each change.
    void sayFootPresence(bool available);
    void publishFootInstalled(bool available);
    void sendRange();
    void displayCheckFoot();
    void displayRemoveFoot();
    void displayUpdateFailed();
    void lockSystemMode(bool lock);
    void unlockAndChangeToPreviousMode();
    void requestUpdateSystemMode();
    void openLink();

    // The foot's availability: the entry actions, guards and actions of its rows.
    template <State state>
    void traceEntry();
    void startCheckTimer() { startTimer(m_checkPeriodMs); }
    void startIdleTimer() { startTimer(m_idlePollPeriodMs); }
    void footIsPresent() { setFootAvailable(true); }
    void footIsAbsent() { setFootAvailable(false); }
    // The foot's mode answer names its application.
    bool isApplicationMode() const;
    void askMode();
    void clearUpdateSystemModeRequest() { m_updateSystemModeRequested = false; }
    // With the token of the prepare-terminate event.
    void releaseLink();

    // The sewing and sensor-test requests.
    void answerSewRequest(std::uint32_t serial);
    // Answers every request of the run or wait that ends.
    void sendSewResult();
    void startSewingRun();
    void answerStartRequest();
    void answerStopRequest();
    void noteStartRequest();
    void noteStartRequestInIdle();
    void addStopRequest();
    void lockMode() { lockSystemMode(true); }
    void unlockMode() { lockSystemMode(false); }
    void traceStartInBootloader();
    // With the token of the event taken.
    void startSensorTest();
    void stopSensorTest();
    void startSensorReadings();

    // The firmware-update mode.
    bool isUpdateSystemModeRequested() const { return m_updateSystemModeRequested; }
    bool isStartRequested() const { return m_startRequested; }
    bool isServiceRun() const { return m_serviceMode && m_runMode == kServiceRunMode; }
    bool inUpdatableMode() const { return m_serviceMode || m_kmtSewingMode; }
    bool isUpdateRequestRefused() const { return m_updateRequestRefused; }
    bool isResolutionReadFailed() const;
    void postStart();
    void postCommandDone();
    void postDownloadFailed();
    void requestUpdateSystemModeAgain();
    void leaveUpdateSubMode();
    void giveUpUpdateSubMode();
    void forbidUpdate() { m_updateAllowed = false; }
    void markUnlocked() { m_systemModeLocked = false; }
    void clearUpdateWaits();

    CMode* const m_mode;
    CKmtFoot m_foot;
    CASLMsgBusClient m_busClient;
    CGetServiceInfo m_serviceInfo;

    bool m_footAvailable = false;
    bool m_footReported = false;
    bool m_kmtSewingMode = false;
    bool m_serviceMode = false;
    bool m_calibrated = false;
    bool m_startRequested = false;
    bool m_systemModeLocked = false;
    // The serial numbers of the CMsgASLSew requests the current run or wait answers.
    std::vector<std::uint32_t> m_sewRequests;
    bool m_awaitingSystemModeChange = false;
    std::int32_t m_runMode = 0;
    std::int32_t m_messageBoxId = 0;
    bool m_updateAllowed = true;
    bool m_updateSystemModeRequested = false;
    bool m_autoUpdateSubMode = false;
    bool m_updateRequestRefused = false;
    std::uint32_t m_checkPeriodMs = 1000;
    std::uint32_t m_idlePollPeriodMs = 200;
};

}  // namespace ASL
