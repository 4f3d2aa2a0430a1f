/*
 * Passes reading and sending from a port to the context it is attached to, and the context's
 * notifications back to the user's callback. Calls on the user's port reach the shared core, which
 * loads the atomic context pointer each time; once detach has cleared it, reads give a null
 * reader, sends are dropped and the link is 0. Callbacks run under a lock that detach also takes.
 */
#include "messaging/SPDS/CSpdProtokollPort.h"

#include <utility>

#include "messaging/SPDI/CSpdReader.h"
#include "messaging/SPDI/CSpdWriter.h"
#include "messaging/SPDI/IProtokollCB.h"
#include "messaging/SPDS/CSpdCommunicationChannelContext.h"

namespace SPDS {

CSpdPortCore::CSpdPortCore(CSpdCommunicationChannelContext& context, std::uint8_t protocolId,
                           SPDI::IProtokollCB* callback)
    : IProtokollPort(protocolId), m_context(&context), m_callback(callback)
{
}

CSpdPortCore::~CSpdPortCore() = default;

SPDI::CReaderPtr CSpdPortCore::getReader()
{
    std::uint32_t link;
    return getReaderAndLink(link);
}

SPDI::CReaderPtr CSpdPortCore::getReaderAndLink(std::uint32_t& link)
{
    CSpdCommunicationChannelContext* context = m_context.load(std::memory_order_acquire);
    std::string message;
    // Cleared first, so the caller gets 0 along with the null reader when no message is taken.
    link = 0;
    if (context == nullptr || !context->takeReceived(*this, message, link)) return SPDI::CReaderPtr(nullptr);
    return SPDI::CReaderPtr(new SPDI::CSpdReader(std::move(message)));
}

SPDI::CWriterPtr CSpdPortCore::getWriter()
{
    // The writer shares ownership of this core, so the core must already be held by a shared_ptr;
    // otherwise shared_from_this throws.
    return SPDI::CWriterPtr(new SPDI::CSpdWriter(std::shared_ptr<IProtokollPort>(shared_from_this())));
}

void CSpdPortCore::send(std::string message)
{
    sendOnLink(0, std::move(message));
}

void CSpdPortCore::sendOnLink(std::uint32_t link, std::string message)
{
    // A detached port has nobody to tell: its messages are dropped.
    if (CSpdCommunicationChannelContext* context = m_context.load(std::memory_order_acquire)) {
        context->sendMessage(*this, std::move(message), link);
    }
}

std::uint32_t CSpdPortCore::getLink()
{
    CSpdCommunicationChannelContext* context = m_context.load(std::memory_order_acquire);
    return context != nullptr ? context->getLink() : 0;
}

template <class Call>
void CSpdPortCore::call(Call what)
{
    // Held through the whole callback, so a detach on another thread cannot clear the pointer
    // between the test and the end of the call.
    OSSI::CMutexGuard guard(m_callbackLock);
    if (m_callback != nullptr) what(*m_callback);
}

void CSpdPortCore::callConnectionFailed()
{
    call([](SPDI::IProtokollCB& callback) { callback.onConnectionFailed(); });
}

void CSpdPortCore::callConnected()
{
    call([](SPDI::IProtokollCB& callback) { callback.onConnected(); });
}

void CSpdPortCore::callDisconnected()
{
    call([](SPDI::IProtokollCB& callback) { callback.onDisconnected(); });
}

void CSpdPortCore::callReceived()
{
    call([](SPDI::IProtokollCB& callback) { callback.onReceived(); });
}

void CSpdPortCore::callSent()
{
    call([](SPDI::IProtokollCB& callback) { callback.onSent(); });
}

CSpdCommunicationChannelContext* CSpdPortCore::detach()
{
    OSSI::CMutexGuard guard(m_callbackLock);
    m_callback = nullptr;
    // The exchange hands the context to one caller; a second detach gets null.
    return m_context.exchange(nullptr, std::memory_order_acq_rel);
}

// The base is initialized before m_core, so the id is read before core is moved from.
CSpdProtokollPort::CSpdProtokollPort(std::shared_ptr<CSpdPortCore> core)
    : IProtokollPort(core->getProtocolId()), m_core(std::move(core))
{
}

CSpdProtokollPort::~CSpdProtokollPort()
{
    unregister();
}

void CSpdProtokollPort::unregister()
{
    if (CSpdCommunicationChannelContext* context = m_core->getContext()) {
        context->unregister(*m_core);
    }
}

}  // namespace SPDS
