// The executors of stepper commands. CStepperCmdExecutorMove prepares and plays the motions of
// one named stepper point: preparation gives the stepper the command's strategy and prepares
// its steps to go within the trigger's window time less 8000 µs, then reports prepared before
// it returns; execution plays the motion, whose end the stepper reports (once) through
// onInterrupt. A stepper that refuses to prepare or to play reports onExecutionFailed.
// CStepperCmdExecutorScript loads the script of a CStepperCmdScript at preparation (in an
// executer on the calling thread) and runs it at execution; the script's end is the end of the
// work. CIOPDiagnosticStepper, an optional companion of the move executor, sends the step times
// of every prepared motion as CMsgIOPStepperTiming.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/CMDI/CCmdExecuter.h"
#include "io/IOPI/CMsgIOPStepperTiming.h"
#include "io/IOPI/IInterruptCB.h"
#include "io/IOPI/IStepperRampStrategy.h"
#include "io/UHD/IStepperCmd.h"

namespace IOPI {
class IStepper;
}

namespace UHD {

class CIOPDiagnosticStepper : public IOPI::IStepperRampStrategy::IStepperRampCB {
public:
    CIOPDiagnosticStepper() = default;
    explicit CIOPDiagnosticStepper(std::string stepperName) : m_stepperName(std::move(stepperName)) {}

    // False without a strategy; else sends the step times of the motion.
    virtual bool doPrepareMotion(std::int32_t steps, std::int32_t timeBudgetUs);
    virtual void setMotionStrategy(IOPI::CStepperRampStrategyRef strategy) { m_strategy = std::move(strategy); }

    void onBlockStart(std::int32_t repeatCount) override { m_repeatCount = repeatCount; }
    void onBlockEnd() override {}
    void addDelay(std::int32_t) override {}
    void addStep(std::uint16_t stepTimeUs) override;

private:
    std::int32_t m_repeatCount = 1;
    IOPI::CStepperRampStrategyRef m_strategy;
    std::string m_stepperName;
    std::vector<std::uint16_t> m_stepTimes;
    std::unique_ptr<MSGI::TMsgSender<IOPI::CMsgIOPStepperTiming>> m_sender;
};

class CStepperCmdExecutorMove : public IStepperCmdExecutor, public IOPI::IInterruptCB {
public:
    // The point must be a stepper (a failed check); it is started up and enabled.
    CStepperCmdExecutorMove(const std::string& stepperName, bool diagnostic = false);
    ~CStepperCmdExecutorMove() override;

    void prepare(IStepperCmd* command, IStepperCmdExecutorCB* callback) override;
    void execute(IStepperCmd* command, IStepperCmdExecutorCB* callback) override;
    void setMotionStrategy(IOPI::CStepperRampStrategyRef strategy) override;
    void forget(IStepperCmdExecutorCB* callback) override;
    void onInterrupt() override;

    IOPI::IStepper* getStepper() const { return m_stepper; }

private:
    std::string m_stepperName;
    std::unique_ptr<CIOPDiagnosticStepper> m_diagnostic;
    IOPI::IStepper* m_stepper = nullptr;
    std::atomic<IStepperCmdExecutorCB*> m_running{nullptr};
};

class CStepperCmdExecutorScript : public IStepperCmdExecutor, public CMDI::CCmdExecuter::ICmdExecuterCB {
public:
    CStepperCmdExecutorScript() = default;
    // Terminates a loaded script that never started.
    ~CStepperCmdExecutorScript() override;

    void prepare(IStepperCmd* command, IStepperCmdExecutorCB* callback) override;
    void execute(IStepperCmd* command, IStepperCmdExecutorCB* callback) override;
    void onExecuterFailed() override;
    void onExecuterSuccessful() override;

private:
    CMDI::CCmdExecuter* m_loaded = nullptr;
};

}  // namespace UHD
