/*
 * Runs stepper motions as script commands and turns the stepper's callback into a result on the
 * session's thread. A reset resolves the stepper and the input, doPrepare makes the companion, and
 * execute goes through play, which checks the steps, prepares the motion, starts it with the armed
 * companion and sets the time-out. The callback queues an event whose handler calls onCompletion,
 * and that accepts only the run number still current. Setting a strategy plays no motion and ends
 * inside execute.
 */
#include "io/IOPI/StepperCommands.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "commands/CMDI/CCmdSession.h"
#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/CTraceChannel.h"
#include "io/IOPI/CStepperRampStrategyWithChildren.h"
#include "io/IOPI/IDigitalIO.h"
#include "io/IOPI/IIOPointMGR.h"
#include "serialisation/SERI/Serialize.h"

namespace IOPI {

namespace {

constexpr std::int32_t kMotionTimeoutMs = 5000;

// Null stands alike for a missing manager, an empty name and an unknown point. Existence is asked
// first, so getIOPoint sees only names the manager knows.
IIOPoint* findPoint(const std::string& name)
{
    IIOPointMGR* points = IIOPointMGR::getInstance();
    if (points == nullptr || name.empty() || !points->existsIOPoint(name)) return nullptr;
    return points->getIOPoint(name);
}

// The stepper of that name, started up and enabled; null when there is none.
IStepper* startedStepper(const std::string& name)
{
    IStepper* stepper = IStepper::fromIOPoint(findPoint(name));
    if (stepper != nullptr) {
        stepper->startup();
        stepper->enable();
    }
    return stepper;
}

// "%li": an optional sign, then decimal, hexadecimal after "0x" or octal after "0"; the rest
// of the text is ignored. False when no number starts the text or it leaves 32 bits.
bool readLong(const std::string& text, std::int32_t& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoll reports an overflow through errno but does not clear it on success, so an ERANGE
    // left from an earlier call would refuse a good number.
    errno = 0;
    const long long number = std::strtoll(begin, &end, 0);
    // An end still at the beginning means that no digit was read. The limits catch what fits long
    // long but not 32 bits: 2147483647 passes, 2147483648 is refused, and value then stays
    // untouched.
    if (end == begin || errno == ERANGE || number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    value = static_cast<std::int32_t>(number);
    return true;
}

}  // namespace

// The companion

// The statechart as its rows: working for the object's life.
struct CStepperMotionCmd::CMotionCB::CChart : OXF::OMChartOf<CMotionCB, CChart> {
    static constexpr OXF::OMStateNode states[] = {{kRoot}, {kWorking, kRoot}};
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source  trigger                                 guard  actions              target
        {kWorking, evIOPIOnStepperMotorInterrupt::eventId, {},    &S::takeCompletion,  OXF::OMStay},
    };
};

CStepperMotionCmd::CMotionCB::CMotionCB(CStepperMotionCmd& command, OXF::OMThread* thread)
    : OMTableReactive(thread), m_command(&command)
{
    // The event is a member that is sent again for each completion, so the framework must not
    // delete it once it is handled.
    m_event.setDeleteAfterConsume(false);
    makeChart(CChart::table());
    const bool started = startBehavior();
    QEL_ASSERT(started);
}

CStepperMotionCmd::CMotionCB::~CMotionCB()
{
    cancelEvents();
}

void CStepperMotionCmd::CMotionCB::arm(std::uint32_t run)
{
    // The run number and the awaiting flag change under one lock, so a callback on another thread
    // cannot see one without the other.
    std::lock_guard lock(m_lock);
    m_armedRun = run;
    m_awaiting = true;
}

bool CStepperMotionCmd::CMotionCB::orphan()
{
    bool awaiting = false;
    {
        // Clearing the command and reading the flag in one locked block leaves no gap: a report
        // comes either before it, and nothing is owed any more, or after it, and finds no command.
        std::lock_guard lock(m_lock);
        m_command = nullptr;
        awaiting = m_awaiting;
    }
    cancelEvents();
    return awaiting;
}

void CStepperMotionCmd::CMotionCB::onInterrupt()
{
    std::lock_guard lock(m_lock);
    if (m_command == nullptr) {
        // The end an orphan waited for: it goes on its own thread (kept when that is gone).
        if (!m_awaiting || m_queued) return;
        m_awaiting = false;
        m_queued = send(&m_event);
        return;
    }
    m_reportedRun = m_armedRun;
    m_awaiting = false;
    // While the event waits, a further report only renews m_reportedRun. The handler reads that
    // number when it runs, so one event serves both reports.
    if (m_queued) return;
    m_queued = true;
    const bool sent = send(&m_event);
    QEL_ASSERT(sent);
}

void CStepperMotionCmd::CMotionCB::onMotionDone(bool, std::int32_t stepsAfterCondition)
{
    // The overrun is stored before the event goes out, so complete() finds it. It is atomic
    // because it is written outside m_lock.
    m_stepsAfterCondition = stepsAfterCondition;
    onInterrupt();
}

void CStepperMotionCmd::CMotionCB::takeCompletion()
{
    CStepperMotionCmd* command = nullptr;
    std::uint32_t run = 0;
    {
        std::lock_guard lock(m_lock);
        // Lowered before the command is called, so a report that arrives during onCompletion
        // queues the event again. The call itself is made after the lock is released, since m_lock
        // is not recursive and arm takes it too.
        m_queued = false;
        command = m_command;
        run = m_reportedRun;
    }
    if (command != nullptr) {
        command->onCompletion(run);
    } else {
        setShouldTerminate();
    }
}

// The motion commands

// A stepper that still owes the end of a motion keeps the companion, which reports nothing
// any more; it is left to the stepper and ends itself once that end has come.
CStepperMotionCmd::~CStepperMotionCmd()
{
    if (m_callback != nullptr && m_callback->orphan()) static_cast<void>(m_callback.release());
}

void CStepperMotionCmd::doPrepare()
{
    if (!m_callback) m_callback = std::make_unique<CMotionCB>(*this, getSession()->getThread());
}

CStepperMotionCmd::CMotionCB* CStepperMotionCmd::armed()
{
    // The number armed equals m_motionRun until the run ends. If run 4 is armed and times out,
    // m_motionRun becomes 5, a late report tagged 4 is ignored, and the next motion is armed as 6.
    m_callback->arm(++m_motionRun);
    return m_callback.get();
}

// Every end of a run retires its number: a report of it that comes later matches no run.
void CStepperMotionCmd::onTimeout()
{
    if (!isRunning()) return;
    ++m_motionRun;
    failWith("Stepper: " + m_stepperName + " reached timeout!");
}

void CStepperMotionCmd::doTerminate()
{
    ++m_motionRun;
}

void CStepperMotionCmd::onCompletion(std::uint32_t run)
{
    if (run != m_motionRun || !isRunning()) return;
    // Retired before anything is reported, so a second event for the same run ends at the test
    // above.
    ++m_motionRun;
    // The derived command stores its results first; a script that goes on after the success then
    // finds them set.
    complete();
    notifySuccessful();
}

IStepper* CStepperMotionCmd::resolveStepper(const std::string& name)
{
    // A stepper once found is kept, so startup and enable run once and not at each reset.
    if (m_stepper == nullptr) m_stepper = startedStepper(name);
    return m_stepper;
}

IDigitalInput* CStepperMotionCmd::resolveInput(const std::string& name, bool start)
{
    if (m_input == nullptr) {
        m_input = IDigitalInput::fromIOPoint(findPoint(name));
        // The plain move passes start as false and only looks the input up; the move to a sensor
        // has it started and enabled here.
        if (m_input != nullptr && start) {
            m_input->startup();
            m_input->enable();
        }
    }
    return m_input;
}

std::int32_t CStepperMotionCmd::numberOf(const std::string& text, const char* what)
{
    std::int32_t value = 0;
    const CMDI::CCmdSession::CVariableContext* variables =
        getSession() != nullptr ? getSession()->getVariableContext(false) : nullptr;
    // The session's variables are asked first, so a variable whose name looks like a number hides
    // that number.
    if (variables != nullptr && variables->getVariableAsLong(text, value)) return value;
    if (readLong(text, value)) return value;
    trace(std::string(what) + "-Variable: " + text + " not defined!", TCSI::Level::Error);
    return 0;
}

bool CStepperMotionCmd::hasStepper()
{
    if (m_stepper != nullptr) return true;
    failWith("Invalid Stepper " + m_stepperName);
    return false;
}

void CStepperMotionCmd::play(std::int64_t steps, std::int32_t timeBudgetUs, const std::function<bool(IStepper&)>& start,
                             bool traceStart)
{
    // Checked while still 64 bits wide, so the cast below loses nothing: 100000 and -100000 pass,
    // 100001 is refused.
    if (steps < -kMaxQuarterSteps || steps > kMaxQuarterSteps) {
        failWith(std::to_string(steps) + " quarter steps refused, beyond the limit of " + std::to_string(kMaxQuarterSteps));
    } else if (!m_stepper->doPrepareMotion(static_cast<std::int32_t>(steps), timeBudgetUs)) {
        failWith("doPrepareMotion for Stepper " + m_stepperName + " failed");
    } else if (start(*m_stepper)) {
        // A stepper that plays inside the start call has reported by now, but the report only
        // queued an event. Its handler runs on the session's thread after this command has
        // returned, with the time-out already set.
        startTimeout(kMotionTimeoutMs);
    } else if (traceStart) {
        failWith("doExecuteMotion for Stepper " + m_stepperName + " failed");
    } else {
        notifyFailed();
    }
}

// Move

void CCmdIOPStepperMove::serialize(SERI::ISerContext& context)
{
    // The attribute names are the stored format: this command uses "Name" where the others use
    // "StepperName", and "QuaterSteps" is spelled as scripts hold it.
    SERI::stream(context, "Name", m_stepperName);
    SERI::stream(context, "QuaterSteps", m_quaterSteps);
    SERI::stream(context, "MotionMode", m_motionMode);
    SERI::stream(context, "Forward", m_forward);
    SERI::stream(context, "EndCondition", m_endCondition);
    SERI::stream(context, "DigitalInput", m_digitalInput);
}

void CCmdIOPStepperMove::doReset()
{
    resolveStepper(m_stepperName);
    resolveInput(m_digitalInput, false);
}

void CCmdIOPStepperMove::execute()
{
    const std::int32_t kind = endConditionOfWord(m_endCondition);
    if (!hasStepper()) return;
    if (kind != kEndConditionNone && m_input == nullptr) {
        failWith("Invalid DigitalInput " + m_digitalInput);
        return;
    }
    // Without an end condition the stepper gets no input, even when the reset resolved one.
    IDigitalInput* input = kind != kEndConditionNone ? m_input : nullptr;
    // Widened before the sign changes: negating -2147483648 would overflow 32 bits, while in 64
    // bits it becomes 2147483648, which play refuses. The lambda arms the companion, so a refused
    // preparation opens no run.
    play(m_forward ? m_quaterSteps : -std::int64_t{m_quaterSteps}, 0,
         [&](IStepper& stepper) { return stepper.doExecuteMotion(kind, input, armed()); }, false);
}

void CCmdIOPStepperMove::onTimeout()
{
    // Tested here as well, because the base class tests only after the stepper's end condition has
    // been cleared.
    if (!isRunning()) return;
    m_stepper->setEndCondition(kEndConditionNone, nullptr);
    CStepperMotionCmd::onTimeout();
}

void CCmdIOPStepperMove::complete()
{
    // Takes the edge off the stepper so that it does not stay set for a following motion.
    m_stepper->setEndCondition(kEndConditionNone, nullptr);
}

// Move to sensor

void CCmdIOPStepperMoveToSensor::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "StepperName", m_stepperName);
    SERI::stream(context, "Steps", m_steps);
    SERI::stream(context, "EndCondition", m_endCondition);
    SERI::stream(context, "DigitalInput", m_digitalInput);
    SERI::stream(context, "RemainingStepsToSensor", m_remainingStepsToSensor);
}

void CCmdIOPStepperMoveToSensor::doReset()
{
    resolveStepper(m_stepperName);
    resolveInput(m_digitalInput, true);
}

void CCmdIOPStepperMoveToSensor::execute()
{
    const std::int32_t kind = endConditionOfWord(m_endCondition);
    // Unlike the plain move, this command has no meaning without an edge, so an unknown or empty
    // word fails it before the stepper is looked at.
    if (kind == kEndConditionNone) {
        failWith("Invalid Endcondition for " + m_stepperName);
        return;
    }
    if (!hasStepper()) return;
    if (m_input == nullptr) {
        failWith("Invalid DigitalInput " + m_digitalInput);
        return;
    }
    play(numberOf(m_steps, "Steps"), 0, [&](IStepper& stepper) { return stepper.doExecuteMotion(kind, m_input, armed()); });
}

void CCmdIOPStepperMoveToSensor::complete()
{
    // A double holds each 32-bit step count exactly, so the variable loses nothing.
    getSession()->getVariableContext(true)->setVariable(m_remainingStepsToSensor,
                                                        static_cast<double>(m_callback->getStepsAfterCondition()));
}

// Execute motion

void CCmdIOPStepperExecuteMotion::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "StepperName", m_stepperName);
    SERI::stream(context, "Steps", m_steps);
    SERI::stream(context, "MaxTimeUs", m_maxTimeUs);
}

void CCmdIOPStepperExecuteMotion::doReset()
{
    resolveStepper(m_stepperName);
}

void CCmdIOPStepperExecuteMotion::execute()
{
    if (!hasStepper()) return;
    const std::int32_t steps = numberOf(m_steps, "Steps");
    const std::int32_t budget = numberOf(m_maxTimeUs, "MaxTimeUs");
    play(steps, budget, [&](IStepper& stepper) { return stepper.doExecuteMotion(armed()); });
}

// Set motion strategy

void CCmdIOPStepperSetMotionStrategy::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "StepperName", m_stepperName);
    SERI::stream(context, "FileName", m_fileName);
    SERI::stream(context, "StrategyName", m_strategyName);
}

void CCmdIOPStepperSetMotionStrategy::doReset()
{
    if (m_stepper == nullptr) m_stepper = startedStepper(m_stepperName);
}

void CCmdIOPStepperSetMotionStrategy::execute()
{
    if (m_stepper == nullptr) {
        failWith("Invalid Stepper " + m_stepperName);
        return;
    }
    auto* root = new CStepperRampStrategyRoot;
    // Holds the root from the start, so the early returns below need no clean-up of their own.
    const CStepperRampStrategyRef keep(root);
    if (!root->loadFromFile(m_fileName)) {
        failWith("Invalid Stepper StrategyFile " + m_fileName);
        return;
    }
    const CStepperRampStrategyRef strategy = root->findStrategy(m_strategyName);
    if (strategy.isNull()) {
        failWith("Invalid Stepper Strategy " + m_strategyName);
        return;
    }
    // Reached only when both the file and the name were good; a failure before this leaves the
    // stepper's present strategy in place.
    m_stepper->setMotionStrategy(strategy);
    notifySuccessful();
}

}  // namespace IOPI
