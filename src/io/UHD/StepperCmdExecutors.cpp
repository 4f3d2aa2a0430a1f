/*
 * Carries out stepper commands in two phases, prepare and then execute, and answers through the
 * callback handed to each call. The end of a motion arrives later by interrupt, so the waiting
 * callback sits in an atomic slot that the first report empties. A script passes from preparation
 * to execution through one pointer, which execution clears.
 */
#include "io/UHD/StepperCmdExecutors.h"

#include <cstdlib>

#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IIOPointMGR.h"
#include "io/IOPI/IStepper.h"
#include "io/UHD/StepperCmds.h"
#include "io/UHD/TraceChannel.h"

namespace UHD {

// Diagnostic stepper

bool CIOPDiagnosticStepper::doPrepareMotion(std::int32_t steps, std::int32_t timeBudgetUs)
{
    if (m_strategy.isNull()) return false;
    m_stepTimes.clear();
    m_repeatCount = 1;
    std::int32_t remaining = std::abs(steps);
    std::int32_t time = timeBudgetUs;
    // The strategy gets this object as its callback, so addStep fills m_stepTimes while the ramp
    // runs.
    m_strategy->runRamp(remaining, time, this);
    if (!m_sender) m_sender = std::make_unique<MSGI::TMsgSender<IOPI::CMsgIOPStepperTiming>>();
    m_sender->send(m_stepperName, m_stepTimes);
    m_stepTimes.clear();
    return true;
}

void CIOPDiagnosticStepper::addStep(std::uint16_t stepTimeUs)
{
    const std::int32_t count = m_repeatCount > 0 ? m_repeatCount : 1;
    // Repeats are written out: a step of 500 µs after onBlockStart(3) becomes three entries of
    // 500. A count of zero or less counts as one.
    m_stepTimes.insert(m_stepTimes.end(), static_cast<std::size_t>(count), stepTimeUs);
}

// Move executor

CStepperCmdExecutorMove::CStepperCmdExecutorMove(const std::string& stepperName, bool diagnostic)
    : m_stepperName(stepperName)
{
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    QEL_ASSERT(points != nullptr);
    m_stepper = IOPI::IStepper::fromIOPoint(points->getIOPoint(stepperName));
    QEL_ASSERT(m_stepper != nullptr);
    m_stepper->startup();
    m_stepper->enable();
    if (diagnostic) m_diagnostic = std::make_unique<CIOPDiagnosticStepper>(stepperName);
}

CStepperCmdExecutorMove::~CStepperCmdExecutorMove() = default;

void CStepperCmdExecutorMove::prepare(IStepperCmd* command, IStepperCmdExecutorCB* callback)
{
    QEL_ASSERT(command != nullptr && callback != nullptr);
    const IOPI::CStepperRampStrategyRef strategy = command->getMotionStrategy();
    m_stepper->setMotionStrategy(strategy);
    const std::int32_t steps = command->getStepsToGo();
    // A window of 20000 µs leaves 12000 µs for the ramp.
    const std::int32_t budget = command->getWindowTimeUs() - 8000;
    // A stepper without a strategy it can play refuses: the command fails, the process goes on.
    if (!m_stepper->doPrepareMotion(steps, budget)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "DoPrepareMotion failed for ",
                  m_stepperName);
        callback->onExecutionFailed();
        return;
    }
    // The diagnostic follows only once the real stepper has accepted, and its result is ignored,
    // so it cannot fail a command.
    if (m_diagnostic) {
        m_diagnostic->setMotionStrategy(strategy);
        m_diagnostic->doPrepareMotion(steps, budget);
    }
    callback->onPrepared();
}

void CStepperCmdExecutorMove::execute(IStepperCmd*, IStepperCmdExecutorCB* callback)
{
    QEL_ASSERT(callback != nullptr);
    // Stored before the motion starts, because the interrupt may come before doExecuteMotion
    // returns and would then find no callback.
    m_running = callback;
    if (!m_stepper->doExecuteMotion(this)) {
        QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, "DoExecuteMotion failed!!!!");
        // The exchange reads and clears in one step, so this report and onInterrupt cannot both
        // reach the same callback.
        if (IStepperCmdExecutorCB* running = m_running.exchange(nullptr)) running->onExecutionFailed();
    }
}

void CStepperCmdExecutorMove::setMotionStrategy(IOPI::CStepperRampStrategyRef strategy)
{
    m_stepper->setMotionStrategy(strategy);
    if (m_diagnostic) m_diagnostic->setMotionStrategy(strategy);
}

void CStepperCmdExecutorMove::forget(IStepperCmdExecutorCB* callback)
{
    // A failed compare overwrites its first argument, hence the copy. A callback other than the
    // given one stays in the slot.
    IStepperCmdExecutorCB* expected = callback;
    m_running.compare_exchange_strong(expected, nullptr);
}

void CStepperCmdExecutorMove::onInterrupt()
{
    // After forget, or on a second interrupt, the slot is null and nothing is reported.
    if (IStepperCmdExecutorCB* running = m_running.exchange(nullptr)) running->onExecuted();
}

// Script executor

CStepperCmdExecutorScript::~CStepperCmdExecutorScript()
{
    if (m_loaded != nullptr) m_loaded->terminate();
}

void CStepperCmdExecutorScript::prepare(IStepperCmd* command, IStepperCmdExecutorCB* callback)
{
    if (auto* script = dynamic_cast<CStepperCmdScript*>(command)) {
        // A script that was prepared but never executed gives way to the new one.
        if (m_loaded != nullptr) m_loaded->terminate();
        m_loaded = new CMDI::CCmdExecuter;
        if (!m_loaded->loadScript(script->getScriptName())) {
            m_loaded->terminate();
            m_loaded = nullptr;
        }
    }
    if (callback == nullptr) return;
    // The type is tested again because m_loaded may still hold an earlier script when a command of
    // another kind comes in.
    if (m_loaded != nullptr && dynamic_cast<CStepperCmdScript*>(command) != nullptr) {
        callback->onPrepared();
    } else {
        callback->onExecutionFailed();
    }
}

void CStepperCmdExecutorScript::execute(IStepperCmd*, IStepperCmdExecutorCB* callback)
{
    if (m_loaded == nullptr) {
        if (callback != nullptr) callback->onExecutionFailed();
        return;
    }
    m_callback = callback;
    CMDI::CCmdExecuter* executer = m_loaded;
    // Given up before the start, so that neither a later prepare nor the destructor terminates a
    // running script.
    m_loaded = nullptr;
    executer->execute(this, true);
}

void CStepperCmdExecutorScript::onExecuterFailed()
{
    IStepperCmdExecutorCB* callback = m_callback;
    // Cleared before the call, so that a callback which starts the next script from within its
    // report does not lose the new entry.
    m_callback = nullptr;
    if (callback != nullptr) callback->onExecutionFailed();
}

void CStepperCmdExecutorScript::onExecuterSuccessful()
{
    IStepperCmdExecutorCB* callback = m_callback;
    m_callback = nullptr;
    if (callback != nullptr) callback->onExecuted();
}

}  // namespace UHD
