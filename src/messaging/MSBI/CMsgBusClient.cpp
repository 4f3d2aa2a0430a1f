/*
 * Moves bus messages from the bus thread to the client's own. The bus calls dispatchMsg under its
 * lock, which only queues an evDispatchMsg; the client's thread takes that event in Listening,
 * which calls onDispatchMsg and through it the visitor operation.
 */
#include "messaging/MSBI/CMsgBusClient.h"

#include "framework/OXF/OXF.h"
#include "framework/TCSI/Assertion.h"

namespace MSBI {

CMsgBusClient::CMsgBusClient(OXF::OMThread* thread) : OMReactive(thread)
{
    m_root = new CMsgBusClient_ROOT(*this);
    m_listening = new CMsgBusClient_Listening(*this, m_root);
    setRootState(m_root);
}

CMsgBusClient::~CMsgBusClient()
{
    // Must precede the deletes and not wait for CMsgHandler's destructor: until then the bus may
    // still call dispatchMsg on a client half destroyed. The base's later call finds nothing
    // subscribed.
    unsubscribeOnDestruction();
    delete m_listening;
    delete m_root;
}

bool CMsgBusClient::startBehavior()
{
    QEL_ASSERT(getThread() != OXF::getMainThread());
    return OMReactive::startBehavior();
}

void CMsgBusClient::dispatchMsg(const IMsg& message)
{
    const bool queued = send(new evDispatchMsg(message));
    QEL_ASSERT(queued);
}

void CMsgBusClient::onDispatchMsg(const IMsg& message)
{
    message.accept(*this);
}

int CMsgBusClient_ROOT::enterDefault()
{
    enterState();
    return m_owner.m_listening->enterDefault();
}

CMsgBusClient_Listening::CMsgBusClient_Listening(CMsgBusClient& owner, OXF::OMComponentState* root)
    : OMLeafState(root, root), m_owner(owner)
{
}

int CMsgBusClient_Listening::takeEvent()
{
    OXF::IOxfEvent* event = m_owner.getCurrentEvent();
    if (!event->isTypeOf(evDispatchMsg::eventId)) return OMLeafState::takeEvent();
    m_owner.onDispatchMsg(*static_cast<evDispatchMsg*>(event)->message.get());
    return OXF::IOxfReactive::eventConsumed;
}

}  // namespace MSBI
