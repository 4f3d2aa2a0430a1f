// Runs the motions of one stepper as a queue of stepper commands: one current command and a
// first-in-first-out list of pending ones. The current command is prepared, moves when its
// trigger fires, and its motion is supervised (its calculated time plus 200 ms, 3200 ms for a
// motion calculated below 10 ms); the owner hears done or failed, the position observable
// "<thread name>-Pos" (channel " StepperPos") takes the finished command's position, and the
// next command is prepared. Waiting mergeable commands take over newer ones, so a stream of
// targets does not pile up motions. A motion that has not reported at the end of its
// supervision is ended as failed, so later commands never wait for good.
//
// The runner lives on its owner's thread: construct it there, and call addCmd and clearCmds
// there only (checked). The command callbacks may come from any thread; they only post events.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "framework/OSSI/IOSServiceMGR.h"
#include "framework/OXF/OMTableReactive.h"
#include "framework/TCSI/CObservableValue.h"
#include "io/UHD/IStepperCmd.h"
#include "io/UHD/UHDEvents.h"
#include "messaging/MSGI/CMsgTimer.h"

namespace UHD {

class CStepperCmdRunner : public OXF::OMTableReactive<CStepperCmdRunner>,
                          public IStepperCmd::IStepperCmdCB,
                          public MSGI::CMsgTimer::CMsgTimerReceiver {
public:
    class IStepperCmdRunnerCB {
    public:
        virtual ~IStepperCmdRunnerCB() = default;
        virtual void onCmdDone(IStepperCmd* command) = 0;
        // The command may be null.
        virtual void onCmdFailed(IStepperCmd* /*command*/) {}
    };

    enum State { kRoot, kIdle, kRunning, kPrepared, kPendingPrepares, kExecuting, kAbortPending };
    // The end of the supervision, taken at once.
    enum Event : std::int16_t { toSupervisionExpired = 31000 };

    // On that thread (null is a failed check); starts in idle.
    explicit CStepperCmdRunner(OXF::OMThread* thread);
    // Deletes the pending commands and the current one.
    ~CStepperCmdRunner() override;

    // Takes the command: merged into a waiting one, queued, or made current and prepared.
    void addCmd(IStepperCmd* command);
    // Deletes the pending commands; a prepared current command is dropped without a report.
    void clearCmds();
    void setRunnerCB(IStepperCmdRunnerCB* callback) { m_runnerCB = callback; }
    std::int32_t getCmdCount() const;
    bool isBusy() const { return m_current != nullptr; }
    const TCSI::CObservableLong& getPositionObservable() const { return *m_position; }

    void onCmdDone() override;
    void onCmdFailed() override;
    void onCmdPrepared() override;
    void onCmdTriggered() override;

    // The supervision time-out: a motion that never reports would hold every later command,
    // so it ends as failed.
    void receive(const MSGI::CMsgTimer& tick) override;

    using OXF::OMReactive::getThread;

private:
    struct CChart;

    void post(OXF::OMEvent& event);
    void makeCurrent(IStepperCmd* command);
    void startNext();

    // The statechart's guard and actions.
    bool mergePending();
    void checkPending();
    void enableTrigger();
    void disableTrigger();
    void prepareCurrent();
    void startExecution();
    void doneAction();
    void failureAction();
    void abortAction();
    std::int32_t elapsedUs() const;

    evStepperCmdAbort m_evAbort;
    evStepperCmdCheckPendingCmd m_evCheckPending;
    evStepperCmdDone m_evDone;
    evStepperCmdFailed m_evFailed;
    evStepperCmdPrepared m_evPrepared;
    evStepperCmdTriggered m_evTriggered;

    std::int32_t m_calculatedTimeUs = 0;
    OSSI::TimeStamp m_startTime = 0;
    std::atomic<std::int32_t> m_interruptTimeUs{0};
    std::atomic<bool> m_interruptPending{false};
    IStepperCmd* m_current = nullptr;
    std::unique_ptr<TCSI::CObservableLong> m_position;
    IStepperCmdRunnerCB* m_runnerCB = nullptr;
    std::list<IStepperCmd*> m_pending;
};

}  // namespace UHD
