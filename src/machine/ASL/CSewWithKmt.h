// One stitch-regulated sewing run with the sensor foot, itself a sensor-foot command: the main
// statechart runs it on its first runner, and it reports the run's end (done, failed or timed
// out) to its client once, then finishes. Between start and end it sews the start stitch (the
// first securing stitch when securing is pending) and the remaining securing stitches window by
// window, starts the measurement and keeps the sensor-data command running while the fabric
// moves (active) or waits for it (passive, stopped after the switch-off time with the needle
// up), and on a stop stops the measurement, sews pending securing stitches, brings the needle to
// its stop position (parameter 260, up when the threader (184) is on or the presser foot is up)
// and releases the drive with a move into its big window. Its sensor commands go to a second
// runner (setCommandRunner).
//
// Drive results: State 0 counts only for the move the chart waits for (its serial number; a
// fast move is carried out by the drive's own moves, so for it a later number counts too);
// a blocking error (Reasons 1, 2, 4, 6) counts from any result, since the drive is blocked
// whoever asked. While the chart waits for the drive a watchdog runs: a drive that does not
// answer within kDriveAnswerTimeoutMs ends the run with commandFailed. Results with an unknown
// State or Reason are traced and ignored.
//
// Stored as "ASL_CSewWithKmt" (the stitch regulation's "SEW_WITH_KMT"): KMT_SWITCH_OFF_TIME
// (8000 ms), KMT_NUMBER_OF_SECURING_STITCHES (4), KMT_SEW_SECURING_STITCH_SPEED (400),
// START_STITCH_SPEED (160). A switch-off time the message timer cannot run is held to its limit.
//
// States: working {sewingStartStitch {kmtSewingIdle, sewingStartStitches, stopping},
// kmtSewing {startingMeasurement, sewingActive, sewingPassive, stopping}, kmtStoppingSewing
// {waitingForStopMeasurementExecution, sewingSecuringStitches, positioningNeedle,
// disablingSecurityCircuit}, KMTSewingCancelled}, terminationPrepared.
#pragma once

#include <cstdint>
#include <memory>

#include "interfaces/UMSI/DriveMoveMessages.h"
#include "machine/ASL/CASLMsgBusClient.h"
#include "machine/ASL/CKmtCommand.h"
#include "machine/ASL/IKMTFootCB.h"
#include "machine/ASL/TAslReactive.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "serialisation/SERI/IComplexType.h"
#include "system/SYMI/CConfirmationToken.h"

namespace ASL {

class CCommandRunner;
class CGetSensorData;
class CStartMeasurement;
class CStopMeasurement;

class CSewWithKmt : public TAslReactive<CSewWithKmt>,
                    public CKmtCommand,
                    public IKMTFootCB,
                    public SERI::IComplexType,
                    public CASLMsgBusClient::ISewing,
                    public UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowSender,
                    public UMSI::CMsgUMSMoveToWindowFast::CMsgUMSMoveToWindowFastSender,
                    public UMSI::CMsgUMSResult::CMsgUMSResultReceiver,
                    public MSGI::CMsgTimer::CMsgTimerReceiver,
                    public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender {
public:
    enum State {
        kRoot,
        kWorking,
        kSewingStartStitch,
        kKmtSewingIdle,
        kSewingStartStitches,
        kSewingStartStitchStopping,
        kKmtSewing,
        kStartingMeasurement,
        kSewingActive,
        kSewingPassive,
        kStopping,
        kKmtStoppingSewing,
        kWaitingForStopMeasurementExecution,
        kSewingSecuringStitches,
        kPositioningNeedle,
        kDisablingSecurityCircuit,
        kKMTSewingCancelled,
        kTerminationPrepared
    };

    static constexpr const char* kTypeName = "ASL_CSewWithKmt";
    static constexpr const char* kBigWindow = "USCT_BigWindow";
    static constexpr const char* kNeedleStopBottom = "USC_NeedleStopBottom";
    static constexpr const char* kNeedleStopTop = "USC_NeedleStopTop";
    static constexpr const char* kOneShot = "ASL_OneShot";
    static constexpr const char* kNeedlePositionUp = "ASL_NeedlePositionUp";
    static constexpr std::int32_t kNeedleStopPositionIsUp = 260;
    static constexpr std::int32_t kThreaderIsActivated = 184;
    static constexpr std::int32_t kInsertSecuringStitches = 292;
    static constexpr std::int32_t kDriveAnswerTimeoutMs = 10000;
    static constexpr std::uint32_t kMaxSwitchOffTimeMs = 655350;

    // On that worker thread (null or the framework main thread is a failed check).
    CSewWithKmt(CKMTReader* reader, CKMTWriter* writer, OXF::OMThread* thread);
    ~CSewWithKmt() override;

    // The runner of the sensor commands; not the one that runs this command.
    void setCommandRunner(CCommandRunner* runner) { m_runner = runner; }
    void setSensorData(CGetSensorData* command) { m_sensorData = command; }
    void setStartMeasurement(CStartMeasurement* command) { m_startMeasurement = command; }
    void setStopMeasurement(CStopMeasurement* command) { m_stopMeasurement = command; }

    // The speed-control device was released.
    void stopSewing();
    // The presser foot went up: the run stops with the needle up.
    void stopSewingPresserFootUp();
    void setSecuringStitches(bool insert) override;
    bool isShotModeEnabled() const override { return m_shotModeEnabled; }
    void setShotModeEnabled(bool enabled) override { m_shotModeEnabled = enabled; }
    std::uint32_t getRemainingSecuringStitches() const { return m_remainingSecuringStitches; }
    std::uint32_t getSwitchOffTime() const { return m_switchOffTime; }

    // As a command.
    void execute(IKMTFootCB* client, IKmtCommandExecutor* executor) override;
    void onAnswerReceived() override;
    void onAnswerTimeout() override;

    // The reports of the sensor commands it queues.
    void applicationStarted() override;
    void commandDone() override;
    void commandFailed() override;
    void commandTimeout() override;
    void fabricNotMoved() override;
    void modeIs(char mode) override;
    void pageSizeIs(std::int32_t words) override;

    void receive(const UMSI::CMsgUMSResult& result) override;
    void receive(const MSGI::CMsgTimer& tick) override;
    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }

private:
    struct CChart;

    void queue(CKmtCommand* command);
    void move(const char* window, bool softStop, std::int32_t direction, std::uint32_t rotations, std::uint32_t speed);
    void releaseDrive() { move(kBigWindow, false, 1, 0, 100); }
    void needleUpDirect() { move(kNeedleStopTop, true, 0, 0, 100); }
    void sewStartStitch();
    bool checkRemainingSecuringStitches();
    void clearInsertSecuringStitches();
    void doStop();
    void stopMeasurement();
    void stopRegulation();
    void reportSewingResult();
    void reportSewingDone();
    // How a run ends for the client.
    enum class Verdict { done, failed, timeout };
    void report(Verdict verdict);
    void watchDrive();
    bool isOurs(const UMSI::CMsgUMSResult& result) const;

    // The statechart's actions and guards.
    void enterSewingStartStitch();
    void enterKmtSewingIdle();
    void enterSewingStartStitches();
    void enterSewingStartStitchStopping();
    void enterKmtSewing();
    void enterStartingMeasurement();
    void enterSewingActive();
    void enterSewingPassive();
    void enterStopping();
    void enterKmtStoppingSewing();
    void enterWaitingForStopMeasurement();
    void enterSewingSecuringStitches();
    void enterPositioningNeedle();
    void enterDisablingSecurityCircuit();
    void enterKmtSewingCancelled();
    void watchDriveIfIdle();
    void endRun();
    void failSilentDrive();
    void startSensorData();
    void queueSensorData();
    void endSwitchOffTime();
    void clearRemainingSecuringStitches() { m_remainingSecuringStitches = 0; }
    // 1 done, 2 failed, 3 timed out.
    static std::int32_t stopResultOf(const OXF::IOxfEvent& event);
    void keepStopResult();
    void noteStopResult();
    // Sews the next securing stitch, if one is left.
    bool sewsNextSecuringStitch() { return !checkRemainingSecuringStitches(); }
    bool stopsWithoutSecuringStitch() { return m_mainDriveBlocked || checkRemainingSecuringStitches(); }

    // Configuration.
    std::uint32_t m_switchOffTime = 8000;
    std::uint32_t m_numberOfSecuringStitches = 4;
    std::uint32_t m_securingStitchSpeed = 400;
    std::uint32_t m_startStitchSpeed = 160;
    std::uint16_t m_objectId = 1;

    bool m_mainDriveBlocked = false;
    bool m_needleStopDown = true;
    bool m_presserFootUp = false;
    std::uint32_t m_remainingSecuringStitches = 0;
    // 0 none yet, 1 done, 2 failed, 3 timed out.
    std::int32_t m_stopResult = 0;
    bool m_shotModeEnabled = false;
    // Between execute and the report.
    bool m_runActive = false;
    // The move the chart waits for: its serial number, and whether it was a fast move.
    std::uint32_t m_pendingMove = 0;
    bool m_pendingFast = false;
    OXF::IOxfTimeout* m_driveWatch = nullptr;

    CCommandRunner* m_runner = nullptr;
    CGetSensorData* m_sensorData = nullptr;
    CStartMeasurement* m_startMeasurement = nullptr;
    CStopMeasurement* m_stopMeasurement = nullptr;
};

}  // namespace ASL
