// The script commands on one condition item, named by "ConditionItemName" from the item
// table (a name that is not in it, or "UNDEFINED", fails with "Invalid ConditionItemName!"):
// whether the item is fulfilled (CCmdCCVConditionItemIsFulfilled), whether anybody observes it
// (CCmdCCVIsConditionItemObserved), both at once, and the wait for the user's answer to the
// shown item (CCmdCCVWaitOnUserConfirmation: confirmed succeeds, cancelled fails).
#pragma once

#include <cstdint>
#include <string>

#include "commands/CCVI/ConditionItemMessages.h"
#include "commands/CMDI/CommandClass.h"
#include "commands/CMDI/TCmdReceiver.h"

namespace CCVI {

// The frame of the three: the item's name and its lookup.
class CConditionItemCmd : public CMDI::ICmd {
public:
    void serialize(SERI::ISerContext& context) override;

protected:
    // The item's index, or 0 after the trace line of an invalid name.
    std::int32_t lookUpItem();

    std::string m_conditionItemName;
};

// Succeeds when the item holds a state now.
class CItemStateCmd : public CConditionItemCmd {
public:
    void execute() override;

protected:
    virtual bool holds(std::int32_t item) const = 0;
};

class CCmdCCVConditionItemIsFulfilled : public CMDI::TCmd<CCmdCCVConditionItemIsFulfilled, CItemStateCmd> {
    QEL_COMMAND(CCmdCCVConditionItemIsFulfilled);

private:
    bool holds(std::int32_t item) const override;
};

class CCmdCCVIsConditionItemObserved : public CMDI::TCmd<CCmdCCVIsConditionItemObserved, CItemStateCmd> {
    QEL_COMMAND(CCmdCCVIsConditionItemObserved);

private:
    bool holds(std::int32_t item) const override;
};

class CCmdCCVWaitOnUserConfirmation : public CMDI::TCmd<CCmdCCVWaitOnUserConfirmation, CConditionItemCmd> {
    QEL_COMMAND(CCmdCCVWaitOnUserConfirmation);

    void execute() override;
    void doTerminate() override;

private:
    void onConfirmed(const CMsgCCVConditionItemUserConfirmed& answer);
    void onCancelled(const CMsgCCVConditionItemUserCancelled& answer);

    CMDI::TCmdReceiver<CMsgCCVConditionItemUserConfirmed, CCmdCCVWaitOnUserConfirmation> m_confirmed{
        *this, &CCmdCCVWaitOnUserConfirmation::onConfirmed};
    CMDI::TCmdReceiver<CMsgCCVConditionItemUserCancelled, CCmdCCVWaitOnUserConfirmation> m_cancelled{
        *this, &CCmdCCVWaitOnUserConfirmation::onCancelled};
};

}  // namespace CCVI
