// The needle-bar clutch's check: waits until the clutch reports the state Clutched, by the
// TimeoutMs rule of waiting checks; before any report the clutch counts as clutched.
#pragma once

#include "commands/CMDI/CommandClass.h"
#include "commands/CMDI/MessageCommands.h"
#include "interfaces/NBCI/NeedleBarClutchMessages.h"

namespace NBCI {

class CCmdNBCState : public CMDI::TCmd<CCmdNBCState, CMDI::TMessageWaitCmd<CMsgNBCStateChanged>> {
    QEL_COMMAND(CCmdNBCState);

    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "Clutched", m_clutched);
        SERI::stream(c, "TimeoutMs", m_timeoutMs);
    }

private:
    bool isFulfilled() override
    {
        const MMU::CRcPtrConst<CMsgNBCStateChanged> last = CMsgNBCStateChanged::getLastMessage();
        return (last.isNull() || last->getNeedleBarClutchStateClutched()) == m_clutched;
    }
    bool matches(const CMsgNBCStateChanged& message) override
    {
        return message.getNeedleBarClutchStateClutched() == m_clutched;
    }

    bool m_clutched = false;
};

}  // namespace NBCI
