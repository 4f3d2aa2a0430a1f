// One condition item of a condition set as its set checker sees it: while active it observes
// the item (raising the item's observer count), announces the item's violations and passes
// the item's state changes to the checker; at any time it turns the user's answer to the
// shown item into a new item state (confirmed) or a cancellation of the set.
#pragma once

#include <cstdint>

#include "commands/CCVI/CMsgCCVConditionItemStateChanged.h"
#include "commands/CCVI/ConditionItemMessages.h"

namespace CCV {

// What a sensor tells its set checker.
class CConditionSensorCB {
public:
    virtual ~CConditionSensorCB();
    virtual void onUserCancelled() = 0;
    virtual void onFulfilled() = 0;
    virtual void onViolated() = 0;
};

class CConditionItemStateSensor : public CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedReceiver,
                                  public CCVI::CMsgCCVConditionItemUserConfirmed::CMsgCCVConditionItemUserConfirmedReceiver,
                                  public CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender,
                                  public CCVI::CMsgCCVConditionItemViolated::CMsgCCVConditionItemViolatedSender,
                                  public CCVI::CMsgCCVConditionItemUserCancelled::CMsgCCVConditionItemUserCancelledReceiver {
public:
    // An item 1 to 69 (another is a failed check); inactive and unsubscribed
    // (MSGI::makeSubscribed).
    explicit CConditionItemStateSensor(std::int32_t item);
    // To the user's answers; to the item's states only while active.
    void subscribe();
    // Stops observing when active.
    ~CConditionItemStateSensor() override;

    void setCallback(CConditionSensorCB* callback) { m_callback = callback; }
    std::int32_t getItem() const { return m_item; }
    bool isActive() const { return m_active; }
    // Observes the item: announces that it needs the user's confirmation, and its violation.
    void activate();
    void deactivate();
    // Announces the item's violation again, when it is violated.
    void announceViolation();
    // Active, and not an item that a monitor parameter switches off in run mode Sewing.
    bool isRelevant() const;
    // The item's last state, where relevant and reported; else true.
    bool isFulfilled() const;

    void receive(const CCVI::CMsgCCVConditionItemStateChanged& message) override;
    void receive(const CCVI::CMsgCCVConditionItemUserConfirmed& message) override;
    void receive(const CCVI::CMsgCCVConditionItemUserCancelled& message) override;

private:
    using StateReceiver = CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedReceiver;
    using ConfirmedReceiver = CCVI::CMsgCCVConditionItemUserConfirmed::CMsgCCVConditionItemUserConfirmedReceiver;
    using CancelledReceiver = CCVI::CMsgCCVConditionItemUserCancelled::CMsgCCVConditionItemUserCancelledReceiver;
    using StateSender = CCVI::CMsgCCVConditionItemStateChanged::CMsgCCVConditionItemStateChangedSender;
    using ViolationSender = CCVI::CMsgCCVConditionItemViolated::CMsgCCVConditionItemViolatedSender;

    std::int32_t m_item;
    bool m_active = false;
    CConditionSensorCB* m_callback = nullptr;
};

}  // namespace CCV
