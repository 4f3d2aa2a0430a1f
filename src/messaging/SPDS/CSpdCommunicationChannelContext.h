// A protocol context of the serial protocol: it owns the protocol ids of its ranges, runs the
// packets of their messages over one byte channel and tells the ports' callbacks what happens.
// The "Main" context runs over the TCP channel "comHostViaTcpIp"; the "Monitor" context over
// the protocol port channel of Main id 89.
//
// The context is the channel's user: it registers as its callback, enables it and, once a
// peer is there, keeps one receive and one send going. Every channel notification becomes an
// event for the context's own thread, where the context:
// - on a peer's arrival numbers the new link, announces every registered id on protocol 0
//   (one message of {1, id} records, ascending), then tells each port onConnected;
// - joins received packets into messages, queues each in its port and tells onReceived
//   (messages of unregistered ids are dropped, with one Warning per id and connection;
//   protocol 0 from the peer is ignored);
// - sends queued messages in flush order, several small ones in one channel send, and tells
//   each port onSent once its message has gone out; a big message is kept as it was given
//   (moved in, never copied whole) and framed piece by piece as it goes out. Over a channel
//   that writes several buffers at once (IOPI::IGatherWrite), a big message sent while
//   nothing else is being sent is written on the sender's thread straight from its bytes,
//   packet headers beside them; what the channel does not take at once is queued ahead of
//   everything else, still unframed;
// - on the link's loss drops unfinished messages, the messages waiting in the ports and the
//   send queue, tells every port onConnectionFailed and then onDisconnected, and enables the
//   channel again for the next peer (a channel that cannot be enabled is tried again each
//   second).
// A framing error from the peer is traced as an Error and drops the link (a context carried
// inside another drops its carrier's link). A message sent while no peer is there, or one
// that does not fit the send queue, or one above 16 MiB with its packet headers, fails at once
// through onConnectionFailed; one bound to a link that has gone is dropped without a word. A
// context that runs on its own byte channel (not carried) takes a message that does not fit
// its send queue as a sign that the peer does not read: it traces an Error naming the channel
// and its peer and drops the link.
// Receiving pauses while the messages waiting in the ports exceed the limit (each counted with
// its bytes and a share for its keeping), until readers take them; one receive of the channel
// is under way at a time, and its bytes are read before the next one starts.
//
// Registration and sending work on any thread; callbacks are made on the context's thread
// (onConnectionFailed of a refused send on the sender's), never under the context's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/OSSI/CMutex.h"
#include "framework/OXF/OMReactive.h"
#include "io/IOPI/ICommunicationChannel.h"
#include "messaging/SPDS/CSpdPacketReader.h"

namespace SPDI {
class IProtokollCB;
}

namespace IOPI {
class IGatherWrite;
}

namespace SPDS {

class CSpdPortCore;

class CSpdCommunicationChannelContext : public OXF::OMReactive,
                                        private IOPI::ICommunicationChannelCB,
                                        private CSpdPacketReader::IClient {
public:
    struct CIdRange {
        std::uint8_t first;
        std::uint8_t last;
    };

    static constexpr std::int32_t receiveChunk = 256 * 1024;
    // Small messages are gathered into one channel send up to this size; a message of at least
    // this size is kept unframed and goes out in pieces of at most framingPiece bytes.
    static constexpr std::size_t gatherLimit = 65536;
    static constexpr std::size_t framingPiece = 64 * (Framing::headerSize + Framing::maxPayload);
    static constexpr std::size_t sendQueueLimit = 16u * 1024u * 1024u;
    // Received messages that wait for their packages, with the bytes of unfinished ones, hold
    // the reading back once they pass this; one message alone is read whole whatever its size.
    static constexpr std::size_t waitingLimit = 4u * 1024u * 1024u;
    // What keeping one waiting message costs beside its bytes, counted against the limit.
    static constexpr std::size_t waitingShare = 64;
    static constexpr std::int32_t enableRetryMs = 1000;

    // The ids of the ranges can be registered; a strict context refuses packets of other ids
    // (except protocol 0) as foreign. The name is not copied.
    CSpdCommunicationChannelContext(const char* name, std::vector<CIdRange> ranges, bool strict,
                                    OXF::OMThread* thread);
    // Stops the context and detaches every port.
    ~CSpdCommunicationChannelContext() override;

    const char* getName() const { return m_name; }
    bool acceptsId(std::uint8_t protocolId) const;

    // The port of the id, or null when the id is not in the ranges or taken; announced when
    // a peer is there. The port of a carried context's channel is not held to the send-queue
    // limit: it sends one message at a time and waits for it to be sent, and a message of its
    // byte stream must not be lost.
    std::shared_ptr<CSpdPortCore> registerCallback(std::uint8_t protocolId, SPDI::IProtokollCB* callback,
                                                   bool carrier = false);
    // Detaches the port (its waiting messages are dropped); announced when a peer is there.
    void unregister(CSpdPortCore& port);

    // On the context's thread: takes the channel (its start-up, the callback registration;
    // either refusal is a failed check) and enables it.
    void start(IOPI::ICommunicationChannel& channel);
    // On the context's thread: disables the channel and gives it back. A connected link is
    // reported lost to every port; ports stay valid and every later send fails at once.
    void stop();
    // A framing error in this context drops the carrier's link instead of its own.
    void setCarrier(CSpdCommunicationChannelContext* carrier) { m_carrier = carrier; }
    // Closes the link; the loss is reported as for any other.
    void dropLink();

    bool isConnected();
    // The number of the link that is up now; 0 while none is.
    std::uint32_t getLink();
    // What the received messages waiting in the ports count against the limit.
    std::size_t getWaitingBytes();
    // The waiting bytes and those of unfinished messages: what the link holds of the peer's.
    std::size_t getHeldBytes();
    // The ids registered now, ascending.
    std::vector<std::uint8_t> getRegisteredIds();

    // From the ports, on any thread. A message bound to a link (not 0) goes only on that link.
    void sendMessage(CSpdPortCore& port, std::string message, std::uint32_t link = 0);
    bool takeReceived(CSpdPortCore& port, std::string& message, std::uint32_t& link);

    int rootTakeEvent() override;
    bool onTimeoutDestroyed(OXF::IOxfTimeout* timeout) override;

private:
    enum class ELink { Idle, Listening, Connected, Dropping, Stopped };

    // Framed bytes as they go to the channel, or (raw) a big message of the id whose framed
    // stream goes out from the offset sent on.
    struct COutgoing {
        std::string bytes;
        std::weak_ptr<CSpdPortCore> port;  // empty for announcements
        bool raw = false;
        std::uint8_t protocolId = 0;
        std::size_t sent = 0;
    };

    // ICommunicationChannelCB: each posts its event.
    void onCommunicationChannelConnected() override;
    void onCommunicationChannelDisconnected() override;
    void onCommunicationChannelReceived(std::int32_t length) override;
    void onCommunicationChannelSent(std::int32_t length) override;
    void onCommunicationChannelTransmissionError() override;
    // CSpdPacketReader::IClient
    bool takesId(std::uint8_t protocolId) override;
    void onForeignPacket(std::uint8_t protocolId) override;
    void onMessage(std::uint8_t protocolId, std::string&& message) override;

    void post(OXF::IOxfEvent* event);
    void handleConnected();
    void handleDisconnected();
    // Tells every port onConnectionFailed, then onDisconnected.
    void reportLinkLost();
    void handleReceived(std::int32_t length);
    void handleSent();
    // Writes a message of at least gatherLimit bytes through the gather write while nothing
    // else is being sent, and queues what the channel did not take; false (the message left
    // as it was) when the usual way must take it.
    bool writeAtOnce(CSpdPortCore& port, std::string& message, std::uint32_t link);
    void waitForWriteAtOnce();
    void handleProtocolError(const char* what);
    void enableChannel();
    void startReceive();
    // Whether the messages waiting hold the reading back (under the lock).
    bool overWaitingLimitLocked() const;
    void startSend();
    // Under the lock: queues the message, counted with its framed size, and the nudge when
    // nothing is being sent.
    void queueLocked(COutgoing&& message);
    // Under the lock: the next piece of the raw message at the front into m_inFlight.
    void framePieceLocked();
    void announceLocked(std::uint8_t state, std::uint8_t protocolId);
    // Under the lock: drops every message waiting in the ports.
    void dropWaitingLocked();
    std::vector<std::shared_ptr<CSpdPortCore>> portsSnapshot();

    const char* const m_name;
    // What the link holds, named when memory runs out.
    std::uint32_t m_memoryHolder = 0;
    const std::vector<CIdRange> m_ranges;
    const bool m_strict;
    CSpdCommunicationChannelContext* m_carrier = nullptr;
    IOPI::ICommunicationChannel* m_channel = nullptr;

    // Guards what senders, readers and registrations on other threads share with the thread.
    OSSI::CMutex m_lock;
    // The channel's gather write from start to stop, and whether a sender uses it now.
    IOPI::IGatherWrite* m_gather = nullptr;
    bool m_writingAtOnce = false;
    // Ports of messages written whole at once, told onSent on the context's thread.
    std::vector<std::weak_ptr<CSpdPortCore>> m_sentAtOnce;
    std::map<std::uint8_t, std::shared_ptr<CSpdPortCore>> m_ports;
    bool m_connected = false;
    std::uint32_t m_link = 0;  // the last link's number
    std::deque<COutgoing> m_queue;
    std::size_t m_queuedBytes = 0;
    bool m_sendNudged = false;
    bool m_sending = false;
    // The link whose peer was found not reading (its queue full); 0: none.
    std::uint32_t m_overflowLink = 0;
    std::size_t m_waitingBytes = 0;
    // The bytes of unfinished messages in the reader: they count against the same limit.
    std::size_t m_assemblingBytes = 0;
    bool m_receivePaused = false;
    bool m_resumeNudged = false;

    // The context's thread only.
    ELink m_state = ELink::Idle;
    bool m_receiving = false;
    CSpdPacketReader m_reader;
    // Uncleared: its pages become resident only once a peer's bytes arrive.
    std::unique_ptr<char[]> m_receiveBuffer;
    std::string m_inFlight;
    std::vector<std::weak_ptr<CSpdPortCore>> m_inFlightPorts;
    std::vector<bool> m_warnedIds;
    bool m_enableFailureTraced = false;
    OXF::IOxfTimeout* m_retryTimeout = nullptr;
};

}  // namespace SPDS
