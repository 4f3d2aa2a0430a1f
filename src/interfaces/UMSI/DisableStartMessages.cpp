/*
 * Keeps one process-wide set of disabling parties and filters each message through it before
 * receivers see it. deliver updates the set, decides whether the message goes on, and then records
 * the state that isStartDisabled reads under the same channel lock.
 */
#include "interfaces/UMSI/DisableStartMessages.h"

#include <algorithm>
#include <vector>

#include "framework/OXF/OMProtected.h"
#include "messaging/MSGI/MessageCaches.h"

namespace UMSI {

QEL_DEFINE_MESSAGE(CMsgUMSDisableStartResult);
QEL_DEFINE_MESSAGE(CMsgUMSDisableStart);

namespace {

// Under the channel lock.
struct Disabling {
    std::vector<const void*> sources;
    bool disabled = false;
};

// Never destroyed: parties may clear up to the end of the process.
Disabling& disabling()
{
    static Disabling* const state = [] {
        MSGI::listLastValues(&CMsgUMSDisableStart::resetDisabling);
        return new Disabling;
    }();
    return *state;
}

}  // namespace

bool CMsgUMSDisableStart::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    Disabling& state = disabling();
    const auto found = std::find(state.sources.begin(), state.sources.end(), m_source);
    if (m_set) {
        // A party is listed once however often it disables, so a single clear ends its disable.
        if (found == state.sources.end()) state.sources.push_back(m_source);
    } else {
        if (found == state.sources.end()) return true;
        state.sources.erase(found);
        // With parties A and B listed, A's clear leaves B and stops here; B's clear empties the
        // set and goes on to the receivers.
        if (!state.sources.empty()) return true;
    }
    const bool taken = IMessage::deliver(receivers, addressee);
    state.disabled = m_set;
    return taken;
}

bool CMsgUMSDisableStart::isStartDisabled()
{
    OXF::OMResourceGuard guard(getClassChannel().getMutex());
    return disabling().disabled;
}

void CMsgUMSDisableStart::resetDisabling()
{
    OXF::OMResourceGuard guard(getClassChannel().getMutex());
    disabling() = Disabling();
}

}  // namespace UMSI
