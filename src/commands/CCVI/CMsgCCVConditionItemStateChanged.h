// The state of one condition item as a condition server reports it: fulfilled or not, and
// whether the user must confirm it. A state reaches the receivers only when it differs from
// the last one delivered for the item, from whichever sender. The class keeps, process-wide
// and under its channel's lock, the last state of every item, the number of observers of
// every item (the condition item sensors raise and lower it) and the violation report limits.
//
//     CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender server;
//     server.send(std::int32_t(20), true, false);               // item 20 "FeedDogRaised"
//     bool raised = CCVI::CMsgCCVConditionItemStateChanged::isFulfilled(20);
#pragma once

#include "commands/CCVI/TConditionItemMessage.h"

namespace CCVI {

class CMsgCCVConditionItemStateChanged : public TConditionItemMessage<CMsgCCVConditionItemStateChanged> {
    QEL_MESSAGE(CMsgCCVConditionItemStateChanged);

    CMsgCCVConditionItemStateChanged() = default;
    CMsgCCVConditionItemStateChanged(std::int32_t item, bool fulfilled, bool needsUserConfirmation)
        : TConditionItemMessage(item), m_fulfilled(fulfilled), m_needsUserConfirmation(needsUserConfirmation)
    {
    }

    bool getFulFilled() const { return m_fulfilled; }
    bool getNeedsUserConfirmation() const { return m_needsUserConfirmation; }
    void serialize(SERI::ISerContext& context) override;
    // Keeps a new state of the item and delivers it; a repeated state counts as delivered
    // and reaches nobody.
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;

    // The last delivered state of the item; true and false when none was.
    static bool isFulfilled(std::int32_t item);
    static bool needsUserConfirmation(std::int32_t item);
    // The item's observer count is above 0; an index above 69 is a failed check.
    static bool isObserved(std::int32_t item);
    // One observer more or less; an index above 69 or a count below 0 is a failed check.
    static void changeObserverCount(std::int32_t item, bool add);
    // -1: every violation is reported, 0: none, n: the next n.
    static void setViolationReportLimit(std::int32_t item, std::int32_t count);
    static std::int32_t getViolationReportLimit(std::int32_t item);
    // For the delivery of a violation: whether it may be reported (a positive limit counts down).
    static bool takeViolationReport(std::int32_t item);
    static const char* nameOf(std::int32_t item) { return conditionItemName(item); }
    // For tests: forgets every state, count and limit.
    static void resetItemStates();

private:
    bool m_fulfilled = false;
    bool m_needsUserConfirmation = false;
};

}  // namespace CCVI
