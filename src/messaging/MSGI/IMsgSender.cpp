/*
 * Sends a message by stamping the sender and its recorded thread into it and handing it to the
 * channel, which lists the sender for as long as it exists.
 */
#include "messaging/MSGI/IMsgSender.h"

#include <typeinfo>

#include "framework/TCSI/Assertion.h"
#include "framework/TCSI/TypeName.h"
#include "messaging/MSGI/IMessage.h"
#include "messaging/MSGI/IMsgChannel.h"
#include "messaging/MSGI/ThreadLookup.h"

namespace MSGI {

IMsgSender::IMsgSender(IMsgChannel& channel) : m_channel(channel), m_thread(findCallingWorkerThread())
{
    m_channel.addSender(*this);
}

IMsgSender::~IMsgSender()
{
    m_channel.removeSender(*this);
}

std::uint32_t IMsgSender::send(IMessage& message, IMsgReceiver* addressee, bool* taken)
{
    QEL_ASSERT(&message.getChannel() == &m_channel);
    if (getThread() == nullptr) {
        OXF::OMThread* thread = findCallingWorkerThread();
        QEL_ASSERT(thread != nullptr);
        m_thread.store(thread, std::memory_order_release);
    }
    // Without this reference, a receiver that takes and drops a new message during dispatch could
    // free it while it is still in use here.
    message.addRef();
    message.setSender(this);
    message.setSenderThread(getThread());
    // Read before the release below, which may free the message when nobody kept it.
    const std::uint32_t session = message.getSession();
    if (m_channel.getTraceChannel().isEnabled(TCSI::Level::Info)) message.traceSent(getSenderName().c_str());
    const bool took = m_channel.dispatch(message, addressee);
    message.release();
    if (taken != nullptr) *taken = took;
    return session;
}

std::string IMsgSender::getSenderName() const
{
    return TCSI::getTypeName(typeid(*this));
}

}  // namespace MSGI
