// The ports that a protocol context hands out. CSpdPortCore is the port itself: its callback,
// the queue of messages received for its id and the way into its context; it is shared by the
// context, the user's port and every writer of the port, so a writer or reader that outlives
// the user's port never touches freed memory. CSpdProtokollPort is what the user gets from
// registerProtokollCB and may delete after unregistering (deleting a registered one
// unregisters it).
//
// Callbacks go through the core: each holds the core's callback lock, and none is made once
// the port is detached; detaching waits for a callback under way on another thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "framework/OSSI/CMutex.h"
#include "messaging/SPDI/IProtokollPort.h"

namespace SPDI {
class IProtokollCB;
}

namespace SPDS {

class CSpdCommunicationChannelContext;

class CSpdPortCore : public SPDI::IProtokollPort, public std::enable_shared_from_this<CSpdPortCore> {
public:
    CSpdPortCore(CSpdCommunicationChannelContext& context, std::uint8_t protocolId, SPDI::IProtokollCB* callback);
    ~CSpdPortCore() override;

    SPDI::CReaderPtr getReader() override;
    SPDI::CReaderPtr getReaderAndLink(std::uint32_t& link) override;
    SPDI::CWriterPtr getWriter() override;
    void send(std::string message) override;
    void sendOnLink(std::uint32_t link, std::string message) override;
    std::uint32_t getLink() override;

    // The callbacks; nothing once detached.
    void callConnectionFailed();
    void callConnected();
    void callDisconnected();
    void callReceived();
    void callSent();

    // No callback after it returns; the context forgets the port. Answers the context the
    // port was attached to (null when it was detached already).
    CSpdCommunicationChannelContext* detach();
    bool isAttached() const { return getContext() != nullptr; }
    CSpdCommunicationChannelContext* getContext() const { return m_context.load(std::memory_order_acquire); }

private:
    friend class CSpdCommunicationChannelContext;

    template <class Call>
    void call(Call what);

    std::atomic<CSpdCommunicationChannelContext*> m_context;
    OSSI::CMutex m_callbackLock;
    SPDI::IProtokollCB* m_callback;
    bool m_carrier = false;
    // Received messages waiting to be taken, with the link each came on; guarded by the
    // context's lock.
    struct CReceived {
        std::uint32_t link;
        std::string bytes;
    };
    std::deque<CReceived> m_received;
};

class CSpdProtokollPort : public SPDI::IProtokollPort {
public:
    explicit CSpdProtokollPort(std::shared_ptr<CSpdPortCore> core);
    // Unregisters the port when it is still registered.
    ~CSpdProtokollPort() override;

    SPDI::CReaderPtr getReader() override { return m_core->getReader(); }
    SPDI::CReaderPtr getReaderAndLink(std::uint32_t& link) override { return m_core->getReaderAndLink(link); }
    SPDI::CWriterPtr getWriter() override { return m_core->getWriter(); }
    void send(std::string message) override { m_core->send(std::move(message)); }
    void sendOnLink(std::uint32_t link, std::string message) override { m_core->sendOnLink(link, std::move(message)); }
    std::uint32_t getLink() override { return m_core->getLink(); }

    // Ends the registration; nothing when it has ended.
    void unregister();
    CSpdPortCore& getCore() const { return *m_core; }

private:
    std::shared_ptr<CSpdPortCore> m_core;
};

}  // namespace SPDS
