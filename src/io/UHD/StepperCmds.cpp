/*
 * Supplies the commands that executors play: each tells its steps, strategy and time need, and can
 * absorb a matching newer command. Ramp times come from dry runs that read how much of a budget is
 * left. The composite is driven by events: its own calls and the reports of its parts only send
 * member events, and a table of states decides what each one means. The same prepared event
 * therefore starts the first preparation, reports its end and later starts the second run.
 */
#include "io/UHD/StepperCmds.h"

#include <cstdlib>

#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMStatechart.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"
#include "io/IOPI/CStepperRampTraversingTimeCalculator.h"

namespace UHD {

QEL_DEFINE_POOL(CStepperCmdMove, 32);
QEL_DEFINE_POOL(CStepperCmdCalibrate, 32);

namespace {

// The budget left after a dry run of the strategy over |steps| within the budget.
std::int32_t budgetLeft(const IOPI::CStepperRampStrategyRef& strategy, std::int32_t steps, std::int32_t budgetUs)
{
    // The ramp works on the number of steps without their direction and changes both locals. With
    // a budget of 3000 µs, a ramp of 2200 µs leaves 800; with a budget of 0, a ramp of 2500 µs
    // leaves -2500.
    std::int32_t remaining = std::abs(steps);
    std::int32_t time = budgetUs;
    strategy->runRamp(remaining, time, nullptr);
    return time;
}

}  // namespace

// Move

CStepperCmdMove::CStepperCmdMove(IStepperCmdTrigger* trigger, IStepperCmdExecutor* executor,
                                 IOPI::CStepperRampStrategyRef strategy, std::int32_t targetPosition,
                                 const std::int32_t* position, IOPI::CStepperRampTraversingTimeCalculator* calculator)
    : IStepperCmd(trigger, executor), m_position(position), m_strategy(std::move(strategy)),
      m_targetPosition(targetPosition), m_calculator(calculator)
{
}

// Only strategy and target change hands; position pointer and calculator stay. The steps to go
// follow by themselves, as they are worked out from the live position: at position 50, replacing
// target 120 by 200 turns 70 steps into 150.
bool CStepperCmdMove::merge(IStepperCmd* other)
{
    auto* move = dynamic_cast<CStepperCmdMove*>(other);
    if (move == nullptr || move->m_trigger != m_trigger || move->m_executor != m_executor) return false;
    m_strategy = move->m_strategy;
    m_targetPosition = move->m_targetPosition;
    return true;
}

std::int32_t CStepperCmdMove::getCalculatedTimeUs()
{
    // The calculator takes precedence and needs no strategy. It gets the distance without its
    // sign, so both directions cost the same.
    if (m_calculator != nullptr) return m_calculator->getExactTime(std::abs(getStepsToGo()));
    if (m_strategy.isNull()) return 0;
    const std::int32_t budget = m_trigger == nullptr ? 3000 : getWindowTimeUs();
    // What the dry run used up is the time: 3000 µs less 800 left gives 2200 µs.
    return budget - budgetLeft(m_strategy, getStepsToGo(), budget);
}

// Calibrate

CStepperCmdCalibrate::CStepperCmdCalibrate(IStepperCmdTrigger* trigger, IStepperCmdExecutor* executor,
                                           IOPI::CStepperRampStrategyRef strategy, std::int32_t calibrationPosition,
                                           std::int32_t steps, std::int32_t* position)
    : IStepperCmd(trigger, executor), m_steps(steps), m_position(position), m_calibrationPosition(calibrationPosition),
      m_strategy(std::move(strategy))
{
    QEL_ASSERT(executor != nullptr);
}

// The step count is replaced, not added: a run of 400 steps that merges one of 100 goes 100. The
// position pointer remains this command's own.
bool CStepperCmdCalibrate::merge(IStepperCmd* other)
{
    auto* calibrate = dynamic_cast<CStepperCmdCalibrate*>(other);
    if (calibrate == nullptr || calibrate->m_trigger != m_trigger || calibrate->m_executor != m_executor) return false;
    m_strategy = calibrate->m_strategy;
    m_calibrationPosition = calibrate->m_calibrationPosition;
    m_steps = calibrate->m_steps;
    return true;
}

std::int32_t CStepperCmdCalibrate::getCalculatedTimeUs()
{
    if (m_strategy.isNull()) return 0;
    // The dry run starts from 0, so its result is the negative ramp time: a ramp of 2500 µs gives
    // 10000 + 2500 = 12500 µs.
    return 10000 - budgetLeft(m_strategy, m_steps, 0);
}

void CStepperCmdCalibrate::onExecuted()
{
    // This blocks the thread that delivers the executor's report.
    OXF::getOSFactory()->sleep(10);
    // Written before the base class reports, so that whoever hears of the end already reads the
    // calibrated position.
    if (m_position != nullptr) *m_position = m_calibrationPosition;
    IStepperCmd::onExecuted();
}

// Script

CStepperCmdScript::CStepperCmdScript(IStepperCmdTrigger* trigger, IStepperCmdExecutor* executor, std::string scriptName,
                                     const std::int32_t* position)
    : IStepperCmd(trigger, executor), m_position(position), m_scriptName(std::move(scriptName))
{
}

// Nothing is copied, since a match already has the same script name; true only tells the caller
// that the newer command adds nothing.
bool CStepperCmdScript::merge(IStepperCmd* other)
{
    auto* script = dynamic_cast<CStepperCmdScript*>(other);
    return script != nullptr && script->m_scriptName == m_scriptName && script->m_trigger == m_trigger &&
           script->m_executor == m_executor;
}

// Composite

// The statechart as its rows; in done nothing happens any more.
struct CStepperCmdComposite::CChart : OXF::OMChartOf<CStepperCmdComposite, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {kRoot},
        {kIdle,          kRoot},
        {kPreparingCmd1, kRoot},
        {kCmd1Prepared,  kRoot},
        {kExecutingCmd1, kRoot},
        {kPreparingCmd2, kRoot},
        {kExecutingCmd2, kRoot},
        {kDone,          kRoot},
    };
    // The state gives the prepared event its meaning: in kIdle it is the composite's own prepare
    // call, in the preparing states the report of a part. In kCmd1Prepared it prepares the first
    // part again, without takeOverFirst, as the callback is already set. The second part runs on
    // its prepared report and waits for no further trigger.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source        trigger                          guard  actions                                target
        {kIdle,          evStepperCmdPrepared::eventId,   {},    {&S::takeOverFirst, &S::prepareFirst}, kPreparingCmd1},
        {kPreparingCmd1, evStepperCmdPrepared::eventId,   {},    &S::reportPrepared,                    kCmd1Prepared},
        {kCmd1Prepared,  evStepperCmdTriggered::eventId,  {},    &S::executeFirst,                      kExecutingCmd1},
        {kCmd1Prepared,  evStepperCmdPrepared::eventId,   {},    &S::prepareFirst,                      kPreparingCmd1},
        {kExecutingCmd1, evStepperCmdDone::eventId,       {},    &S::handOverToSecond,                  kPreparingCmd2},
        {kPreparingCmd2, evStepperCmdPrepared::eventId,   {},    &S::executeSecond,                     kExecutingCmd2},
        {kExecutingCmd2, evStepperCmdDone::eventId,       {},    &S::reportDone,                        kDone},
    };
};

CStepperCmdComposite::CStepperCmdComposite(IStepperCmdTrigger* trigger, IStepperCmd* first, IStepperCmd* second,
                                           OXF::OMThread* thread)
    : OMTableReactive(thread), IStepperCmd(trigger, nullptr), m_first(first), m_second(second)
{
    QEL_ASSERT(first != nullptr && second != nullptr);
    QEL_ASSERT(thread != nullptr);
    // With the composite's trigger in both parts, their merge checks, which compare triggers,
    // accept newer commands made for that trigger.
    m_first->setTrigger(trigger);
    m_second->setTrigger(trigger);
    makeChart(CChart::table());
    const bool started = startBehavior();
    QEL_ASSERT(started);
}

CStepperCmdComposite::~CStepperCmdComposite()
{
    // The events are members of this object, so queued ones must be withdrawn before it goes, and
    // before the actions lose their parts.
    cancelEvents();
    delete m_first;
    delete m_second;
}

void CStepperCmdComposite::prepare()
{
    // Returns without preparing anything; the chart acts when it takes the event.
    send(&m_evPrepared);
}

void CStepperCmdComposite::execute()
{
    send(&m_evTriggered);
}

bool CStepperCmdComposite::merge(IStepperCmd* other)
{
    // Another composite is first matched part by part. A single command is offered to the first
    // part and only on refusal to the second, so at most one of them takes it.
    if (auto* composite = dynamic_cast<CStepperCmdComposite*>(other)) {
        if (m_first->merge(composite->m_first) && m_second->merge(composite->m_second)) return true;
    }
    return m_first->merge(other) || m_second->merge(other);
}

std::int32_t CStepperCmdComposite::getCalculatedTimeUs()
{
    return m_first->getCalculatedTimeUs() + m_second->getCalculatedTimeUs();
}

void CStepperCmdComposite::onCmdDone()
{
    send(&m_evDone);
}

void CStepperCmdComposite::onCmdPrepared()
{
    send(&m_evPrepared);
}

void CStepperCmdComposite::takeOverFirst()
{
    m_first->setCB(this);
}

void CStepperCmdComposite::prepareFirst()
{
    m_first->prepare();
}

void CStepperCmdComposite::executeFirst()
{
    m_first->execute();
}

void CStepperCmdComposite::handOverToSecond()
{
    // Both parts report through the same events, so the first is detached before the second is
    // attached; a late report of the first would otherwise count as the second's.
    m_first->setCB(nullptr);
    m_second->setCB(this);
    m_second->prepare();
}

void CStepperCmdComposite::executeSecond()
{
    m_second->execute();
}

void CStepperCmdComposite::reportPrepared()
{
    // Runs again after each repeated preparation of the first part.
    IStepperCmd::onPrepared();
}

void CStepperCmdComposite::reportDone()
{
    // Reached only from the second part's end; the first part's end leads to handOverToSecond.
    IStepperCmd::onExecuted();
}

}  // namespace UHD
