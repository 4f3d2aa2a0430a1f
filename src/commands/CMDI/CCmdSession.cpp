/*
 * Holds what the commands of one script share: nesting depth, running command, context objects
 * and, in one of those contexts, the variables. Contexts are found by class and owned by the
 * session until its end. abortSession only hands the request to the owner's callback, and the two
 * notify methods pass the script's outcome to the contexts. A variable change goes straight from
 * setVariable to the observers.
 */
#include "commands/CMDI/CCmdSession.h"

#include <algorithm>

#include "commands/CMDI/CCmdTracer.h"
#include "commands/CMDI/CallingThread.h"
#include "commands/CMDI/ICmd.h"
#include "commands/CMDI/NumberConversion.h"
#include "framework/OXF/OMThread.h"
#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"

namespace CMDI {

namespace {

std::atomic<std::uint32_t> s_lastSessionId{0};

}  // namespace

ICmdContext::~ICmdContext() = default;
ICmdSessionCB::~ICmdSessionCB() = default;
CCmdSession::CVariableContext::IVariableChangedCB::~IVariableChangedCB() = default;

CCmdSession::CCmdSession(OXF::OMThread* thread, ICmdSessionCB* callback)
    : m_thread(thread),
      m_threadId(thread != nullptr ? thread->getOSThreadId() : 0),
      m_callback(callback),
      m_sessionId(s_lastSessionId.fetch_add(1) + 1)
{
    QEL_ASSERT(thread != nullptr);
    QEL_ASSERT(thread != OXF::getMainThread());
}

CCmdSession::~CCmdSession()
{
    for (ICmdContext* context : m_contexts) delete context;
}

std::int32_t CCmdSession::getDepth() const
{
    // The parts are read one after the other and may change in between, so their sum can be below
    // 0 for a moment; the clamp hides that.
    return std::max(0, m_ownDepth.load(std::memory_order_relaxed) + m_foreignDepth.load(std::memory_order_relaxed));
}

// Each part takes the change that keeps the sum at the clamped value.
void CCmdSession::changeDepth(std::int32_t step)
{
    if (m_threadId != 0 && m_threadId == callingThreadId()) {
        const std::int32_t own = m_ownDepth.load(std::memory_order_relaxed);
        const std::int32_t depth = own + m_foreignDepth.load(std::memory_order_relaxed);
        // The new own part may be negative: with own 1, foreign 1 and step -3 the depth 2 becomes
        // 0, so own is stored as 1 + 0 - 2 = -1 and the sum is 0.
        m_ownDepth.store(own + std::max(0, depth + step) - depth, std::memory_order_relaxed);
        return;
    }
    std::int32_t foreign = m_foreignDepth.load(std::memory_order_relaxed);
    // A failed exchange loads the current foreign part into foreign, so each try works out the
    // clamp from fresh values.
    for (;;) {
        const std::int32_t depth = m_ownDepth.load(std::memory_order_relaxed) + foreign;
        if (m_foreignDepth.compare_exchange_weak(foreign, foreign + std::max(0, depth + step) - depth,
                                                 std::memory_order_relaxed)) {
            return;
        }
    }
}

void CCmdSession::addContext(ICmdContext* context)
{
    QEL_ASSERT(context != nullptr);
    QEL_ASSERT(std::find(m_contexts.begin(), m_contexts.end(), context) == m_contexts.end());
    m_contexts.push_back(context);
}

CCmdSession::CVariableContext* CCmdSession::getVariableContext(bool create)
{
    auto* variables = findContext<CVariableContext>();
    if (variables == nullptr && create) addContext(variables = new CVariableContext);
    return variables;
}

void CCmdSession::abortSession()
{
    if (m_callback != nullptr) m_callback->onAbortSession();
}

void CCmdSession::notifyContextsFailed()
{
    // The vector is walked directly, so a context must not add another one to the session from its
    // callback.
    for (ICmdContext* context : m_contexts) context->onSessionFailed();
}

void CCmdSession::notifyContextsSuccessful()
{
    for (ICmdContext* context : m_contexts) context->onSessionSuccessful();
}

std::string CCmdSession::getStatusText() const
{
    ICmd* running = getRunningCommand();
    if (running == nullptr) return "not running";
    std::string text = ICmd::CTracer::render(*running, true);
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

bool CCmdSession::CVariableContext::getVariable(const std::string& name, double& value) const
{
    const auto found = m_variables.find(name);
    if (found == m_variables.end()) return false;
    value = found->second;
    return true;
}

bool CCmdSession::CVariableContext::getVariableAsLong(const std::string& name, std::int32_t& value) const
{
    double number = 0.0;
    if (!getVariable(name, number)) return false;
    value = truncateToLow32(number);
    return true;
}

bool CCmdSession::CVariableContext::hasValue(const std::string& name, double value) const
{
    double stored = 0.0;
    return getVariable(name, stored) && stored == value;
}

void CCmdSession::CVariableContext::setVariable(const std::string& name, double value)
{
    const auto [entry, created] = m_variables.try_emplace(name, value);
    if (!created) {
        // An equal value ends here, so an observer that sets the same value again does not start
        // an endless round. NaN never equals itself and is reported each time.
        if (entry->second == value) return;
        entry->second = value;
    }
    // A copy: an observer may leave the list while it is told.
    const std::vector<IVariableChangedCB*> observers = m_observers;
    // An observer removed during the round is still called from the copy, so it has to stay alive
    // until the round ends.
    for (IVariableChangedCB* observer : observers) observer->onVariableChanged(name, value);
}

void CCmdSession::CVariableContext::addVariableChangedCB(IVariableChangedCB* observer)
{
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end()) m_observers.push_back(observer);
}

void CCmdSession::CVariableContext::removeVariableChangedCB(IVariableChangedCB* observer)
{
    std::erase(m_observers, observer);
}

}  // namespace CMDI
