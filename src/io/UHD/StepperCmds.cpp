#include "io/UHD/StepperCmds.h"

#include <cstdlib>

#include "framework/OXF/OMOSFactory.h"
#include "framework/OXF/OMStateOf.h"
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
    if (m_calculator != nullptr) return m_calculator->getExactTime(std::abs(getStepsToGo()));
    if (m_strategy.isNull()) return 0;
    const std::int32_t budget = m_trigger == nullptr ? 3000 : getWindowTimeUs();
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
    return 10000 - budgetLeft(m_strategy, m_steps, 0);
}

void CStepperCmdCalibrate::onExecuted()
{
    OXF::getOSFactory()->sleep(10);
    if (m_position != nullptr) *m_position = m_calibrationPosition;
    IStepperCmd::onExecuted();
}

// Script

CStepperCmdScript::CStepperCmdScript(IStepperCmdTrigger* trigger, IStepperCmdExecutor* executor, std::string scriptName,
                                     const std::int32_t* position)
    : IStepperCmd(trigger, executor), m_position(position), m_scriptName(std::move(scriptName))
{
}

bool CStepperCmdScript::merge(IStepperCmd* other)
{
    auto* script = dynamic_cast<CStepperCmdScript*>(other);
    return script != nullptr && script->m_scriptName == m_scriptName && script->m_trigger == m_trigger &&
           script->m_executor == m_executor;
}

// Composite

struct CStepperCmdComposite::CStates {
    explicit CStates(CStepperCmdComposite& owner)
        : root(owner, kRoot), idle(owner, kIdle, &root, &root), preparingCmd1(owner, kPreparingCmd1, &root, &root),
          cmd1Prepared(owner, kCmd1Prepared, &root, &root), executingCmd1(owner, kExecutingCmd1, &root, &root),
          preparingCmd2(owner, kPreparingCmd2, &root, &root), executingCmd2(owner, kExecutingCmd2, &root, &root),
          done(owner, kDone, &root, &root)
    {
    }
    OXF::OMLeafStateOf<CStepperCmdComposite>& leaf(int state)
    {
        OXF::OMLeafStateOf<CStepperCmdComposite>* leaves[] = {&idle,          &idle,          &preparingCmd1,
                                                              &cmd1Prepared,  &executingCmd1, &preparingCmd2,
                                                              &executingCmd2, &done};
        return *leaves[state];
    }
    OXF::OMComponentStateOf<CStepperCmdComposite> root;
    OXF::OMLeafStateOf<CStepperCmdComposite> idle;
    OXF::OMLeafStateOf<CStepperCmdComposite> preparingCmd1;
    OXF::OMLeafStateOf<CStepperCmdComposite> cmd1Prepared;
    OXF::OMLeafStateOf<CStepperCmdComposite> executingCmd1;
    OXF::OMLeafStateOf<CStepperCmdComposite> preparingCmd2;
    OXF::OMLeafStateOf<CStepperCmdComposite> executingCmd2;
    OXF::OMLeafStateOf<CStepperCmdComposite> done;
};

CStepperCmdComposite::CStepperCmdComposite(IStepperCmdTrigger* trigger, IStepperCmd* first, IStepperCmd* second,
                                           OXF::OMThread* thread)
    : OMReactive(thread), IStepperCmd(trigger, nullptr), m_first(first), m_second(second),
      m_states(std::make_unique<CStates>(*this))
{
    QEL_ASSERT(first != nullptr && second != nullptr);
    QEL_ASSERT(thread != nullptr);
    m_first->setTrigger(trigger);
    m_second->setTrigger(trigger);
    setRootState(&m_states->root);
    const bool started = startBehavior();
    QEL_ASSERT(started);
}

CStepperCmdComposite::~CStepperCmdComposite()
{
    cancelEvents();
    delete m_first;
    delete m_second;
}

void CStepperCmdComposite::prepare()
{
    send(&m_evPrepared);
}

void CStepperCmdComposite::execute()
{
    send(&m_evTriggered);
}

bool CStepperCmdComposite::merge(IStepperCmd* other)
{
    if (auto* composite = dynamic_cast<CStepperCmdComposite*>(other)) {
        if (m_first->merge(composite->m_first) && m_second->merge(composite->m_second)) return true;
    }
    return m_first->merge(other) || m_second->merge(other);
}

std::int32_t CStepperCmdComposite::getCalculatedTimeUs()
{
    return m_first->getCalculatedTimeUs() + m_second->getCalculatedTimeUs();
}

bool CStepperCmdComposite::isIn(State state) const
{
    return state == kRoot || m_states->leaf(state).isIn();
}

void CStepperCmdComposite::onCmdDone()
{
    send(&m_evDone);
}

void CStepperCmdComposite::onCmdPrepared()
{
    send(&m_evPrepared);
}

int CStepperCmdComposite::defaultTransition(int)
{
    return m_states->idle.enterDefault();
}

int CStepperCmdComposite::move(int from, int to)
{
    m_states->leaf(from).exitState();
    switch (to) {
    case kPreparingCmd1:
        if (from == kIdle) m_first->setCB(this);
        m_first->prepare();
        break;
    case kCmd1Prepared:
        IStepperCmd::onPrepared();
        break;
    case kExecutingCmd1:
        m_first->execute();
        break;
    case kPreparingCmd2:
        m_first->setCB(nullptr);
        m_second->setCB(this);
        m_second->prepare();
        break;
    case kExecutingCmd2:
        m_second->execute();
        break;
    case kDone:
        IStepperCmd::onExecuted();
        break;
    default:
        break;
    }
    m_states->leaf(to).enterDefault();
    return eventConsumed;
}

int CStepperCmdComposite::takeEventIn(int state)
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    const bool prepared = event->isTypeOf(evStepperCmdPrepared::eventId);
    const bool triggered = event->isTypeOf(evStepperCmdTriggered::eventId);
    const bool done = event->isTypeOf(evStepperCmdDone::eventId);
    switch (state) {
    case kIdle: return prepared ? move(kIdle, kPreparingCmd1) : eventNotConsumed;
    case kPreparingCmd1: return prepared ? move(kPreparingCmd1, kCmd1Prepared) : eventNotConsumed;
    case kCmd1Prepared:
        if (triggered) return move(kCmd1Prepared, kExecutingCmd1);
        return prepared ? move(kCmd1Prepared, kPreparingCmd1) : eventNotConsumed;
    case kExecutingCmd1: return done ? move(kExecutingCmd1, kPreparingCmd2) : eventNotConsumed;
    case kPreparingCmd2: return prepared ? move(kPreparingCmd2, kExecutingCmd2) : eventNotConsumed;
    case kExecutingCmd2: return done ? move(kExecutingCmd2, kDone) : eventNotConsumed;
    default: return eventNotConsumed;
    }
}

}  // namespace UHD
