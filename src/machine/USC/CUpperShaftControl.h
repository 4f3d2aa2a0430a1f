// The common part of the run-control variants: between the speed sensor's requests
// (CMsgMSSSet, answered with CMsgMSSResult) and the position controller's moves
// (CMsgUMSMoveToWindow, answered with CMsgUMSResult). It checks and asserts the condition
// sets, runs the action scripts, switches the key LEDs, computes the sewing speed and reports
// every start and stop (CMsgUSCState, and the waiting script commands' callbacks). Each input
// becomes a call of a virtual raise operation, which a variant turns into its statechart's
// event. Stored as "USC_UpperShaftControl".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "commands/CCVI/ConditionSetMessages.h"
#include "commands/CMDI/CCmdExecuter.h"
#include "interfaces/KICI/KeyMessages.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"
#include "interfaces/MSSI/SpeedSensorMessages.h"
#include "interfaces/UMSI/CMsgUMSPositionWindowReached.h"
#include "interfaces/UMSI/DisableStartMessages.h"
#include "interfaces/UMSI/DriveMoveMessages.h"
#include "interfaces/UMSI/WindowLimitMessages.h"
#include "interfaces/USCI/CMsgUSCState.h"
#include "interfaces/USCI/IUpperShaftControl.h"
#include "messaging/MSGI/CMsgTimer.h"
#include "parameters/PARI/CMsgPARChangeParameter.h"
#include "parameters/PARI/CMsgPARParameterChanged.h"
#include "serialisation/SERI/IComplexType.h"

namespace PARI {
class CPublicParamSetPacker;
}

namespace USC {

class CUpperShaftControl;

// The window names of the run control.
inline constexpr const char* kNeedleStopTop = "USC_NeedleStopTop";
inline constexpr const char* kNeedleStopBottom = "USC_NeedleStopBottom";
inline constexpr const char* kBigWindow = "USCT_BigWindow";
inline constexpr const char* kEmbroideryNeedleStopTop = "EMC_NeedleStopTop";
inline constexpr const char* kKickbackWindow = "USC_Kickback";
// The embroidery module's condition sets, checked before the start set.
inline constexpr const char* kModuleAttachedSet = "EBY_ModuleAttached";
inline constexpr const char* kModuleReadySet = "EBY_ModuleReady";

// Watches the kickback window for a control and tells it each report.
class CCheckKickbackPosition : public UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver {
public:
    CCheckKickbackPosition() = default;
    ~CCheckKickbackPosition() override;
    void watch(const std::string& window, CUpperShaftControl* control);
    void unwatch();
    bool isInWindow() const { return m_inWindow; }
    void receive(const UMSI::CMsgUMSPositionWindowReached& report) override;

private:
    bool m_inWindow = false;
    std::string m_window;
    CUpperShaftControl* m_control = nullptr;
};

// Turns the drive's results into started and stopped notifications: stop, softStop, run.
class CMachineStateObserver {
public:
    enum State { kStop, kSoftStop, kRun };
    explicit CMachineStateObserver(CUpperShaftControl* control) : m_control(control) {}
    void toRun();
    void toSoftStop();
    void toStop();
    State getState() const { return m_state; }

private:
    CUpperShaftControl* m_control;
    State m_state = kStop;
};

class CUpperShaftControl : public USCI::IUpperShaftControl,
                           public MSSI::CMsgMSSSet::CMsgMSSSetReceiver,
                           public MSSI::CMsgMSSResult::CMsgMSSResultSender,
                           public UMSI::CMsgUMSMoveToWindow::CMsgUMSMoveToWindowSender,
                           public UMSI::CMsgUMSResult::CMsgUMSResultReceiver,
                           public UMSI::CMsgUMSDisableStart::CMsgUMSDisableStartSender,
                           public SERI::IComplexType,
                           public CCVI::CMsgCCVCheckAndAssertConditionSet::CMsgCCVCheckAndAssertConditionSetSender,
                           public CCVI::CMsgCCVCheckConditionSet::CMsgCCVCheckConditionSetSender,
                           public CCVI::CMsgCCVConditionSetResult::CMsgCCVConditionSetResultReceiver,
                           public CCVI::CMsgCCVIgnoreConditionSet::CMsgCCVIgnoreConditionSetSender,
                           public MSSI::CMsgMSSToggleStopPosition::CMsgMSSToggleStopPositionReceiver,
                           public PARI::CMsgPARChangeParameter::CMsgPARChangeParameterSender,
                           public KICI::CMsgKICActivateLED::CMsgKICActivateLEDSender,
                           public PARI::CMsgPARParameterChanged::CMsgPARParameterChangedReceiver,
                           public CMDI::CCmdExecuter::ICmdExecuterCB,
                           public MACI::CMsgMACSystemModeChanged::CMsgMACSystemModeChangedReceiver,
                           public MSGI::CMsgTimer::CMsgTimerReceiver,
                           public USCI::CMsgUSCState::CMsgUSCStateSender,
                           public CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender {
public:
    static constexpr const char* kTypeName = "USC_UpperShaftControl";
    static constexpr const char* kParameterSet = "USC";
    static constexpr const char* kStartScript = "startupscripts.zip|_action_startusc.xml";
    static constexpr const char* kStopScript = "startupscripts.zip|_action_stopusc.xml";
    static constexpr const char* kKickbackScript = "startupscripts.zip|_action_startkickback.xml";
    static constexpr const char* kResumeScript = "startupscripts.zip|_action_resumeusc.xml";
    static constexpr std::uint32_t kNoLimit = 2147483647u;
    static constexpr std::uint32_t kSlowSpeed = 55;
    // A variant's speed limit when none of the parameters it follows has a value.
    static constexpr std::uint32_t kDefaultSpeedLimit = 1000;
    // The parameters the speed follows, in the order subscribed.
    static constexpr std::int32_t kSewMaxSpeed = 1, kNeedleStopIsUp = 39, kQelSpeedLimit = 49, kSewSpeedLimit = 307,
                                  kEbySpeedLimit = 308, kPresserFootSpeedMax = 352;
    // The item "False", reported not fulfilled once at construction.
    static constexpr std::int32_t kFalseItem = 69;

    // On the control's thread: the receivers bind to the constructing thread.
    CUpperShaftControl();
    ~CUpperShaftControl() override;

    // IUpperShaftControl: what every variant shares.
    void disableStart() override;
    void enableStart() override;
    void setStartedCallback(USCI::IUpperShaftControlCB* callback) override { m_started = callback; }
    void setStoppedCallback(USCI::IUpperShaftControlCB* callback) override { m_stopped = callback; }
    void clearStartedCallback(USCI::IUpperShaftControlCB* callback) override;
    void clearStoppedCallback(USCI::IUpperShaftControlCB* callback) override;
    void setMaxSpeed(std::uint32_t rpm) override;
    void setRunConditionSet(const std::string& name) override { m_runSet = name; }
    void setStartConditionSet(const std::string& name) override { m_startSet = name; }

    // The variants' inputs; the base gives none unless said.
    virtual void onKickbackWindow(bool) {}
    virtual void raiseChangeMaxSpeed() {}
    virtual void raiseConditionsFailed() {}
    virtual void raiseConditionsOk() {}
    virtual void raiseDisableStart() {}
    virtual void raiseEnableStart() {}
    virtual void onEnterSubmode() {}
    virtual void onLeaveSubmode() {}
    virtual void raiseMSSAbort() {}
    virtual void raiseMSSChange() {}
    // A variant without kickback refuses it.
    virtual void raiseMSSKickback() { answerStopped(); }
    virtual void raiseMSSKickbackEnd() {}
    virtual void raiseMSSStart() {}
    virtual void raiseMSSStop() {}
    virtual void raiseMSSStopNozero() {}
    virtual void raisePresserFootIsDown() {}
    virtual void raisePresserFootIsUp() {}
    virtual void raiseScriptFailed() {}
    virtual void raiseScriptOk() {}
    virtual void raiseStartAccept() {}
    virtual void raiseStop() {}
    virtual void onTimer() {}
    virtual void raiseUMSControlLost() {}
    virtual void raiseUMSResultSoftStop() {}
    virtual void raiseUMSResultStart() {}
    virtual void raiseUMSResultStop() {}
    // (limit - MinMSSSpeed) × demand / 100 + MinMSSSpeed, in 32-bit unsigned arithmetic; a limit
    // not above MinMSSSpeed gives the limit (the formula would wrap).
    virtual std::uint32_t getMSSSpeed();
    // Without a variant's own limit: kNoLimit.
    virtual std::uint32_t getSpeedLimit() { return kNoLimit; }
    virtual void applyMaxSpeed(std::uint32_t max);
    virtual void moveToKickbackNeedleStop();
    // State 4; every variant answers 7.
    virtual void answerReady();
    virtual void runAtSpeed(std::uint32_t rotations);
    virtual void moveToNeedleUpSlow();
    virtual void positionToNeedleStop(bool chooseWindow);
    virtual void stopInBigWindow();

    void answerStopped() { answer(MSSI::eStop); }
    void answerStarted() { answer(MSSI::eStartFC); }
    void answerTerminated() { answer(MSSI::eDeactivate); }
    void answerStoppedNoZero() { answer(MSSI::eStopNozero); }
    void answer(std::int32_t state);

    void showBlockedLeds() { showLeds(3, true, 4, false, 5, false); }
    void showReadyLeds() { showLeds(3, false, 5, false, 4, true); }
    void showRunningLeds() { showLeds(3, false, 4, false, 5, false); }
    void showSoftStopLeds() { showLeds(3, false, 4, false, 5, true); }

    void checkStartConditions();
    void checkKickbackConditions();
    void assertRunConditions();
    void assertKickbackConditions();
    void ignoreRunConditions();
    void ignoreKickbackConditions();

    void loadStartScript() { load(m_startScript, kStartScript); }
    void loadStopScript() { load(m_stopScript, kStopScript); }
    void loadKickbackScript() { load(m_kickbackScript, kKickbackScript); }
    void loadResumeScript() { load(m_resumeScript, kResumeScript); }
    bool runStartScript() { return run(m_startScript); }
    bool runStopScript() { return run(m_stopScript); }
    bool runKickbackScript() { return run(m_kickbackScript); }
    bool runResumeScript() { return run(m_resumeScript); }
    // Ends a start script that still runs as failed (its "$abort" := 1).
    void abortStartScript();

    void notifyStarted();
    void notifyStopped(bool soft);
    void unsubscribeConditionResults();
    void watchKickbackWindow();
    void unwatchKickbackWindow();
    // At the end of the process: the parameter set that the first control made.
    static void deleteParameterSet();
    // Whether the last CMsgMSSSet delivered has that State and Value.
    static bool isLastMSSRequest(std::int32_t state, std::uint32_t value);
    // The value of parameter 39 in the run control's parameter set; true when it has none.
    bool isNeedleStopUp() const;
    // The effective value of the last delivered parameter, when it has one.
    static bool lastValue(std::int32_t id, std::uint32_t& value);

    // Inputs.
    void receive(const MSSI::CMsgMSSSet& request) override;
    void receive(const UMSI::CMsgUMSResult& result) override;
    void receive(const CCVI::CMsgCCVConditionSetResult& result) override;
    void receive(const PARI::CMsgPARParameterChanged& change) override;
    void receive(const MACI::CMsgMACSystemModeChanged& mode) override;
    void receive(const MSSI::CMsgMSSToggleStopPosition&) override { onToggleStopPosition(); }
    void receive(const MSGI::CMsgTimer&) override { onTimer(); }
    void onExecuterFailed() override { raiseScriptFailed(); }
    void onExecuterSuccessful() override { raiseScriptOk(); }
    virtual void onToggleStopPosition() {}

    const char* getName() const override { return kTypeName; }
    void serialize(SERI::ISerContext& context) override;
    std::uint16_t getObjectId() const override { return m_objectId; }
    void setObjectId(std::uint16_t id) override { m_objectId = id; }
    std::int32_t getVersion() const override { return 1; }

    // Read access for the variants and tests.
    std::int32_t getMSSRequest() const { return m_mssRequest; }
    std::int32_t getMSSState() const { return m_mssState; }
    std::uint32_t getMSSValue() const { return m_mssValue; }
    std::uint32_t getCommandedSpeed() const { return m_commandedSpeed; }
    std::int32_t getMoveNumber() const { return m_moveNumber; }
    const std::string& getNeedleStopWindow() const { return m_needleStopWindow; }
    void setNeedleStopWindow(const char* window) { m_needleStopWindow = window; }
    const std::string& getStartSet() const { return m_startSet; }
    const std::string& getRunSet() const { return m_runSet; }
    const std::string& getKickbackSet() const { return m_kickbackSet; }
    std::uint32_t getFadingSpeed() const { return m_fadingSpeed; }
    std::uint32_t getMinMSSSpeed() const { return m_minMSSSpeed; }
    std::uint32_t getPosSpeed() const { return m_posSpeed; }
    bool isStopImmediateAtConditionFailed() const { return m_stopImmediateAtConditionFailed; }
    std::uint32_t getRequestedMaxSpeed() const { return m_requestedMaxSpeed; }
    std::uint32_t getEffectiveMaxSpeed() const { return m_effectiveMaxSpeed; }
    void setEffectiveMaxSpeed(std::uint32_t speed) { m_effectiveMaxSpeed = speed; }
    void setCommandedSpeed(std::uint32_t speed) { m_commandedSpeed = speed; }
    bool isStartDisabled() const { return m_startDisabled; }
    CMachineStateObserver* getMachineStateObserver() const { return m_observer.get(); }
    CCheckKickbackPosition* getKickbackCheck() const { return m_kickbackCheck.get(); }

protected:
    // For the variant's constructor: the objects it owns.
    void createKickbackCheck() { m_kickbackCheck = std::make_unique<CCheckKickbackPosition>(); }
    void createMachineStateObserver() { m_observer = std::make_unique<CMachineStateObserver>(this); }
    // For the variant's destructor: no message reaches the control any more.
    void unsubscribeReceivers();
    // One move command; its number is kept as the move number.
    void move(const std::string& window, bool softStop, std::int32_t direction, std::uint32_t rotations, std::uint32_t speed);
    // One move command that leaves the move number as it was; its number.
    std::uint32_t sendMove(const std::string& window, bool softStop, std::int32_t direction, std::uint32_t rotations,
                  std::uint32_t speed);
    // Keeps the request's number, State and Value (every handler of CMsgMSSSet does first).
    void keepRequest(const MSSI::CMsgMSSSet& request);
    // Asks for the inverse of the boolean parameter's last delivered value, as a TEMP value.
    void toggleParameter(std::int32_t id);

private:
    void showLeds(std::int32_t a, bool onA, std::int32_t b, bool onB, std::int32_t c, bool onC);
    void load(CMDI::CCmdExecuter*& slot, const char* path);
    bool run(CMDI::CCmdExecuter* executer);
    static void terminate(CMDI::CCmdExecuter*& slot);

    std::int32_t m_mssRequest = 0;
    std::int32_t m_mssState = MSSI::eDeactivate;
    std::uint32_t m_mssValue = 0;
    std::uint32_t m_commandedSpeed = 0;
    std::int32_t m_moveNumber = 0;
    std::string m_needleStopWindow = kNeedleStopTop;
    std::string m_kickbackSet = "USC_Kickback";
    std::string m_startSet = "USC_Default";
    std::uint32_t m_fadingSpeed = 60;
    std::uint32_t m_minMSSSpeed = 5;
    bool m_stopImmediateAtConditionFailed = true;
    std::uint32_t m_requestedMaxSpeed = kNoLimit;
    std::uint32_t m_posSpeed = 25;
    std::uint32_t m_effectiveMaxSpeed = kNoLimit;
    std::int32_t m_waitStartMs = 0;
    std::string m_runSet = "USC_Default";
    std::uint16_t m_objectId = 1;
    bool m_startDisabled = false;
    // A start or kickback check waits for its result.
    bool m_checkPending = false;
    std::unique_ptr<CCheckKickbackPosition> m_kickbackCheck;
    CMDI::CCmdExecuter* m_kickbackScript = nullptr;
    CMDI::CCmdExecuter* m_resumeScript = nullptr;
    CMDI::CCmdExecuter* m_startScript = nullptr;
    CMDI::CCmdExecuter* m_stopScript = nullptr;
    std::unique_ptr<CMachineStateObserver> m_observer;
    USCI::IUpperShaftControlCB* m_started = nullptr;
    USCI::IUpperShaftControlCB* m_stopped = nullptr;
};

}  // namespace USC
