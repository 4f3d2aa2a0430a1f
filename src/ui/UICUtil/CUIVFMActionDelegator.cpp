/*
 * Runs UI actions when a key-code handler reports virtual functions. An adapter registers for one
 * function id and passes its calls to a delegator, which runs the action at once and, if
 * repeatable, again on timer ticks until the release id arrives. Delegators live in a base list or
 * on a stack per function, where a push silences the one below and a pop wakes it. create must
 * come before any add or push, because the delegators take the handler from it, and they must be
 * gone before the handler is deleted, because their adapters unregister through it.
 */
#include "ui/UICUtil/CUIVFMActionDelegator.h"

#include "framework/TCSI/Assertion.h"
#include "interfaces/MACI/CMsgMACSystemModeChanged.h"

namespace UICUtil {

using CAdapter = CUIVFMActionDelegator::CVirtualFunctionAdapter;
using CDelegator = CUIVFMActionDelegator::CActionDelegator;
using CStack = CUIVFMActionDelegator::CActionDelegatorStack;

namespace {

bool isFunctionCode(std::int32_t id)
{
    // The range of the 16-bit code the handler takes; without the test the cast would wrap, and
    // 0x10001 would register as function 1.
    return id >= 0 && id <= 0xFFFF;
}

}  // namespace

// The adapter.

CAdapter::CVirtualFunctionAdapter(VFMI::IKeyCodeHandler* handler, std::int32_t functionId, CActionDelegator* delegator)
    : m_functionId(functionId), m_delegator(delegator), m_handler(handler)
{
    QEL_ASSERT(handler != nullptr);
    QEL_ASSERT(delegator != nullptr);
    // An id no key-code map entry can have registers nothing.
    if (isFunctionCode(functionId)) m_handler->registerVirtualFunctionCB(static_cast<std::uint16_t>(functionId), this);
}

CAdapter::~CVirtualFunctionAdapter()
{
    // Goes through a plain pointer, so the handler has to outlive the adapter.
    m_handler->unregisterVirtualFunctionCB(this);
}

bool CAdapter::onVirtualFunction()
{
    std::int32_t runMode = 0;
    std::int32_t subMode = 0;
    MACI::CMsgMACSystemModeChanged::getCurrentSystemMode(runMode, subMode);
    // While the machine is locked, functions other than unlock are swallowed: the handler gets the
    // same true as for a function that ran, but the delegator hears nothing.
    if (subMode == kMachineLockedSubMode && m_functionId != kUnlockFunction) return true;
    m_delegator->onVirtualFunction(m_functionId);
    return true;
}

// The delegator of one function.

CDelegator::CActionDelegator(VFMI::IKeyCodeHandler* handler, std::int32_t functionId, UICI::IUIAction* action)
    : m_pressFunctionId(functionId), m_action(action)
{
    QEL_ASSERT(handler != nullptr);
    QEL_ASSERT(action != nullptr);
    m_adapters.push_back(std::make_unique<CAdapter>(handler, functionId, this));
}

CDelegator::CActionDelegator(VFMI::IKeyCodeHandler* handler, std::int32_t pressId, std::int32_t releaseId,
                             std::uint32_t repeatInterval, UICI::IUIAction* action)
    : m_repeatInterval(repeatInterval), m_pressFunctionId(pressId), m_releaseFunctionId(releaseId), m_action(action)
{
    QEL_ASSERT(handler != nullptr);
    QEL_ASSERT(action != nullptr);
    // Zero is how onVirtualFunction recognises a delegator without repetition; the release id
    // would then be taken for a press.
    QEL_ASSERT(repeatInterval != 0);
    // Both adapters report to this delegator, which tells press from release by the id passed
    // along.
    m_adapters.push_back(std::make_unique<CAdapter>(handler, pressId, this));
    m_adapters.push_back(std::make_unique<CAdapter>(handler, releaseId, this));
}

CDelegator::~CActionDelegator()
{
    // Adapters unregister in list order, then the action goes.
    for (auto& adapter : m_adapters) adapter.reset();
    // Only empty slots are left here; the loop above sets the order, which a vector does not
    // promise for its elements.
    m_adapters.clear();
}

void CDelegator::run()
{
    m_action->execute(0.0f);
}

void CDelegator::onVirtualFunction(std::int32_t functionId)
{
    // Without an interval there is no hold to track: one call, one run.
    if (m_repeatInterval == 0) {
        if (!m_enabled) return;
        QEL_ASSERT(functionId == m_pressFunctionId);
        run();
        return;
    }
    // Looked at before the enabled flag, so a release ends the hold even on a disabled delegator.
    if (functionId == m_releaseFunctionId) {
        m_countdown = 0;
        return;
    }
    if (!m_enabled) return;
    QEL_ASSERT(functionId == m_pressFunctionId);
    // A second press before the release restarts the one repetition.
    m_countdown = m_repeatInterval + kTickMs;
    // Comes after the countdown is set, because the action may push or pop on this very stack. A
    // push disables this delegator and clears the countdown, which setting it afterwards would
    // start again.
    run();
}

void CDelegator::onTick(std::uint32_t elapsedMs)
{
    if (!m_enabled || m_repeatInterval == 0 || m_countdown == 0) return;
    // With an interval of 300 and ticks of 50, a press sets 350 and the seventh tick runs the
    // action; after that every sixth does. The extra tick makes up for a press falling between two
    // ticks, so the first repetition never comes before the full interval.
    if (m_countdown > elapsedMs) {
        m_countdown -= elapsedMs;
        return;
    }
    // Restarted before the run for the same reason as on a press: the action may disable this
    // delegator.
    m_countdown = m_repeatInterval;
    run();
}

void CDelegator::setEnabled(bool enabled)
{
    m_enabled = enabled;
    // A disabled delegator may miss its release (a push shadows it), so it forgets the hold.
    if (!enabled) m_countdown = 0;
}

// The stack of one function.

CStack::CActionDelegatorStack(VFMI::IKeyCodeHandler* handler, std::int32_t functionId)
    : m_functionId(functionId), m_handler(handler)
{
    QEL_ASSERT(handler != nullptr);
}

// Removes from the top down without waking the delegators below, unlike pop.
CStack::~CActionDelegatorStack()
{
    while (!m_delegators.empty()) m_delegators.pop_back();
}

void CStack::push(std::unique_ptr<CActionDelegator> delegator)
{
    // The covered delegator stays registered with the handler; only its flag keeps it silent. The
    // new one is already built and registered at this point.
    if (!m_delegators.empty()) m_delegators.back()->setEnabled(false);
    m_delegators.push_back(std::move(delegator));
}

void CStack::push(UICI::IUIAction* action)
{
    push(std::make_unique<CActionDelegator>(m_handler, m_functionId, action));
}

void CStack::pushRepeatable(std::int32_t releaseId, std::uint32_t repeatInterval, UICI::IUIAction* action)
{
    push(std::make_unique<CActionDelegator>(m_handler, m_functionId, releaseId, repeatInterval, action));
}

void CStack::pop()
{
    if (m_delegators.empty()) return;
    m_delegators.pop_back();
    // The uncovered delegator starts without a hold, so a key still held down does not repeat
    // until it is pressed again.
    if (!m_delegators.empty()) m_delegators.back()->setEnabled(true);
}

void CStack::remove(UICI::IUIAction* action)
{
    // Searches from the top, so an action pushed twice loses its latest entry first, and only that
    // one.
    for (auto it = m_delegators.end(); it != m_delegators.begin();) {
        --it;
        if ((*it)->getAction() != action) continue;
        // Worked out before the erase, which invalidates the iterator.
        const bool top = it + 1 == m_delegators.end();
        m_delegators.erase(it);
        // With A, B and C pushed in that order, removing C wakes B, while removing B leaves C
        // active and A still covered.
        if (top && !m_delegators.empty()) m_delegators.back()->setEnabled(true);
        return;
    }
}

void CStack::setEnabled(bool enabled)
{
    // Only the top is switched, since waking a covered delegator would let two of them answer the
    // same function. The stack keeps no flag of its own.
    if (!m_delegators.empty()) m_delegators.back()->setEnabled(enabled);
}

// The actions on the stacks.

CUIVFMActionDelegator::CActionPushAction::CActionPushAction(CUIVFMActionDelegator* delegator, std::int32_t functionId,
                                                            UICI::IUIAction* action)
    : m_delegator(delegator), m_functionId(functionId), m_action(action)
{
    QEL_ASSERT(delegator != nullptr);
    QEL_ASSERT(action != nullptr);
}

void CUIVFMActionDelegator::CActionPushAction::execute(float)
{
    // Each execution pushes another delegator, so two executions need two pops.
    m_delegator->pushActionDelegator(m_functionId, m_action.get());
}

CUIVFMActionDelegator::CActionPushRepeatableAction::CActionPushRepeatableAction(CUIVFMActionDelegator* delegator,
                                                                                std::int32_t pressId,
                                                                                std::int32_t releaseId,
                                                                                std::uint32_t repeatInterval,
                                                                                UICI::IUIAction* action)
    : m_delegator(delegator), m_pressId(pressId), m_releaseId(releaseId), m_repeatInterval(repeatInterval), m_action(action)
{
    QEL_ASSERT(delegator != nullptr);
    QEL_ASSERT(action != nullptr);
}

void CUIVFMActionDelegator::CActionPushRepeatableAction::execute(float)
{
    m_delegator->pushRepeatableActionDelegator(m_pressId, m_releaseId, m_repeatInterval, m_action.get());
}

CUIVFMActionDelegator::CActionPopAction::CActionPopAction(CUIVFMActionDelegator* delegator, std::int32_t functionId,
                                                          UICI::IUIAction* action)
    : m_delegator(delegator), m_functionId(functionId), m_action(action)
{
    // The action may be null here, unlike in the push actions; it then means whichever delegator
    // is on top.
    QEL_ASSERT(delegator != nullptr);
}

void CUIVFMActionDelegator::CActionPopAction::execute(float)
{
    if (m_action.isNull()) {
        m_delegator->popActionDelegator(m_functionId);
    } else {
        m_delegator->popActionDelegator(m_functionId, m_action.get());
    }
}

// The delegator.

CUIVFMActionDelegator::CUIVFMActionDelegator(OXF::OMThread* thread) : IUIReactive(thread) {}

CUIVFMActionDelegator::~CUIVFMActionDelegator()
{
    // The order matters: ticks end first, then the delegators unregister, and only then may the
    // handler go. After onTerminate the pointer is null and the delete does nothing.
    stop();
    clearDelegators();
    delete m_keyCodeHandler;
}

void CUIVFMActionDelegator::clearDelegators()
{
    m_baseDelegators.clear();
    m_stacks.clear();
}

void CUIVFMActionDelegator::addActionDelegator(std::int32_t functionId, UICI::IUIAction* action)
{
    // Duplicates are not checked: a second add for the same id puts another delegator beside the
    // first.
    m_baseDelegators.push_back(std::make_unique<CActionDelegator>(m_keyCodeHandler, functionId, action));
}

void CUIVFMActionDelegator::addRepeatableActionDelegator(std::int32_t pressId, std::int32_t releaseId,
                                                         std::uint32_t repeatInterval, UICI::IUIAction* action)
{
    m_baseDelegators.push_back(
        std::make_unique<CActionDelegator>(m_keyCodeHandler, pressId, releaseId, repeatInterval, action));
}

void CUIVFMActionDelegator::removeActionDelegator(std::int32_t functionId)
{
    std::erase_if(m_baseDelegators, [&](const auto& delegator) { return delegator->getFunctionId() == functionId; });
}

void CUIVFMActionDelegator::pushActionDelegator(std::int32_t functionId, UICI::IUIAction* action)
{
    // Built on the first push and kept when it runs empty, so later pushes reuse it. Base
    // delegators of the same id are not disabled by a push.
    std::unique_ptr<CStack>& stack = m_stacks[functionId];
    if (!stack) stack = std::make_unique<CStack>(m_keyCodeHandler, functionId);
    stack->push(action);
}

void CUIVFMActionDelegator::pushRepeatableActionDelegator(std::int32_t pressId, std::int32_t releaseId,
                                                          std::uint32_t repeatInterval, UICI::IUIAction* action)
{
    // Filed under the press id, which is therefore the id to pop with; the release id finds
    // nothing.
    std::unique_ptr<CStack>& stack = m_stacks[pressId];
    if (!stack) stack = std::make_unique<CStack>(m_keyCodeHandler, pressId);
    stack->pushRepeatable(releaseId, repeatInterval, action);
}

void CUIVFMActionDelegator::popActionDelegator(std::int32_t functionId)
{
    const auto found = m_stacks.find(functionId);
    // Uses find, not the index operator, which would leave a null stack in the map for setEnabled
    // and receive to trip over. Popping a function that was never pushed does nothing.
    if (found != m_stacks.end()) found->second->pop();
}

void CUIVFMActionDelegator::popActionDelegator(std::int32_t functionId, UICI::IUIAction* action)
{
    const auto found = m_stacks.find(functionId);
    if (found != m_stacks.end()) found->second->remove(action);
}

void CUIVFMActionDelegator::setEnabled(bool enabled)
{
    for (auto& delegator : m_baseDelegators) delegator->setEnabled(enabled);
    for (auto& [id, stack] : m_stacks) stack->setEnabled(enabled);
}

UICI::IUIAction* CUIVFMActionDelegator::createActionPushAction(std::int32_t functionId, UICI::IUIAction* action)
{
    return new CActionPushAction(this, functionId, action);
}

UICI::IUIAction* CUIVFMActionDelegator::createActionPushRepeatableAction(std::int32_t pressId, std::int32_t releaseId,
                                                                         std::uint32_t repeatInterval,
                                                                         UICI::IUIAction* action)
{
    return new CActionPushRepeatableAction(this, pressId, releaseId, repeatInterval, action);
}

UICI::IUIAction* CUIVFMActionDelegator::createActionPopAction(std::int32_t functionId)
{
    return new CActionPopAction(this, functionId);
}

UICI::IUIAction* CUIVFMActionDelegator::createActionPopAction(std::int32_t functionId, UICI::IUIAction* action)
{
    return new CActionPopAction(this, functionId, action);
}

bool CUIVFMActionDelegator::create()
{
    // A repeated create keeps the existing handler. The plain pointer owns it from here on, until
    // onTerminate or the destructor deletes it.
    if (m_keyCodeHandler == nullptr) m_keyCodeHandler = VFMI::IKeyCodeHandler::create().release();
    return m_keyCodeHandler != nullptr;
}

bool CUIVFMActionDelegator::connect()
{
    return VFMI::IKeyCodeHandler::isAvailable() && IUIReactive::connect();
}

bool CUIVFMActionDelegator::startOnThread(OXF::OMThread* thread)
{
    // The timer ticks come to the thread as well.
    if (thread != nullptr) MSGI::IMsgReceiverThread::setThread(thread);
    // If the base class does not start, the handler is neither moved nor started.
    if (!IUIReactive::startOnThread(thread)) return false;
    QEL_ASSERT(m_keyCodeHandler != nullptr);
    // Moved before it starts, so that handler and timer work on the same thread; the countdowns
    // and stacks have no lock.
    m_keyCodeHandler->moveToThread(thread);
    return m_keyCodeHandler->startBehavior();
}

void CUIVFMActionDelegator::onInitialize(UICI::CUIConfirmationTokenPtr token)
{
    // A second initialise must not start the timer again.
    if (!isRunning()) startPeriodic(kTickMs);
    token = nullptr;
}

void CUIVFMActionDelegator::onDeinitialize(UICI::CUIConfirmationTokenPtr token)
{
    // The pushed stacks go along with the base list, so both must be filled again after the next
    // initialise.
    stop();
    clearDelegators();
    token = nullptr;
}

void CUIVFMActionDelegator::onTerminate()
{
    // The delegators must have been cleared by onDeinitialize before this. Setting null lets
    // create make a new handler.
    delete m_keyCodeHandler;
    m_keyCodeHandler = nullptr;
}

void CUIVFMActionDelegator::receive(const MSGI::CMsgTimer&)
{
    // Counts the nominal tick, not measured time, so late ticks stretch the repetition.
    for (auto& delegator : m_baseDelegators) delegator->onTick(kTickMs);
    for (auto& [id, stack] : m_stacks) {
        // A stack emptied by pops is still in the map and has no top. Covered delegators need no
        // ticks, as disabling them cleared their countdown.
        if (CActionDelegator* top = stack->top()) top->onTick(kTickMs);
    }
}

}  // namespace UICUtil
