// Carries out the moves of the main shaft (CMsgUMSMoveToWindow): "STOP" stops it, "" runs it
// on at the speed (Rotations is then the drive's ramp step), a window name runs it until it
// stands in that window after the given window passes (Rotations; Direction 0 lets the
// controller choose the way and counts one pass more).
//
// A request that needs a move passes the start gates in this order: starts disabled
// (-1/4), the upper-shaft security armed (-1/5), the condition set "UMS" (-1/6, the blocked
// drive reported again), the before-start confirmation of every connected party (-1/8 when
// one denies) and the minimum window times (-1/4 when the wait exceeds its limit). Then the
// speed, limited by the window speed limit, the condition limits "Speed" and "Acceleration",
// the speed-distance table on the last rotation and, during an exception stop, the exception
// speed, goes to the drive. Every request is answered with CMsgUMSResult under its serial
// number: State 1 when the move starts, 0 when it ended (Reason 5 with SoftStop), -1 Reason 3
// when a newer request replaced it, Reason 6 when an exception stop ended it, Reason 7 for a
// window the encoder does not define. While it drives toward a window it reports
// CMsgUMSDriveState 1, and 0 once it stops; a blocking controller watches the shaft meanwhile
// and an exception consumer stops it at the exception window. Stored as
// "UMS_CPositionController" with its blocking controller and speed-distance table.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/CCVI/CMsgCCVLimit.h"
#include "framework/OXF/OMTableReactive.h"
#include "interfaces/UMSI/CMsgUMSDriveState.h"
#include "interfaces/UMSI/DriveMoveMessages.h"
#include "machine/UMS/CSpeedDistanceManager.h"
#include "machine/UMS/CStartGates.h"
#include "machine/UMS/CStepReactive.h"
#include "machine/UMS/CWindowCB.h"
#include "serialisation/SERI/IComplexType.h"
#include "system/SYMI/CConfirmationToken.h"

namespace IOPI {
class IDigitalInput;
}

namespace PARI {
class CPublicParamSetPacker;
}

namespace UMS {

class CBlockingController;
class CDrive;
class CExceptionConsumer;
class CMinTimeManager;

class CPositionController : public OXF::OMTableReactive<CPositionController, CStepReactive>,
                            public CWindowCB,
                            public UMSI::CMsgUMSResult::CMsgUMSResultSender,
                            public UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowReceiver,
                            public UMSI::CMsgUMSDriveState::CMsgUMSDriveStateSender,
                            public SERI::IComplexType,
                            public CCVI::CMsgCCVLimit::CMsgCCVLimitReceiver {
public:
    static constexpr const char* kTypeName = "UMS_CPositionController";
    static constexpr const char* kParameterSet = "UMS";
    static constexpr const char* kStop = "STOP";
    static constexpr const char* kSpeedLimitName = "Speed";
    static constexpr const char* kAccelerationLimitName = "Acceleration";
    static constexpr std::int32_t kContinuous = 2147483647;
    static constexpr std::int32_t kAccelerationThreshold = 100;
    static constexpr std::int32_t kSpeedLimitParameter = 49;
    // The Reasons of CMsgUMSResult.
    enum Reason : std::int32_t {
        kNoReason = 0, kReplaced = 3, kStartRefused = 4, kSoftStop = 5, kSecurityRefused = 5, kExceptionStop = 6,
        kUnknownWindow = 7, kStartDenied = 8
    };
    enum State {
        kRoot, kWaitForCommand, kWaitForImmediatelyBeforeStart, kWaitForMinTimeMgr, kMoving, kWaitForWindowReached, kException
    };
    enum Event : std::int16_t {
        toConfirmStart = 31000, toDenyStart = 31001, toExceptionStart = 31002, toExceptionStop = 31003,
        toStartAccept = 31004, toStartRefuse = 31005, toUMSreceivedNewCommand = 31007, toUMSwindowReached = 31008
    };

    struct CCommand {
        std::int32_t direction = 0;
        std::int32_t id = 0;
        std::int32_t ramp = 0;
        std::int32_t speed = 0;
        std::int32_t rotations = 0;
        bool softStop = false;
        std::string windowName;
    };

    // On its thread; takes moves once subscribed (MSGI::makeSubscribed).
    explicit CPositionController(OXF::OMThread* thread);
    ~CPositionController() override;

    void subscribe() { UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowReceiver::subscribe(); }
    void setDrive(CDrive* drive) { m_drive = drive; }
    void setMinTimeManager(CMinTimeManager* manager) { m_minTimeManager = manager; }
    // "UMS_CPositionController" and the parameter set "UMS"; true when both were read.
    bool readConfiguration();
    void initialize(SYMI::CConfirmationTokenPtr token);
    // Ends the current move as an exception stop and switches the security off.
    void onFatalError();

    void confirmStart() { raise(toConfirmStart); }
    void denyStart() { raise(toDenyStart); }
    void startAccept() { raise(toStartAccept); }
    void startRefuse() { raise(toStartRefuse); }
    void exceptionStart() { raise(toExceptionStart); }
    void exceptionStop() { raise(toExceptionStop); }
    // The minimum-time manager's speed limit, never above parameter 49.
    void setMaxSpeedFromWindowControl(std::int32_t speed, bool useBrake);
    // Whether the shaft turns slowly enough to stop in the target window.
    bool testPositionSpeed();
    // Whether the shaft stands in the target window now (true without a target or position).
    bool isShaftInTarget();

    const CCommand& getCommand() const { return m_current; }
    std::int32_t getCommandedSpeed() const { return m_commandedSpeed; }
    std::int32_t getWindowControlMaxSpeed() const { return m_windowControlMaxSpeed; }
    std::int32_t getSpeedLimit() const { return m_speedLimit; }
    std::int32_t getAccelerationLimit() const { return m_accelerationLimit; }
    std::uint32_t getExceptionSpeed() const { return m_exceptionSpeed; }
    CSpeedDistanceManager& getSpeedDistanceManager() { return m_speedDistance; }
    CBlockingController& getBlockingController() const { return *m_blocking; }
    CExceptionConsumer* getExceptionConsumer() const { return m_exceptionConsumer.get(); }
    CDisableStartManager& getDisableStartManager() { return m_disableStart; }
    CUSSControl& getUSSControl() const { return *m_ussControl; }
    PARI::CPublicParamSetPacker& getParameterSet() const { return *m_parameters; }

    void receive(const UMSI::CMsgUMSMoveToWindow& message) override;
    void receive(const CCVI::CMsgCCVLimit& message) override;
    void onWindow(const std::string& windowName, bool inWindow, std::int32_t direction, std::int32_t windowTimeUs,
                  UMSI::CWindow2ReceiverList* targets) override;

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    std::int32_t getVersion() const override { return 1; }

    using OXF::OMReactive::getThread;

private:
    struct CChart;
    enum Evaluation { kNoMove, kMove, kNoWindow };

    Evaluation evaluateCommand();
    std::int32_t computeDirection();
    void applySpeed();
    void recomputeSpeed();
    // The ramp step for a speed to come; the acceleration limit replaces a step of 0 or 1
    // (or one above the limit) when the shaft is to speed up.
    std::int32_t rampFor(std::int32_t speed, std::int32_t ramp) const;
    std::int32_t limitByTable(std::int32_t speed) const;
    void releaseTarget();
    // The guards that take a request: true when it starts (or goes on) a move.
    bool startCommand();
    bool takeNewCommand();
    bool takeNewCommandWhileMoving();
    void answer(const CCommand& command, std::int32_t state, std::int32_t reason);
    // The endings: stopMove answers the request's end, stopDenied the denied start, unless its
    // window was unknown (already answered).
    void stopMove();
    void stopDenied();
    void stopAndAnswer(std::int32_t state, std::int32_t reason);
    void stopAfterException();
    void refuseStart();
    void abortForNewCommand();
    void driveExceptionSpeed();

    // The statechart's other actions.
    void replaceCommand();
    void requestStart();
    void askMinTimeManager();
    void cancelMinTimeStart();
    void answerStarted();
    void clearStarted();
    void activateExceptionConsumer();
    void deactivateExceptionConsumer();
    // The blocking controller's watch and CMsgUMSDriveState while the shaft drives to a window.
    void watchShaft();
    void unwatchShaft();
    void reportDriving();
    void reportStopped();

    std::int32_t m_directionSign = 1;
    std::int32_t m_commandedSpeed = 0;
    CCommand m_current;
    CCommand m_new;
    Evaluation m_evaluation = kNoMove;
    std::uint32_t m_exceptionSpeed = 100;
    std::int32_t m_windowControlMaxSpeed = kContinuous;
    std::int32_t m_accelerationLimit = kContinuous;
    std::uint32_t m_minTimeAcc = 20;
    std::int32_t m_speedLimit = kContinuous;
    bool m_stopAfterOneRotation = true;
    std::uint32_t m_timeoutMs = 0;
    bool m_useBrake = false;
    std::uint16_t m_objectId = 1;
    CManager2Encoder* m_target = nullptr;
    CDisableStartManager m_disableStart;
    CImmediatelyBeforeStartControl m_beforeStart{*this};
    CSpeedDistanceManager m_speedDistance;
    std::unique_ptr<CBlockingController> m_blocking;
    std::unique_ptr<CExceptionConsumer> m_exceptionConsumer;
    std::unique_ptr<CUSSControl> m_ussControl;
    std::unique_ptr<PARI::CPublicParamSetPacker> m_parameters;
    CDrive* m_drive = nullptr;
    CMinTimeManager* m_minTimeManager = nullptr;
    IOPI::IDigitalInput* m_speedInput = nullptr;
};

}  // namespace UMS
