/*
 * Runs a vote among the connected receivers before a start. Delivering the request marks every
 * entry pending; each party then confirms or denies through its receiver, which passes the call to
 * the single manager. The manager sends Ok once no entry is pending, or Failed at the first
 * denial, and its outstanding flag limits a request to one answer.
 */
#include "interfaces/UMSI/BeforeStartMessages.h"

#include <algorithm>

#include "framework/OXF/OMProtected.h"

namespace UMSI {

QEL_DEFINE_MESSAGE(CMsgUMSImmediatelyBeforeStartFailed);
QEL_DEFINE_MESSAGE(CMsgUMSImmediatelyBeforeStartOk);
QEL_DEFINE_MESSAGE(CMsgUMSImmediatelyBeforeStart);

namespace {

OXF::OMProtected& managerLock()
{
    // The manager's static operations all take this one lock, the class channel's own mutex;
    // answerIfDecided and trace run with it already held.
    return CMsgUMSImmediatelyBeforeStart::getClassChannel().getMutex();
}

}  // namespace

bool CMsgUMSImmediatelyBeforeStart::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    // Marking comes before delivery, since a confirmation given while the message is being handled
    // would otherwise be overwritten by the marking. With nobody connected, Ok is sent before the
    // request itself goes on.
    CImmediatelyBeforeStartManager::requestConfirmations();
    return IMessage::deliver(receivers, addressee);
}

CMsgUMSImmediatelyBeforeStart::CMsgUMSImmediatelyBeforeStartReceiver::CMsgUMSImmediatelyBeforeStartReceiver()
    : TMsgReceiver(NotSubscribed{})
{
    CImmediatelyBeforeStartManager::removeReceiver(*this);
}

CMsgUMSImmediatelyBeforeStart::CMsgUMSImmediatelyBeforeStartReceiver::~CMsgUMSImmediatelyBeforeStartReceiver()
{
    // The manager keeps plain pointers to its parties, so the entry must go before the object
    // does.
    disconnect();
}

void CMsgUMSImmediatelyBeforeStart::CMsgUMSImmediatelyBeforeStartReceiver::connect()
{
    // Subscribing first means that a request never waits for a party that has not yet subscribed
    // to it.
    subscribe();
    CImmediatelyBeforeStartManager::addReceiver(*this);
}

void CMsgUMSImmediatelyBeforeStart::CMsgUMSImmediatelyBeforeStartReceiver::disconnect()
{
    // A request arriving between these two calls may still wait for this party; removing the entry
    // ends that wait.
    unsubscribe();
    CImmediatelyBeforeStartManager::removeReceiver(*this);
}

void CMsgUMSImmediatelyBeforeStart::CMsgUMSImmediatelyBeforeStartReceiver::confirm()
{
    CImmediatelyBeforeStartManager::confirm(*this);
}

void CMsgUMSImmediatelyBeforeStart::CMsgUMSImmediatelyBeforeStartReceiver::deny()
{
    CImmediatelyBeforeStartManager::deny(*this);
}

CImmediatelyBeforeStartManager& CImmediatelyBeforeStartManager::instance()
{
    // Never destroyed: parties may leave up to the end of the process.
    static CImmediatelyBeforeStartManager* const manager = new CImmediatelyBeforeStartManager;
    return *manager;
}

void CImmediatelyBeforeStartManager::addReceiver(Party& party)
{
    OXF::OMResourceGuard guard(managerLock());
    std::vector<Entry>& entries = instance().m_entries;
    const bool known = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.party == &party; });
    // A party that joins during an outstanding request is not awaited for it; one already listed
    // keeps its pending flag.
    if (!known) entries.push_back({false, &party});
}

void CImmediatelyBeforeStartManager::removeReceiver(Party& party)
{
    OXF::OMResourceGuard guard(managerLock());
    CImmediatelyBeforeStartManager& manager = instance();
    std::erase_if(manager.m_entries, [&](const Entry& e) { return e.party == &party; });
    // The party that left may have been the last one awaited.
    manager.answerIfDecided();
}

void CImmediatelyBeforeStartManager::requestConfirmations()
{
    OXF::OMResourceGuard guard(managerLock());
    CImmediatelyBeforeStartManager& manager = instance();
    // A request made while another is outstanding starts the vote again: if A had confirmed and B
    // had not, both are awaited anew, and a single answer serves both requests.
    for (Entry& entry : manager.m_entries) entry.pending = true;
    manager.m_outstanding = true;
    manager.answerIfDecided();
}

void CImmediatelyBeforeStartManager::confirm(Party& party)
{
    OXF::OMResourceGuard guard(managerLock());
    CImmediatelyBeforeStartManager& manager = instance();
    manager.trace("Confirmed by ", party);
    // With A and B pending, A's confirmation leaves B awaited and sends nothing; B's then brings
    // the Ok. Without an outstanding request a confirmation sends nothing.
    for (Entry& entry : manager.m_entries) {
        if (entry.party == &party) entry.pending = false;
    }
    manager.answerIfDecided();
}

void CImmediatelyBeforeStartManager::deny(Party& party)
{
    OXF::OMResourceGuard guard(managerLock());
    CImmediatelyBeforeStartManager& manager = instance();
    manager.trace("Denied by ", party);
    // One denial decides for everyone: the flags are cleared, and later confirmations or denials
    // find nothing outstanding and send no second answer.
    for (Entry& entry : manager.m_entries) entry.pending = false;
    if (!manager.m_outstanding) return;
    manager.m_outstanding = false;
    manager.CMsgUMSImmediatelyBeforeStartFailed::CMsgUMSImmediatelyBeforeStartFailedSender::send();
}

bool CImmediatelyBeforeStartManager::isRequestOutstanding()
{
    // The result describes the moment of the call; another thread may open or settle a request as
    // soon as the lock is released.
    OXF::OMResourceGuard guard(managerLock());
    return instance().m_outstanding;
}

// Ok for the outstanding request once nobody is awaited any more.
void CImmediatelyBeforeStartManager::answerIfDecided()
{
    if (!m_outstanding) return;
    if (std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.pending; })) return;
    // Cleared before the send, so a call that comes back into the manager from it cannot send the
    // answer again.
    m_outstanding = false;
    CMsgUMSImmediatelyBeforeStartOk::CMsgUMSImmediatelyBeforeStartOkSender::send();
}

void CImmediatelyBeforeStartManager::trace(const char* text, Party& party)
{
    TCSI::CTraceChannel& channel = CMsgUMSImmediatelyBeforeStart::getClassChannel().getTraceChannel();
    QEL_TRACE(channel, TCSI::Level::Info, TCSI::Category::In, text, party.getReceiverName());
}

}  // namespace UMSI
