// Script commands that wait until the shaft security's last report (CCmdUSSCheckState) or its
// last request (CCmdUSSCheckSet) has the expected flag.
#pragma once

#include <cstdint>

#include "commands/CMDI/CommandClass.h"
#include "commands/CMDI/MessageCommands.h"
#include "interfaces/USSI/ShaftSecurityMessages.h"

namespace USSI {

// Compares the flag last reported by the security, or the flag of a newly arriving report, with
// the expected one. Active defaults to false.
class CCmdUSSCheckState : public CMDI::TCmd<CCmdUSSCheckState, CMDI::TMessageWaitCmd<CMsgUSSState>> {
    QEL_COMMAND(CCmdUSSCheckState);

    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "TimeoutMs", m_timeoutMs);
        SERI::stream(c, "Active", m_active);
    }

private:
    // The cached flag is false before the first report, so expecting false is fulfilled even if
    // the security never reported.
    bool isFulfilled() override { return CMsgUSSState::getLastActive() == m_active; }
    bool matches(const CMsgUSSState& message) override { return message.getActive() == m_active; }

    bool m_active = false;
};

// The same wait on the requests: it tells what was asked of the security, not whether the security
// followed.
class CCmdUSSCheckSet : public CMDI::TCmd<CCmdUSSCheckSet, CMDI::TMessageWaitCmd<CMsgUSSSet>> {
    QEL_COMMAND(CCmdUSSCheckSet);

    void serialize(SERI::ISerContext& c) override
    {
        SERI::stream(c, "TimeoutMs", m_timeoutMs);
        SERI::stream(c, "Activate", m_activate);
    }

private:
    bool isFulfilled() override { return CMsgUSSSet::getLastActivate() == m_activate; }
    // Judges the arriving message by its own flag, not by the cache.
    bool matches(const CMsgUSSSet& message) override { return message.getActivate() == m_activate; }

    bool m_activate = false;
};

}  // namespace USSI
