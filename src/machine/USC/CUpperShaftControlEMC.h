// The run control while the machine embroiders: before the start set it checks the module
// sets "EBY_ModuleAttached" and "EBY_ModuleReady" (lent the start set's name), runs the shaft
// at the pedal speed within the embroidery limits and stops with the needle up in
// "EMC_NeedleStopTop". A stop operation may stop softly; the run then resumes through the
// resume script, and sub-modes may come and go while it is soft-stopped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/OXF/OMTableReactive.h"
#include "machine/UMS/CStepReactive.h"
#include "machine/USC/CUpperShaftControl.h"

namespace USC {

class CUpperShaftControlEMC : public OXF::OMTableReactive<CUpperShaftControlEMC, UMS::CStepReactive>,
                              public CUpperShaftControl,
                              public UMSI::CMsgUMSDisableStart::CMsgUMSDisableStartReceiver {
public:
    enum State {
        kRoot, kInit, kMSSFailed, kActive, kStop, kMoving, kWaitCondition, kCheckPreConditions, kModuleAttached,
        kModuleReady, kRunScript, kCheckStartConditions, kRun, kPosMSS, kPosEMC, kSoft, kPosSoft, kSoftstop, kSubmode,
        kStoppedInSubmode, kResumeToStop, kResumeScript, kWaitStopScript, kScriptStopped, kWaitScriptSoft,
        kWaitCondSoft, kStateCount
    };
    enum Event : std::int16_t {
        toChangeMaxSpeed = 31000, toConditionsFailed = 31001, toConditionsOk = 31002, toEnterSubmode = 31005,
        toLeaveSubmode = 31006, toMSSAbort = 31007, toMSSChange = 31008, toMSSStart = 31009, toMSSStop = 31010,
        toRecDisableStart = 31011, toRecEnableStart = 31012, toResumeSoftStop = 31013, toScriptFailed = 31014,
        toScriptOk = 31015, toSoftStop = 31016, toStop = 31017, toUMSResultSoftStop = 31018, toUMSResultStop = 31020
    };

    // On the thread given, which must be the calling one; answers 7 and waits in init.
    explicit CUpperShaftControlEMC(OXF::OMThread* thread);
    ~CUpperShaftControlEMC() override;

    void stopNeedleUp(bool soft) override;
    void resume() override;

    void raiseChangeMaxSpeed() override { raise(toChangeMaxSpeed); }
    void raiseConditionsFailed() override { raise(toConditionsFailed); }
    void raiseConditionsOk() override { raise(toConditionsOk); }
    void onEnterSubmode() override { raise(toEnterSubmode); }
    void onLeaveSubmode() override { raise(toLeaveSubmode); }
    void raiseMSSAbort() override { raise(toMSSAbort); }
    void raiseMSSChange() override { raise(toMSSChange); }
    void raiseMSSStart() override { raise(toMSSStart); }
    void raiseMSSStop() override { raise(toMSSStop); }
    // Not sent by the speed sensor: taken as a stop request, answered 0 at once in stop.
    void raiseMSSStopNozero() override;
    void raiseScriptFailed() override { raise(toScriptFailed); }
    void raiseScriptOk() override { raise(toScriptOk); }
    void raiseStop() override { raise(toStop); }
    void raiseUMSResultSoftStop() override { raise(toUMSResultSoftStop); }
    void raiseUMSResultStop() override { raise(toUMSResultStop); }

    // The smallest of EBY_SPEED_LIMIT, QEL_SPEED_LIMIT and QEL_PRESSER_FOOT_SPEED_MAX that has a
    // value; kDefaultSpeedLimit when none has.
    std::uint32_t getSpeedLimit() override;
    void answerReady() override { answer(MSSI::eActivateUB); }
    void receive(const UMSI::CMsgUMSDisableStart& message) override;
    using CUpperShaftControl::receive;

    const std::string& getSavedStartSet() const { return m_savedStartSet; }

    using OXF::OMReactive::getThread;

private:
    struct CChart;

    // The soft stop into the needle-stop window.
    void softStopToNeedleStop();

    // The statechart's actions and guards.
    void showStopLeds();
    void checkModuleAttached();
    void checkModuleReady();
    void restoreStartSet();
    void runAtPedalSpeed() { runAtSpeed(1); }
    void positionToFixedNeedleStop() { positionToNeedleStop(false); }
    // The needle up in the embroidery window, stopping there or moving on.
    void stopAtTop();
    void moveToTop();
    void resumeToNeedleStop();
    void traceEnterSubmode();
    void traceLeaveSubmode();
    void traceMSSFailed();
    void traceSoftStopAtActive();
    // They run the script; false when there is none to run.
    bool startScriptStarted() { return runStartScript(); }
    bool resumeScriptStarted() { return runResumeScript(); }

    std::string m_savedStartSet = "USC_Default";
};

}  // namespace USC
