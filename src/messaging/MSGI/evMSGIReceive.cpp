#include "messaging/MSGI/evMSGIReceive.h"

#include "framework/TCSI/Assertion.h"
#include "messaging/MSGI/IMessage.h"

namespace MSGI {

evMSGIReceive::evMSGIReceive(Embedded) : m_embedded(true) {}

evMSGIReceive::evMSGIReceive() : m_embedded(false) {}

evMSGIReceive::~evMSGIReceive()
{
    // Only the heap one can still hold its message here (deleted unqueued).
    if (m_message != nullptr && !m_embedded) m_message->release();
}

void evMSGIReceive::hold(IMsgReceiver& receiver, const IMessage& message)
{
    QEL_ASSERT(m_message == nullptr);
    // A cancelled dispatch changed the id; the embedded one is used again and again.
    setId(eventId);
    setDestination(nullptr);
    message.addRef();
    m_receiver = &receiver;
    m_message = &message;
}

void evMSGIReceive::disposeIfDynamic()
{
    const IMessage* message = m_message;
    m_message = nullptr;
    m_receiver = nullptr;
    if (m_embedded) {
        // Handing it back first: the release may free the message and this event with it.
        if (message != nullptr) message->giveBackReceiveEvent();
    } else {
        delete this;
    }
    if (message != nullptr) message->release();
}

}  // namespace MSGI
