/*
 * Runs the condition set commands by messages: each subscribes, sends its request and ends later
 * in a handler that matches the set name, since results of other sets arrive too. In the asserting
 * command every end goes through withdraw, where m_asserted pairs one assertion with one
 * withdrawal.
 */
#include "commands/CCVI/ConditionSetCommands.h"

#include "serialisation/SERI/Serialize.h"

namespace CCVI {

CCmdCCVCheckAndAssertConditionSet::~CCmdCCVCheckAndAssertConditionSet()
{
    withdraw();
}

void CCmdCCVCheckAndAssertConditionSet::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "ConditionSetName", m_conditionSetName);
    SERI::stream(context, "TimeoutMs", m_timeoutMs);
    SERI::stream(context, "Result", m_result);
    SERI::streamOptional(context, "Query", m_query, false);
}

void CCmdCCVCheckAndAssertConditionSet::execute()
{
    // Subscribed before the send, so that an answer given at once is not missed.
    m_results.subscribe();
    m_cancels.subscribe();
    m_assert.send(m_conditionSetName, m_query);
    m_asserted = true;
    if (m_timeoutMs == 0) {
        finish(false);
    } else if (m_timeoutMs > 0) {
        // A negative value gets here neither way: no time-out is started, and only a result, a
        // cancellation or termination ends the wait.
        startTimeout(m_timeoutMs);
    }
}

void CCmdCCVCheckAndAssertConditionSet::onResult(const CMsgCCVConditionSetResult& result)
{
    if (!isRunning() || result.getConditionName() != m_conditionSetName) return;
    // A result other than the wanted one is no failure, the wait goes on: with m_result false, Ok
    // true is passed over and Ok false succeeds.
    if (result.getOk() == m_result) finish(true);
}

void CCmdCCVCheckAndAssertConditionSet::onCancelled(const CMsgCCVConditionSetUserCancelled& cancelled)
{
    if (isRunning() && cancelled.getConditionName() == m_conditionSetName) finish(false);
}

void CCmdCCVCheckAndAssertConditionSet::onTimeout()
{
    if (isRunning()) finish(false);
}

void CCmdCCVCheckAndAssertConditionSet::doTerminate()
{
    withdraw();
}

void CCmdCCVCheckAndAssertConditionSet::finish(bool successful)
{
    if (successful) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
    withdraw();
}

void CCmdCCVCheckAndAssertConditionSet::withdraw()
{
    m_results.unsubscribe();
    m_cancels.unsubscribe();
    if (!m_asserted) return;
    // Cleared before the send, so that a later call, such as the destructor's, sends nothing.
    m_asserted = false;
    m_ignore.send(m_conditionSetName);
}

void CCmdCCVCheckConditionSet::serialize(SERI::ISerContext& context)
{
    SERI::stream(context, "ConditionSetName", m_conditionSetName);
    SERI::streamOptional(context, "Query", m_query, false);
}

void CCmdCCVCheckConditionSet::execute()
{
    m_results.subscribe();
    m_check.send(m_conditionSetName, m_query);
}

void CCmdCCVCheckConditionSet::onResult(const CMsgCCVConditionSetResult& result)
{
    if (!isRunning() || result.getConditionName() != m_conditionSetName) return;
    m_results.unsubscribe();
    if (result.getOk()) {
        notifySuccessful();
    } else {
        notifyFailed();
    }
}

}  // namespace CCVI
