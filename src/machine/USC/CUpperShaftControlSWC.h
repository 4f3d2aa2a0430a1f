// The run control of ordinary sewing: starts the shaft on the speed sensor's start when the
// start set holds, follows the sensor's demand within the speed limits while the run set
// holds, and on every stop positions the needle into a needle-stop window (up or down by
// parameter 39, or as the stop operation says). A kickback turns the shaft to a needle stop;
// fading bounds the speed by FadingSpeed. A violated run condition stops at once in the wide
// window and then positions slowly to the needle top.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/OXF/OMTableReactive.h"
#include "machine/UMS/CStepReactive.h"
#include "machine/USC/CFadingSpeedLimit.h"
#include "machine/USC/CUpperShaftControl.h"

namespace USC {

class CUpperShaftControlSWC : public OXF::OMTableReactive<CUpperShaftControlSWC, UMS::CStepReactive>, public CUpperShaftControl {
public:
    enum State {
        kRoot, kMSSFailed, kInit, kActive, kStop, kStopZero, kStopNoZero, kMoving, kCheckCondition, kRunScript,
        kCheckStartConditions, kSpeed, kPosSWC, kPosMSS, kPosCondFailed, kWaitCond, kPosCond, kKickback, kWaitPos,
        kKbConditions, kKbConditionsRunScript, kCheckKickbackConditions, kRunKickback, kWaitEnd, kControlLost, kStateCount
    };
    enum Event : std::int16_t {
        toChangeMaxSpeed = 31000, toConditionsFailed, toConditionsOk, toDisableStart, toEnableStart,
        toKickBackNeedleDown, toKickBackNeedleUp, toMSSAbort, toMSSChange, toMSSKickback, toMSSKickbackEnd,
        toMSSStart, toMSSStop, toMSSStopNozero, toPresserFootIsDown, toPresserFootIsUp, toScriptFailed,
        toScriptOk, toStartAccept, toStartFading, toStop, toUMSControlLost, toUMSResultSoftStop,
        toUMSResultStart, toUMSResultStop
    };
    static constexpr std::int32_t kWaitMs = 500;
    // The speed limit when neither SEW_SPEED_LIMIT nor QEL_SPEED_LIMIT has a value.
    static constexpr std::uint32_t kDefaultSpeedLimit = 1000;

    // On the thread given, which must be the calling one; answers 7 and waits in Init.
    explicit CUpperShaftControlSWC(OXF::OMThread* thread);
    ~CUpperShaftControlSWC() override;

    void stopFading() override;
    void startFading() override;
    void fadeMaxSpeed() override;
    void startKickback() override { raise(toMSSKickback); }
    void stopNeedleDown(bool soft) override { stopAt(kNeedleStopBottom, soft); }
    void stopAtNeedleStopPosition(bool soft) override { stopAt(isNeedleStopUp() ? kNeedleStopTop : kNeedleStopBottom, soft); }
    void stopNeedleUp(bool soft) override { stopAt(kNeedleStopTop, soft); }

    void onKickbackWindow(bool inWindow) override { raise(inWindow ? toKickBackNeedleUp : toKickBackNeedleDown); }
    void raiseChangeMaxSpeed() override { raise(toChangeMaxSpeed); }
    void raiseConditionsFailed() override { raise(toConditionsFailed); }
    void raiseConditionsOk() override { raise(toConditionsOk); }
    void raiseDisableStart() override { raise(toDisableStart); }
    void raiseEnableStart() override { raise(toEnableStart); }
    void raiseMSSAbort() override { raise(toMSSAbort); }
    void raiseMSSChange() override { raise(toMSSChange); }
    void raiseMSSKickback() override { raise(toMSSKickback); }
    void raiseMSSKickbackEnd() override { raise(toMSSKickbackEnd); }
    void raiseMSSStart() override { raise(toMSSStart); }
    void raiseMSSStop() override { raise(toMSSStop); }
    void raiseMSSStopNozero() override { raise(toMSSStopNozero); }
    void raisePresserFootIsDown() override { raise(toPresserFootIsDown); }
    void raisePresserFootIsUp() override { raise(toPresserFootIsUp); }
    void raiseScriptFailed() override { raise(toScriptFailed); }
    void raiseScriptOk() override { raise(toScriptOk); }
    void raiseStartAccept() override { raise(toStartAccept); }
    void raiseStop() override { raise(toStop); }
    void raiseUMSControlLost() override { raise(toUMSControlLost); }
    void raiseUMSResultSoftStop() override { raise(toUMSResultSoftStop); }
    void raiseUMSResultStart() override { raise(toUMSResultStart); }
    void raiseUMSResultStop() override { raise(toUMSResultStop); }
    void startAccept() { raise(toStartAccept); }

    std::uint32_t getSpeedLimit() override;
    std::uint32_t getMSSSpeed() override;
    void applyMaxSpeed(std::uint32_t value) override;
    void answerReady() override { answer(MSSI::eActivateUB); }
    void onToggleStopPosition() override;

    const CFadingSpeedLimit& getFadingLimit() const { return m_fading; }

    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;
    using OXF::OMReactive::getThread;

private:
    struct CChart;

    // Sets the needle-stop window and stops; a soft stop is refused (Warning).
    void stopAt(const char* window, bool soft);

    // The statechart's actions and guards.
    void traceStart();
    void traceMSSFailed();
    void startStopScript() { runStopScript(); }
    void runAtPedalSpeed() { runAtSpeed(1); }
    void runAtNewMaxSpeed() { runAtSpeed(0); }
    void positionToFixedNeedleStop() { positionToNeedleStop(false); }
    void positionToChosenNeedleStop() { positionToNeedleStop(true); }
    void startConditionWait();
    void cancelConditionWait();
    void startKickbackEndWait();
    void cancelKickbackEndWait();
    bool stopsAtOnce() const { return isStopImmediateAtConditionFailed(); }
    bool isNotKickbackResult() const { return !isLastMSSRequest(MSSI::eKickback, 1); }
    // They run the script; false when there is none to run.
    bool startScriptStarted() { return runStartScript(); }
    bool kickbackScriptStarted() { return runKickbackScript(); }

    CFadingSpeedLimit m_fading;
    OXF::IOxfTimeout* m_conditionWait = nullptr;
    OXF::IOxfTimeout* m_kickbackEnd = nullptr;
};

}  // namespace USC
