// The messages about a shown condition item: its violation, which the user interface shows
// (CMsgCCVConditionItemViolated, delivered within the item's violation report limit), and the
// user's answer, confirmation (CMsgCCVConditionItemUserConfirmed) or cancellation
// (CMsgCCVConditionItemUserCancelled). The item's state is CMsgCCVConditionItemStateChanged.
#pragma once

#include "commands/CCVI/TConditionItemMessage.h"

namespace CCVI {

class CMsgCCVConditionItemViolated : public TConditionItemMessage<CMsgCCVConditionItemViolated> {
    QEL_MESSAGE(CMsgCCVConditionItemViolated);

    CMsgCCVConditionItemViolated() = default;
    explicit CMsgCCVConditionItemViolated(std::int32_t item) : TConditionItemMessage(item) {}

    // Only while the item's report limit lets it through.
    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;
};

class CMsgCCVConditionItemUserConfirmed : public TConditionItemMessage<CMsgCCVConditionItemUserConfirmed> {
    QEL_MESSAGE(CMsgCCVConditionItemUserConfirmed);

    CMsgCCVConditionItemUserConfirmed() = default;
    explicit CMsgCCVConditionItemUserConfirmed(std::int32_t item) : TConditionItemMessage(item) {}

    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;
};

class CMsgCCVConditionItemUserCancelled : public TConditionItemMessage<CMsgCCVConditionItemUserCancelled> {
    QEL_MESSAGE(CMsgCCVConditionItemUserCancelled);

    CMsgCCVConditionItemUserCancelled() = default;
    explicit CMsgCCVConditionItemUserCancelled(std::int32_t item) : TConditionItemMessage(item) {}

    bool deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee) override;
};

}  // namespace CCVI
