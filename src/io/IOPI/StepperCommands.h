// The stepper script commands:
//
//   CCmdIOPStepperMove               "Name", "QuaterSteps", "MotionMode", "Forward",
//                                    "EndCondition", "DigitalInput": moves the quarter steps
//                                    (backward when Forward is false), until the edge on the
//                                    input when one of "PositiveEdge", "NegativeEdge",
//                                    "BothEdges" is given.
//   CCmdIOPStepperMoveToSensor       "StepperName", "Steps", "EndCondition", "DigitalInput",
//                                    "RemainingStepsToSensor": moves until the edge and sets the
//                                    variable to the steps played after it (negative forward).
//   CCmdIOPStepperExecuteMotion      "StepperName", "Steps", "MaxTimeUs": one motion within the
//                                    time budget.
//   CCmdIOPStepperSetMotionStrategy  "StepperName", "FileName", "StrategyName": the strategy of
//                                    the stepper's following motions, from a strategy file.
//
// "Steps" and "MaxTimeUs" name a session variable or hold a number ("0x20", "-12", "12mm" read
// as 32, -12, 12). A motion of more than kMaxQuarterSteps quarter steps either way is refused
// ("<n> quarter steps refused, beyond the limit of 100000"): the emulated stepper plays every
// step inside the call, on the script's thread. A motion fails after 5000 ms without
// completion; a completion that belongs to a run that has ended (it came after the time-out)
// is ignored, also when the command runs again. Every motion is prepared before it is played:
// a stepper that refuses fails the command with "doPrepareMotion for Stepper <name> failed". An edge asked for on an input that
// does not exist fails the command ("Invalid DigitalInput <name>"). Texts: "<class>: <text>"
// at Error on the session's channel.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "commands/CMDI/CommandClass.h"
#include "framework/OXF/OMTableReactive.h"
#include "io/IOPI/IInterruptCB.h"
#include "io/IOPI/IOPIEvents.h"
#include "io/IOPI/IStepper.h"

namespace IOPI {

class IDigitalInput;

// The shape of the motion commands: the stepper (and input) resolved at each reset until
// found, and a reactive companion on the session's thread that turns the stepper's completion
// into an event there.
class CStepperMotionCmd : public CMDI::ICmd {
public:
    static constexpr std::int32_t kMaxQuarterSteps = 100000;

    // The companion: both completion callbacks store the overrun, tag the report with the run
    // that is armed and queue its one event (once while it waits).
    class CMotionCB : public OXF::OMTableReactive<CMotionCB>,
                      public IInterruptCB,
                      public IStepper::IStepperMotionDoneCB {
    public:
        enum State { kRoot, kWorking };

        CMotionCB(CStepperMotionCmd& command, OXF::OMThread* thread);
        ~CMotionCB() override;
        // The motion of that run is handed to the stepper.
        void arm(std::uint32_t run);
        // The command goes: no report reaches it from now on. True when the stepper still
        // owes a report, so that the companion must outlive the command.
        bool orphan();
        void onInterrupt() override;
        void onMotionDone(bool played, std::int32_t stepsAfterCondition) override;
        std::int32_t getStepsAfterCondition() const { return m_stepsAfterCondition; }

    private:
        struct CChart;

        // The statechart's action: the completion goes to the command, or ends an orphan.
        void takeCompletion();

        std::mutex m_lock;
        CStepperMotionCmd* m_command;  // null once orphaned
        std::uint32_t m_armedRun = 0;
        std::uint32_t m_reportedRun = 0;
        bool m_awaiting = false;
        bool m_queued = false;
        evIOPIOnStepperMotorInterrupt m_event;
        std::atomic<std::int32_t> m_stepsAfterCondition{0};
    };

    ~CStepperMotionCmd() override;

protected:
    // The companion is made once and lives as long as the command: a stepper that reports
    // after the command was terminated finds it and is ignored.
    void doPrepare() override;
    void onTimeout() override;
    void doTerminate() override;
    // The completion, on the session's thread, while the command runs; the command then
    // succeeds.
    virtual void complete() {}
    // Resolves the stepper and the input.
    IStepper* resolveStepper(const std::string& name);
    IDigitalInput* resolveInput(const std::string& name, bool start);
    // False (traced, failed) when there is no stepper.
    bool hasStepper();
    // The number a text names (a variable or a number), 0 with the trace when neither.
    std::int32_t numberOf(const std::string& text, const char* what);
    // Checks the steps against the limit, prepares the motion and starts it with start (which
    // hands the stepper the companion from armed()); then waits at most 5000 ms for its
    // completion. A stepper that refuses either fails the command; a refused preparation is
    // traced, a refused start when traceStart says so.
    void play(std::int64_t steps, std::int32_t timeBudgetUs, const std::function<bool(IStepper&)>& start,
              bool traceStart = true);
    // The companion, armed for a new run: hand it to the stepper right after.
    CMotionCB* armed();

    std::string m_stepperName;
    IStepper* m_stepper = nullptr;
    IDigitalInput* m_input = nullptr;
    std::unique_ptr<CMotionCB> m_callback;

private:
    friend class CMotionCB;
    void onCompletion(std::uint32_t run);

    std::uint32_t m_motionRun = 0;
};

class CCmdIOPStepperMove : public CMDI::TCmd<CCmdIOPStepperMove, CStepperMotionCmd> {
    QEL_COMMAND(CCmdIOPStepperMove);
    void serialize(SERI::ISerContext& context) override;

private:
    void doReset() override;
    void execute() override;
    void onTimeout() override;
    void complete() override;

    std::int32_t m_quaterSteps = 0;
    std::string m_motionMode;
    bool m_forward = true;
    std::string m_endCondition;
    std::string m_digitalInput;
};

class CCmdIOPStepperMoveToSensor : public CMDI::TCmd<CCmdIOPStepperMoveToSensor, CStepperMotionCmd> {
    QEL_COMMAND(CCmdIOPStepperMoveToSensor);
    void serialize(SERI::ISerContext& context) override;

private:
    void doReset() override;
    void execute() override;
    void complete() override;

    std::string m_steps;
    std::string m_endCondition;
    std::string m_digitalInput;
    std::string m_remainingStepsToSensor;
};

class CCmdIOPStepperExecuteMotion : public CMDI::TCmd<CCmdIOPStepperExecuteMotion, CStepperMotionCmd> {
    QEL_COMMAND(CCmdIOPStepperExecuteMotion);
    void serialize(SERI::ISerContext& context) override;

private:
    void doReset() override;
    void execute() override;

    std::string m_steps;
    std::string m_maxTimeUs;
};

class CCmdIOPStepperSetMotionStrategy : public CMDI::TCmd<CCmdIOPStepperSetMotionStrategy> {
    QEL_COMMAND(CCmdIOPStepperSetMotionStrategy);
    void serialize(SERI::ISerContext& context) override;

private:
    void doReset() override;
    void execute() override;

    std::string m_stepperName;
    std::string m_fileName;
    std::string m_strategyName;
    IStepper* m_stepper = nullptr;
};

}  // namespace IOPI
