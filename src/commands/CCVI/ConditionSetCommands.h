// The script commands on condition sets. CCmdCCVCheckConditionSet checks a set once and ends
// with the condition manager's answer. CCmdCCVCheckAndAssertConditionSet asserts a set and
// waits until its result equals "Result" (true: every item fulfilled, false: a violation),
// failing on the user's cancellation of the set, on time-out, or at once with "TimeoutMs" 0;
// every end withdraws the assertion, termination included.
#pragma once

#include <cstdint>
#include <string>

#include "commands/CCVI/ConditionSetMessages.h"
#include "commands/CMDI/CommandClass.h"
#include "commands/CMDI/TCmdReceiver.h"

namespace CCVI {

class CCmdCCVCheckAndAssertConditionSet : public CMDI::TCmd<CCmdCCVCheckAndAssertConditionSet> {
    QEL_COMMAND(CCmdCCVCheckAndAssertConditionSet);

    ~CCmdCCVCheckAndAssertConditionSet() override;
    void serialize(SERI::ISerContext& context) override;
    void execute() override;
    void onTimeout() override;
    void doTerminate() override;

private:
    void onResult(const CMsgCCVConditionSetResult& result);
    void onCancelled(const CMsgCCVConditionSetUserCancelled& cancelled);
    void finish(bool successful);
    void withdraw();

    std::string m_conditionSetName;
    std::int32_t m_timeoutMs = 0;
    bool m_result = false;
    bool m_query = false;
    bool m_asserted = false;
    // Built together, so that the assertion and its withdrawal carry the same thread.
    CMsgCCVCheckAndAssertConditionSet::CMsgCCVCheckAndAssertConditionSetSender m_assert;
    CMsgCCVIgnoreConditionSet::CMsgCCVIgnoreConditionSetSender m_ignore;
    CMDI::TCmdReceiver<CMsgCCVConditionSetResult, CCmdCCVCheckAndAssertConditionSet> m_results{
        *this, &CCmdCCVCheckAndAssertConditionSet::onResult};
    CMDI::TCmdReceiver<CMsgCCVConditionSetUserCancelled, CCmdCCVCheckAndAssertConditionSet> m_cancels{
        *this, &CCmdCCVCheckAndAssertConditionSet::onCancelled};
};

class CCmdCCVCheckConditionSet : public CMDI::TCmd<CCmdCCVCheckConditionSet> {
    QEL_COMMAND(CCmdCCVCheckConditionSet);

    void serialize(SERI::ISerContext& context) override;
    void execute() override;
    void doTerminate() override { m_results.unsubscribe(); }

private:
    void onResult(const CMsgCCVConditionSetResult& result);

    std::string m_conditionSetName;
    bool m_query = false;
    CMsgCCVCheckConditionSet::CMsgCCVCheckConditionSetSender m_check;
    CMDI::TCmdReceiver<CMsgCCVConditionSetResult, CCmdCCVCheckConditionSet> m_results{
        *this, &CCmdCCVCheckConditionSet::onResult};
};

}  // namespace CCVI
