/*
 * Ties a receiver to the channel of its message class for its lifetime: construction enters it in
 * a list of IMsgReceiverThread and, without NotSubscribed, on the channel; destruction leaves both
 * in reverse order. The channel alone keeps the subscription state. A received message calls back
 * into the receiver through dispatchTo.
 */
#include "messaging/MSGI/IMsgReceiver.h"

#include <algorithm>

#include "messaging/MSGI/IMessage.h"
#include "messaging/MSGI/IMsgChannel.h"

namespace MSGI {

IMsgReceiver::IMsgReceiver(IMsgChannel& channel) : m_channel(channel)
{
    IMsgReceiverThread::m_receivers.push_back(this);
    subscribe();
}

IMsgReceiver::IMsgReceiver(IMsgChannel& channel, NotSubscribed) : m_channel(channel)
{
    IMsgReceiverThread::m_receivers.push_back(this);
}

IMsgReceiver::~IMsgReceiver()
{
    unsubscribe();
    std::erase(IMsgReceiverThread::m_receivers, this);
}

void IMsgReceiver::subscribe()
{
    m_channel.subscribe(*this);
}

void IMsgReceiver::unsubscribe()
{
    m_channel.unsubscribe(*this);
}

bool IMsgReceiver::isSubscribed() const
{
    return m_channel.isSubscribed(*this);
}

MMU::CRcPtrConst<IMessage> IMsgReceiver::getLastMessage() const
{
    return m_channel.getLastMessage();
}

bool IMsgReceiver::accept(const IMessage& message) const
{
    // Refuses what the paired sender itself sent; only addresses are compared, so the sender is
    // not read.
    const IMsgSender* paired = getPairedSender();
    return paired == nullptr || message.getSender() != paired;
}

void IMsgReceiver::receive(const IMessage& message)
{
    message.dispatchTo(*this);
}

void IMsgReceiver::receiveQueued(const IMessage& message)
{
    receive(message);
}

}  // namespace MSGI
