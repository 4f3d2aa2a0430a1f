// The run control of the paint accessory: no pedal speed; on a start (after the module sets
// "EBY_ModuleAttached", "EBY_ModuleReady" and the start set) it moves the shaft at 100 rpm
// into "Pennaro_NeedleDown", on a stop or soft stop into "Pennaro_NeedleUp", and follows the
// machine by the reports of those two windows, not by the drive's results.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/OXF/OMTableReactive.h"
#include "machine/UMS/CStepReactive.h"
#include "machine/USC/CUpperShaftControl.h"

namespace USC {

class CUpperShaftControlPennaro : public OXF::OMTableReactive<CUpperShaftControlPennaro, UMS::CStepReactive>,
                                  public CUpperShaftControl,
                                  public UMSI::CMsgUMSDisableStart::CMsgUMSDisableStartReceiver,
                                  public UMSI::CMsgUMSPositionWindowReached::CMsgUMSPositionWindowReachedReceiver {
public:
    enum State {
        kRoot, kMMSFailed, kInit, kActive, kStop, kMoving, kCheckConditions, kCheckPreConditions, kModuleAttached,
        kModuleReady, kCheckStartConditions, kWaitCondSoft, kRun, kPosNeedleDown, kNeedleDown, kSoftStop,
        kPosNeedleUp, kNeedleUp, kPosStop, kStateCount
    };
    enum Event : std::int16_t {
        toChangeMaxSpeed = 31000, toConditionsFailed, toConditionsOk, toDisableStart, toEnableStart,
        toEnterNeedleDownWindow, toEnterNeedleUpWindow, toEnterSubmode, toLeaveNeedleDownWindow, toLeaveNeedleUpWindow,
        toLeaveSubmode, toMSSAbort, toMSSChange, toMSSStart, toMSSStop, toRecDisableStart, toRecEnableStart,
        toResumeSoftStop, toScriptFailed, toScriptOk, toSoftStop, toStop, toTimerReceived
    };
    static constexpr const char* kNeedleDownWindow = "Pennaro_NeedleDown";
    static constexpr const char* kNeedleUpWindow = "Pennaro_NeedleUp";
    static constexpr std::uint32_t kSpeed = 100;

    // On the thread given, which must be the calling one; answers 7 and waits in Init.
    explicit CUpperShaftControlPennaro(OXF::OMThread* thread);
    ~CUpperShaftControlPennaro() override;

    void resume() override { raise(toResumeSoftStop); }
    void stopNeedleUp(bool soft) override { soft ? raise(toSoftStop) : raiseStop(); }

    void raiseChangeMaxSpeed() override { raise(toChangeMaxSpeed); }
    void raiseConditionsFailed() override { raise(toConditionsFailed); }
    void raiseConditionsOk() override { raise(toConditionsOk); }
    void raiseDisableStart() override { raise(toDisableStart); }
    void raiseEnableStart() override { raise(toEnableStart); }
    void raiseMSSAbort() override { raise(toMSSAbort); }
    void raiseMSSChange() override { raise(toMSSChange); }
    void raiseMSSStart() override { raise(toMSSStart); }
    void raiseMSSStop() override { raise(toMSSStop); }
    // Not sent by the speed sensor: taken as a stop request, answered 0 at once when stopped.
    void raiseMSSStopNozero() override;
    void raiseScriptFailed() override { raise(toScriptFailed); }
    void raiseScriptOk() override { raise(toScriptOk); }
    void raiseStop() override { raise(toStop); }
    void onEnterSubmode() override { raise(toEnterSubmode); }
    void onLeaveSubmode() override { raise(toLeaveSubmode); }
    void onTimer() override { raise(toTimerReceived); }
    std::uint32_t getSpeedLimit() override { return kDefaultSpeedLimit; }
    void answerReady() override { answer(MSSI::eActivateUB); }

    void receive(const UMSI::CMsgUMSDisableStart& message) override;
    void receive(const UMSI::CMsgUMSPositionWindowReached& report) override;
    using CUpperShaftControl::receive;

    void moveToNeedleDown() { move(kNeedleDownWindow, true, 1, 0, kSpeed); }
    void moveToNeedleUp(bool softStop) { move(kNeedleUpWindow, softStop, 1, 0, kSpeed); }
    void returnToNeedleUp(bool softStop) { move(kNeedleUpWindow, softStop, 0, 0, kSpeed); }

    const std::string& getSavedStartSet() const { return m_savedStartSet; }

    using OXF::OMReactive::getThread;

private:
    struct CChart;

    // The statechart's actions.
    void showStopLeds();
    void notifyHardStop() { notifyStopped(false); }
    void checkModuleAttached();
    void checkModuleReady();
    void restoreStartSet();
    void softStopToNeedleUp();
    void noteSoftStopped();
    // The needle-up move (Direction 1, or 0 to return) of a stop.
    void stopToNeedleUp() { moveToNeedleUp(false); }
    void returnToNeedleUpAndStop() { returnToNeedleUp(false); }

    std::string m_savedStartSet = "USC_Default";
};

}  // namespace USC
