/*
 * Delivers the message to receivers filtered by the item id that each has set, and unpacks it into
 * the handler's separate arguments. The filter is changed under the channel's lock.
 */
#include "emulator/PFEI/CMsgPFEItemInitialized.h"

#include "framework/OXF/OMProtected.h"

namespace PFEI {

QEL_DEFINE_MESSAGE_POOL(CMsgPFEItemInitialized, 1000);

bool CMsgPFEItemInitialized::deliver(MSGI::IMsgReceiverList& receivers, MSGI::IMsgReceiver* addressee)
{
    bool taken = false;
    for (MSGI::IMsgReceiver* receiver : receivers.getReceivers()) {
        if (addressee != nullptr && receiver != addressee) continue;
        auto* described = static_cast<CMsgPFEItemInitializedReceiver*>(receiver);
        // An empty id lets messages of every item through. The filter holds for an addressee too.
        if (described->m_itemId.empty() || described->m_itemId == m_itemId) {
            described->offered(*this);
            // One successful post is enough for the message to count as taken.
            if (receiver->postMessage(*receiver, *this)) taken = true;
        }
        // The addressee has had its turn, so the remaining receivers need no look.
        if (addressee != nullptr) break;
    }
    return taken;
}

void CMsgPFEItemInitialized::CMsgPFEItemInitializedReceiver::receive(const CMsgPFEItemInitialized& m)
{
    receive(m.getItemId(), m.getItemType(), m.isOutput(), m.getDescription(), m.getValue(), m.getFactor());
}

void CMsgPFEItemInitialized::CMsgPFEItemInitializedReceiver::receive(const std::string&, std::uint32_t, bool,
                                                                     const std::string&, double, double)
{
}

void CMsgPFEItemInitialized::CMsgPFEItemInitializedReceiver::setItemId(const std::string& itemId)
{
    OXF::OMResourceGuard guard(getChannel().getMutex());
    m_itemId = itemId;
}

std::string CMsgPFEItemInitialized::CMsgPFEItemInitializedReceiver::getItemId() const
{
    OXF::OMResourceGuard guard(getChannel().getMutex());
    // The copy is made while the guard still holds the lock.
    return m_itemId;
}

}  // namespace PFEI
