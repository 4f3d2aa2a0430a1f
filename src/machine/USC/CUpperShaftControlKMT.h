// The run control while the stitch regulator sews: once the start set holds it hands the
// sewing to the stitch regulator (CMsgASLSew 1 or 2 by the kind of start, 0 to stop, 3 when
// the run set fails) and returns to stop when the regulator reports the last command done.
// It also turns the shaft for a kickback, runs a slow fading run at FadingSpeed, and the
// sensor's toggle inverts KMT_NEEDLE_STOP_POSITION_IS_UP.
#pragma once

#include <cstdint>
#include <memory>

#include "interfaces/ASLI/StitchRegulatorMessages.h"
#include "framework/OXF/OMTableReactive.h"
#include "machine/UMS/CStepReactive.h"
#include "machine/USC/CUpperShaftControl.h"

namespace USC {

class CUpperShaftControlKMT : public OXF::OMTableReactive<CUpperShaftControlKMT, UMS::CStepReactive>,
                              public ASLI::CMsgASLSew::CMsgASLSewSender,
                              public ASLI::CMsgASLSewResult::CMsgASLSewResultReceiver,
                              public CUpperShaftControl {
public:
    enum State {
        kRoot, kInit, kMSSFailed, kActive, kStop, kMoving, kWaitCondition, kRunScript, kCheckStartConditions, kSpeed,
        kPosSWC, kPosMSS, kKickback, kWaitPos, kKbCondition, kKbConditionRunScript, kCheckCondition, kRunKickback,
        kWaitEnd, kFading, kWaitConditon, kWaitConditonRunScript, kWaitConditonCheckStartConditions, kRunFading,
        kPosFading, kStateCount
    };
    enum Event : std::int16_t {
        toASLStop = 31000, toConditionsFailed, toConditionsOk, toKickBackNeedleDown, toKickBackNeedleUp, toMSSAbort,
        toMSSKickback, toMSSKickbackEnd, toMSSStart, toMSSStop, toScriptFailed, toScriptOk, toStartFading, toStop,
        toUMSResultStop
    };
    static constexpr std::int32_t kNeedleStopIsUpKMT = 260;
    static constexpr std::int32_t kWaitMs = 500;

    // On the thread given, which must be the calling one; answers 7 and waits in Init.
    explicit CUpperShaftControlKMT(OXF::OMThread* thread);
    ~CUpperShaftControlKMT() override;

    void startFading() override { raise(toStartFading); }
    void startKickback() override { raiseMSSKickback(); }
    void stopNeedleUp(bool) override { raiseStop(); }
    void stopNeedleDown(bool) override { raiseStop(); }
    void stopAtNeedleStopPosition(bool) override { raiseStop(); }

    void onKickbackWindow(bool inWindow) override { raise(inWindow ? toKickBackNeedleUp : toKickBackNeedleDown); }
    void raiseConditionsFailed() override { raise(toConditionsFailed); }
    void raiseConditionsOk() override { raise(toConditionsOk); }
    void raiseMSSAbort() override { raise(toMSSAbort); }
    void raiseMSSKickback() override { raise(toMSSKickback); }
    void raiseMSSKickbackEnd() override { raise(toMSSKickbackEnd); }
    void raiseMSSStart() override { raise(toMSSStart); }
    void raiseMSSStop() override { raise(toMSSStop); }
    void raiseScriptFailed() override { raise(toScriptFailed); }
    void raiseScriptOk() override { raise(toScriptOk); }
    void raiseStop() override { raise(toStop); }
    void raiseUMSResultStop() override { raise(toUMSResultStop); }
    // The stitch regulator sets the speed.
    std::uint32_t getSpeedLimit() override { return 0; }
    void answerReady() override { answer(MSSI::eActivateUB); }
    void onToggleStopPosition() override { toggleParameter(kNeedleStopIsUpKMT); }

    // Replace the base's handlers.
    void receive(const MSSI::CMsgMSSSet& request) override;
    void receive(const UMSI::CMsgUMSResult& result) override;
    void receive(const ASLI::CMsgASLSewResult& result) override;
    using CUpperShaftControl::receive;

    void sewStart() { sew(m_startStateOne ? ASLI::CMsgASLSew::kStartByFootControl : ASLI::CMsgASLSew::kStartByStartStopUnit); }
    void sewStop() { sew(ASLI::CMsgASLSew::kStop); }
    void sewConditionsFailed() { sew(ASLI::CMsgASLSew::kStopPresserFootRaised); }
    void fadeRun() { move("", false, 1, 1, getFadingSpeed()); }
    void fadeStopInBigWindow() { move(kBigWindow, false, 1, 0, getFadingSpeed()); }

    std::uint32_t getSewCommandNumber() const { return m_sewCommandNumber; }

    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;
    using OXF::OMReactive::getThread;

private:
    struct CChart;

    void sew(std::int32_t command) { m_sewCommandNumber = ASLI::CMsgASLSew::CMsgASLSewSender::send(command); }

    // The statechart's actions and guards.
    void traceMSSFailed();
    void startEndWait();
    void cancelEndWait();
    // They run the script; false when there is none to run.
    bool startScriptStarted() { return runStartScript(); }
    bool kickbackScriptStarted() { return runKickbackScript(); }

    std::uint32_t m_sewCommandNumber = 0;
    bool m_startStateOne = true;
    OXF::IOxfTimeout* m_endTimeout = nullptr;
};

}  // namespace USC
