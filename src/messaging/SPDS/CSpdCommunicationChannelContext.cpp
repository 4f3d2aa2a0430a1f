/*
 * Runs one framed protocol link over a byte channel and shares it among ports registered by id.
 * Channel callbacks only post events, so the link state, the reader and the bytes in flight are
 * handled on the context's thread; queues, counters and the port table are shared with sending
 * threads under m_lock. A message is either written directly on the sender's thread or queued and
 * sent in batches, and m_sending gives the send side to one of them at a time. Received chunks
 * become messages in per-port queues, whose size can pause reading. Port callbacks run without
 * m_lock.
 */
#include "messaging/SPDS/CSpdCommunicationChannelContext.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "framework/OSSI/CMemoryHolders.h"
#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IGatherWrite.h"
#include "messaging/SPDI/SpdBuffers.h"
#include "messaging/SPDS/CSpdProtokollPort.h"
#include "messaging/SPDS/SPDSEvents.h"
#include "messaging/SPDS/SpdFraming.h"
#include "messaging/SPDS/TraceChannel.h"
#include "platform/HeapUse.h"

namespace SPDS {

using OSSI::CMutexGuard;
namespace Category = TCSI::Category;
namespace Level = TCSI::Level;

CSpdCommunicationChannelContext::CSpdCommunicationChannelContext(const char* name, std::vector<CIdRange> ranges,
                                                                 bool strict, OXF::OMThread* thread)
    : OMReactive(thread),
      m_name(name),
      m_ranges(std::move(ranges)),
      m_strict(strict),
      m_receiveBuffer(new char[receiveChunk]),
      m_warnedIds(256, false)
{
    // The callback runs whenever the holder is asked for its size, so it takes the lock for a
    // consistent sum of the three counters. Bytes in flight are not in it: startSend has already
    // taken them off m_queuedBytes.
    m_memoryHolder = OSSI::CMemoryHolders::add(std::string("messages of the PC link (") + name + ")", [this] {
        CMutexGuard guard(m_lock);
        return m_waitingBytes + m_assemblingBytes + m_queuedBytes;
    });
}

// The memory holder goes first because its callback uses this object. Port cores are shared and
// can outlive the context, so each is detached before the table lets go of it.
CSpdCommunicationChannelContext::~CSpdCommunicationChannelContext()
{
    OSSI::CMemoryHolders::remove(m_memoryHolder);
    stop();
    cancelTimeout(m_retryTimeout);
    for (const std::shared_ptr<CSpdPortCore>& port : portsSnapshot()) port->detach();
    CMutexGuard guard(m_lock);
    m_ports.clear();
}

// Both ends of a range belong to it: with {1, 79} and {89, 255}, ids 79 and 89 are accepted and 80
// is not.
bool CSpdCommunicationChannelContext::acceptsId(std::uint8_t protocolId) const
{
    for (const CIdRange& range : m_ranges) {
        if (protocolId >= range.first && protocolId <= range.last) return true;
    }
    return false;
}

// --- ports ----------------------------------------------------------------------------------

std::shared_ptr<CSpdPortCore> CSpdCommunicationChannelContext::registerCallback(std::uint8_t protocolId,
                                                                                SPDI::IProtokollCB* callback,
                                                                                bool carrier)
{
    QEL_ASSERT(callback != nullptr);
    // The announcement id carries the open and close records of the context itself, so no port may
    // have it.
    if (protocolId == Framing::announcementId || !acceptsId(protocolId)) return nullptr;
    CMutexGuard guard(m_lock);
    // The lookup creates a null entry for a new id, which is filled below under the same lock; a
    // filled entry means the id is in use. Insertion and announcement share the lock with
    // handleConnected, so a port is announced either there or here, not twice.
    std::shared_ptr<CSpdPortCore>& entry = m_ports[protocolId];
    if (entry != nullptr) return nullptr;
    entry = std::make_shared<CSpdPortCore>(*this, protocolId, callback);
    entry->m_carrier = carrier;
    announceLocked(Framing::stateOpened, protocolId);
    return entry;
}

// Detaching comes first and decides whether this context still owns the port; if not, nothing is
// changed. Messages that were never taken are discarded, and each gives back exactly what
// onMessage charged for it.
void CSpdCommunicationChannelContext::unregister(CSpdPortCore& port)
{
    if (port.detach() != this) return;
    CMutexGuard guard(m_lock);
    for (const CSpdPortCore::CReceived& message : port.m_received) m_waitingBytes -= message.bytes.size() + waitingShare;
    port.m_received.clear();
    auto it = m_ports.find(port.getProtocolId());
    // The entry is erased only if it still holds this very port, not merely one with the same id.
    if (it != m_ports.end() && it->second.get() == &port) m_ports.erase(it);
    announceLocked(Framing::stateClosed, port.getProtocolId());
}

// Clears the port queues and both counters together, since the counters must match what the queues
// and the reader hold. The caller holds m_lock and has reset the reader.
void CSpdCommunicationChannelContext::dropWaitingLocked()
{
    for (const auto& [id, port] : m_ports) port->m_received.clear();
    m_waitingBytes = 0;
    m_assemblingBytes = 0;
}

// Copies the shared pointers so that callers can run port callbacks without m_lock, which
// sendMessage and takeReceived need. The copies also keep a core alive if it is unregistered
// during the loop.
std::vector<std::shared_ptr<CSpdPortCore>> CSpdCommunicationChannelContext::portsSnapshot()
{
    CMutexGuard guard(m_lock);
    std::vector<std::shared_ptr<CSpdPortCore>> ports;
    ports.reserve(m_ports.size());
    for (const auto& [id, port] : m_ports) ports.push_back(port);
    return ports;
}

std::vector<std::uint8_t> CSpdCommunicationChannelContext::getRegisteredIds()
{
    CMutexGuard guard(m_lock);
    std::vector<std::uint8_t> ids;
    for (const auto& [id, port] : m_ports) ids.push_back(id);
    return ids;
}

bool CSpdCommunicationChannelContext::isConnected()
{
    CMutexGuard guard(m_lock);
    return m_connected;
}

// Returns 0 when there is no peer; handleConnected never gives a link that number.
std::uint32_t CSpdCommunicationChannelContext::getLink()
{
    CMutexGuard guard(m_lock);
    return m_connected ? m_link : 0;
}

std::size_t CSpdCommunicationChannelContext::getWaitingBytes()
{
    CMutexGuard guard(m_lock);
    return m_waitingBytes;
}

std::size_t CSpdCommunicationChannelContext::getHeldBytes()
{
    CMutexGuard guard(m_lock);
    return m_waitingBytes + m_assemblingBytes;
}

// --- sending --------------------------------------------------------------------------------

void CSpdCommunicationChannelContext::sendMessage(CSpdPortCore& port, std::string message, std::uint32_t link)
{
    // Limits are checked against the framed size, packet headers included, not the size of the
    // payload.
    const std::size_t framed = Framing::framedSize(message.size());
    if (framed > Framing::maxMessage) {
        port.callConnectionFailed();
        return;
    }
    // True means the message is dealt with, whether written, partly queued or dropped for a stale
    // link. On false it is untouched and goes through the queue below.
    if (message.size() >= gatherLimit && writeAtOnce(port, message, link)) return;
    COutgoing outgoing{std::string(), port.weak_from_this()};
    // A big message is queued unframed and cut into packets piece by piece in framePieceLocked,
    // which avoids a second full copy. A small one is framed here, outside the lock, and can later
    // be joined with others into one send.
    if (message.size() >= gatherLimit) {
        outgoing.raw = true;
        outgoing.protocolId = port.getProtocolId();
        outgoing.bytes = std::move(message);
    } else {
        Framing::appendPackets(outgoing.bytes, port.getProtocolId(), message.data(), message.size());
    }
    bool sent = false;
    {
        CMutexGuard guard(m_lock);
        // A link other than 0 ties the message to one peer, usually the one whose request it
        // answers. If that peer has gone, the message is dropped without telling the port; 0 means
        // whichever peer is connected.
        if (link != 0 && (!m_connected || link != m_link)) return;
        const bool fits = m_queuedBytes + framed <= sendQueueLimit || port.m_carrier;
        if (m_connected && fits && port.isAttached()) {
            queueLocked(std::move(outgoing));
            // Only queued at this point: the port hears callSent later, from handleSent.
            sent = true;
        } else if (m_connected && !fits && port.isAttached() && m_carrier == nullptr && m_overflowLink != m_link) {
            // The peer of a full queue does not read: the link goes, once.
            m_overflowLink = m_link;
            post(new evSPDPeerNotReading(m_link, m_queuedBytes));
        }
    }
    if (!sent) port.callConnectionFailed();
}

// The write takes the channel's send side as a send of the context would; the packets go out
// in rounds of writes until the channel stops taking them.
bool CSpdCommunicationChannelContext::writeAtOnce(CSpdPortCore& port, std::string& message, std::uint32_t link)
{
    const std::size_t framed = Framing::framedSize(message.size());
    std::uint32_t writing = 0;
    IOPI::IGatherWrite* gather = nullptr;
    {
        CMutexGuard guard(m_lock);
        if (link != 0 && (!m_connected || link != m_link)) return true;
        const bool fits = m_queuedBytes + framed <= sendQueueLimit || port.m_carrier;
        // A send under way or a queue that is not empty rules out the direct write, because this
        // message would overtake earlier ones.
        if (m_gather == nullptr || !m_connected || !fits || !port.isAttached() || m_sending || !m_queue.empty()) {
            return false;
        }
        gather = m_gather;
        // m_sending keeps startSend and other direct writers off the channel. m_writingAtOnce is
        // separate, as it makes stop and handleDisconnected wait until this thread has finished
        // with the channel.
        m_sending = true;
        m_writingAtOnce = true;
        writing = m_link;
    }
    constexpr std::size_t round = 256;
    const std::size_t packets = Framing::packetCount(message.size());
    std::size_t written = 0;
    // Each round takes up to 256 packets, with two parts per packet: the header and a slice of the
    // message, which is not copied. A message of 600 packets goes in rounds of 256, 256 and 88.
    for (std::size_t first = 0; first < packets;) {
        if (first != 0) {
            // A link lost meanwhile takes nothing more: the next peer must not get the rest.
            CMutexGuard guard(m_lock);
            if (!m_connected || m_link != writing) break;
        }
        char headers[round][Framing::headerSize];
        iovec parts[2 * round];
        const std::size_t count = std::min(round, packets - first);
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < count; ++i) {
            // Every packet but the last carries maxPayload bytes. A message of two full payloads
            // and 10 bytes gives three packets, the third with length 10 and the flag that marks
            // the end.
            const std::size_t offset = (first + i) * Framing::maxPayload;
            const std::size_t length = std::min(Framing::maxPayload, message.size() - offset);
            Framing::writeHeader(headers[i], port.getProtocolId(), length, first + i + 1 == packets);
            parts[2 * i] = iovec{headers[i], Framing::headerSize};
            parts[2 * i + 1] = iovec{const_cast<char*>(message.data()) + offset, length};
            bytes += Framing::headerSize + length;
        }
        const std::size_t taken = gather->writeAtOnce(parts, static_cast<int>(2 * count));
        written += taken;
        // A short count means the channel takes no more for now. It can end anywhere, even inside
        // a header, so progress is kept in framed bytes.
        if (taken < bytes) break;
        first += count;
    }
    const bool whole = written == framed;
    {
        CMutexGuard guard(m_lock);
        m_writingAtOnce = false;
        // A link that has gone meanwhile reports the message with its loss.
        if (!m_connected || m_link != writing) return true;
        m_sending = false;
        if (!whole) {
            // The rest goes first, from the message itself.
            m_queuedBytes += framed - written;
            // The count in written tells framePieceLocked where to go on. The front place is
            // needed because the peer already has the start of this message, and other messages
            // may have been queued during the write.
            m_queue.push_front(COutgoing{std::move(message), port.weak_from_this(), true, port.getProtocolId(), written});
        }
        // The port hears of it on the context's thread, as of any other send: the sender may
        // hold locks that its callbacks take the other way round.
        if (whole) m_sentAtOnce.push_back(port.weak_from_this());
        // The nudge is needed even after a whole write: queueLocked posts none while m_sending is
        // set, so messages queued meanwhile would otherwise stay there.
        if (!m_sendNudged) {
            m_sendNudged = true;
            post(new evSPDSendQueued);
        }
    }
    return true;
}

// A write at once under way ends soon: its writes do not wait, and it stops at the next round
// once the link has gone.
void CSpdCommunicationChannelContext::waitForWriteAtOnce()
{
    for (;;) {
        {
            CMutexGuard guard(m_lock);
            if (!m_writingAtOnce) return;
        }
        std::this_thread::yield();
    }
}

// Charges the framed bytes still to be sent, for a raw message its framed size less what has gone.
// The event is posted only if no send is running, as the end of a send looks at the queue anyway,
// and m_sendNudged keeps it to one event for many messages.
void CSpdCommunicationChannelContext::queueLocked(COutgoing&& message)
{
    m_queuedBytes += message.raw ? Framing::framedSize(message.bytes.size()) - message.sent : message.bytes.size();
    m_queue.push_back(std::move(message));
    if (!m_sending && !m_sendNudged) {
        m_sendNudged = true;
        post(new evSPDSendQueued);
    }
}

void CSpdCommunicationChannelContext::announceLocked(std::uint8_t state, std::uint8_t protocolId)
{
    // Without a peer nothing is lost: handleConnected announces the ports that are registered at
    // that time.
    if (!m_connected) return;
    const char record[2] = {static_cast<char>(state), static_cast<char>(protocolId)};
    COutgoing announcement;
    // The announcement has no port, so nobody is told when it has been sent.
    Framing::appendPackets(announcement.bytes, Framing::announcementId, record, sizeof record);
    queueLocked(std::move(announcement));
}

// Appends up to framingPiece more framed bytes of the front message to m_inFlight, starting at its
// count of bytes sent. The message stays at the front until its last piece, and only then does its
// port join m_inFlightPorts, so callSent comes once per message.
void CSpdCommunicationChannelContext::framePieceLocked()
{
    COutgoing& front = m_queue.front();
    const std::size_t framed = Framing::framedSize(front.bytes.size());
    front.sent += Framing::appendPacketsFrom(m_inFlight, front.protocolId, front.bytes.data(), front.bytes.size(), front.sent,
                                             framingPiece);
    if (front.sent < framed) return;
    m_inFlightPorts.push_back(std::move(front.port));
    m_queue.pop_front();
}

// The next piece of a big message at the front, else as many whole small messages as fit the
// gather limit; the queue may grow meanwhile, the bytes in flight stay where they are.
void CSpdCommunicationChannelContext::startSend()
{
    if (m_state != ELink::Connected) return;
    {
        CMutexGuard guard(m_lock);
        if (m_sending || m_queue.empty()) return;
        m_inFlight.clear();
        m_inFlightPorts.clear();
        if (m_queue.front().raw) {
            framePieceLocked();
        } else {
            // The first always goes: a small message framed may pass the limit a little.
            while (!m_queue.empty() && !m_queue.front().raw &&
                   (m_inFlight.empty() || m_inFlight.size() + m_queue.front().bytes.size() <= gatherLimit)) {
                m_inFlight += m_queue.front().bytes;
                m_inFlightPorts.push_back(std::move(m_queue.front().port));
                m_queue.pop_front();
            }
        }
        // Bytes leave the queue count when they go in flight, so sendQueueLimit bounds only what
        // still waits.
        m_queuedBytes -= m_inFlight.size();
        m_sending = true;
    }
    // Refused only when the link has just gone: its loss is on the way.
    m_channel->send(static_cast<std::int32_t>(m_inFlight.size()), reinterpret_cast<const std::uint8_t*>(m_inFlight.data()));
}

// Completes the send that startSend began and begins the next. The list of ports is swapped out
// first, because the callbacks may queue more messages; a port deleted meanwhile fails the weak
// lock and is skipped.
void CSpdCommunicationChannelContext::handleSent()
{
    if (m_state != ELink::Connected) return;
    std::vector<std::weak_ptr<CSpdPortCore>> done;
    done.swap(m_inFlightPorts);
    // The ports are told before the send side is free again, so a message written at once
    // afterwards tells its port after these. A piece of a big message tells nobody.
    for (const std::weak_ptr<CSpdPortCore>& weak : done) {
        if (std::shared_ptr<CSpdPortCore> port = weak.lock()) port->callSent();
    }
    {
        CMutexGuard guard(m_lock);
        m_sending = false;
    }
    startSend();
}

// --- receiving ------------------------------------------------------------------------------

bool CSpdCommunicationChannelContext::takeReceived(CSpdPortCore& port, std::string& message, std::uint32_t& link)
{
    CMutexGuard guard(m_lock);
    if (port.m_received.empty()) return false;
    link = port.m_received.front().link;
    // The link number goes out with the bytes, so that an answer passed to sendMessage with it
    // cannot reach a later peer.
    message = std::move(port.m_received.front().bytes);
    port.m_received.pop_front();
    m_waitingBytes -= message.size() + waitingShare;
    // Reading resumes through an event because the receive belongs to the context's thread and
    // this call may come from another one. One event is enough until it is handled.
    if (m_receivePaused && !overWaitingLimitLocked() && !m_resumeNudged) {
        m_resumeNudged = true;
        post(new evSPDResumeReceive);
    }
    return true;
}

// A message is always read whole while no other waits, however big: only messages that wait
// for their packages hold the reading back.
bool CSpdCommunicationChannelContext::overWaitingLimitLocked() const
{
    return m_waitingBytes != 0 && m_waitingBytes + m_assemblingBytes > waitingLimit;
}

// At most one receive is outstanding, as all of them fill the same m_receiveBuffer. Being over the
// limit leaves m_receivePaused set, and takeReceived then posts the event that calls this again.
void CSpdCommunicationChannelContext::startReceive()
{
    if (m_state != ELink::Connected || m_receiving) return;
    {
        CMutexGuard guard(m_lock);
        m_receivePaused = overWaitingLimitLocked();
        if (m_receivePaused) return;
    }
    // Refused only when the link has just gone: its loss is on the way.
    m_receiving = m_channel->receive(receiveChunk, reinterpret_cast<std::uint8_t*>(m_receiveBuffer.get()));
}

void CSpdCommunicationChannelContext::handleReceived(std::int32_t length)
{
    if (m_state != ELink::Connected || !m_receiving) return;
    m_receiving = false;
    // The reader hands complete messages to onMessage during this call and keeps an unfinished one
    // for the next chunk. Its partial size is stored before startReceive, which needs it for the
    // limit.
    const CSpdPacketReader::EResult result = m_reader.feed(m_receiveBuffer.get(), static_cast<std::size_t>(length), *this);
    {
        CMutexGuard guard(m_lock);
        m_assemblingBytes = m_reader.getPartialBytes();
    }
    if (result != CSpdPacketReader::Ok) {
        handleProtocolError(CSpdPacketReader::describe(result));
        return;
    }
    startReceive();
}

// A context that is not strict lets foreign ids through to onMessage, where they are dropped as
// unregistered; a strict one has the reader refuse them.
bool CSpdCommunicationChannelContext::takesId(std::uint8_t protocolId)
{
    return !m_strict || protocolId == Framing::announcementId || acceptsId(protocolId);
}

void CSpdCommunicationChannelContext::onForeignPacket(std::uint8_t protocolId)
{
    QEL_TRACE(SPDS::traceChannel(), Level::Error, Category::In, m_name, ": packet of protocol ",
              static_cast<std::int32_t>(protocolId), " refused: not an id of this context; unfinished messages dropped");
}

void CSpdCommunicationChannelContext::onMessage(std::uint8_t protocolId, std::string&& message)
{
    if (protocolId == Framing::announcementId) {
        QEL_TRACE(SPDS::traceChannel(), Level::Info, Category::In, m_name, ": protocol 0 from the peer ignored");
        return;
    }
    std::shared_ptr<CSpdPortCore> port;
    {
        CMutexGuard guard(m_lock);
        auto it = m_ports.find(protocolId);
        if (it != m_ports.end()) {
            port = it->second;
            // Each message costs waitingShare on top of its bytes, so a flood of tiny messages
            // also reaches the limit. takeReceived and unregister must subtract the same sum.
            m_waitingBytes += message.size() + waitingShare;
            port->m_received.push_back(CSpdPortCore::CReceived{m_link, std::move(message)});
        }
    }
    if (port != nullptr) {
        port->callReceived();
    } else if (!m_warnedIds[protocolId]) {
        // One warning per id and link; handleConnected clears the marks.
        m_warnedIds[protocolId] = true;
        QEL_TRACE(SPDS::traceChannel(), Level::Warning, Category::In, m_name, ": messages of protocol ",
                  static_cast<std::int32_t>(protocolId), " dropped: the id is not registered");
    }
}

void CSpdCommunicationChannelContext::handleProtocolError(const char* what)
{
    QEL_TRACE(SPDS::traceChannel(), Level::Error, Category::In, m_name, ": ", what, " from the peer; link dropped");
    // A carried context has no connection of its own to close, so the link of the carrier is
    // dropped. The Dropping state makes the handlers ignore what is still in the event queue until
    // the disconnection arrives.
    if (m_carrier != nullptr) {
        m_state = ELink::Dropping;
        m_carrier->dropLink();
    } else {
        dropLink();
    }
}

// --- the link -------------------------------------------------------------------------------

void CSpdCommunicationChannelContext::start(IOPI::ICommunicationChannel& channel)
{
    QEL_ASSERT(m_channel == nullptr);
    m_channel = &channel;
    {
        CMutexGuard guard(m_lock);
        m_gather = dynamic_cast<IOPI::IGatherWrite*>(&channel);
    }
    const bool registered = channel.registerCallback(this);
    QEL_ASSERT(registered);
    const bool started = channel.startup();
    QEL_ASSERT(started);
    enableChannel();
}

void CSpdCommunicationChannelContext::enableChannel()
{
    if (m_state == ELink::Stopped) return;
    if (m_channel->enable()) {
        m_state = ELink::Listening;
        m_enableFailureTraced = false;
        return;
    }
    m_state = ELink::Idle;
    if (!m_enableFailureTraced) {
        m_enableFailureTraced = true;
        QEL_TRACE(SPDS::traceChannel(), Level::Error, Category::Default, m_name,
                  ": the byte channel cannot be enabled; trying again each second");
    }
    // A pending timeout is left to run, so there is one retry at a time.
    if (m_retryTimeout == nullptr) m_retryTimeout = scheduleTimeout(enableRetryMs, nullptr);
}

// Only begins the end of the link; queues and ports are dealt with in handleDisconnected once the
// channel reports it.
void CSpdCommunicationChannelContext::dropLink()
{
    if (m_state == ELink::Connected) m_state = ELink::Dropping;
    if (m_channel != nullptr) m_channel->disable();
}

// Final: enableChannel does nothing in the Stopped state. m_connected is cleared before the wait
// so that a direct writer gives up, and the channel is let go only after it.
void CSpdCommunicationChannelContext::stop()
{
    if (m_state == ELink::Stopped) return;
    const bool wasConnected = m_state == ELink::Connected || m_state == ELink::Dropping;
    m_state = ELink::Stopped;
    cancelTimeout(m_retryTimeout);
    {
        CMutexGuard guard(m_lock);
        m_connected = false;
        m_gather = nullptr;
        m_queue.clear();
        m_queuedBytes = 0;
    }
    // The channel may go once stopped.
    waitForWriteAtOnce();
    if (m_channel != nullptr) {
        m_channel->disable();
        m_channel->unregisterCallback(this);
    }
    // handleDisconnected ignores a stopped context, so the ports must hear of the loss here.
    if (wasConnected) reportLinkLost();
}

void CSpdCommunicationChannelContext::handleConnected()
{
    if (m_state != ELink::Listening) return;
    m_state = ELink::Connected;
    m_receiving = false;
    m_reader.reset();
    m_warnedIds.assign(256, false);
    std::vector<std::shared_ptr<CSpdPortCore>> ports;
    {
        CMutexGuard guard(m_lock);
        m_connected = true;
        m_assemblingBytes = 0;
        // 0 stands for no link, so a counter that wraps goes on with 1.
        if (++m_link == 0) m_link = 1;
        m_sending = false;
        // All open ports go into one announcement of two bytes each: ports 5 and 12 give four
        // bytes. It is queued under the lock that sets m_connected, so the peer gets it before any
        // message of a port.
        std::string records;
        for (const auto& [id, port] : m_ports) {
            records += static_cast<char>(Framing::stateOpened);
            records += static_cast<char>(id);
            ports.push_back(port);
        }
        if (!records.empty()) {
            COutgoing announcement;
            Framing::appendPackets(announcement.bytes, Framing::announcementId, records.data(), records.size());
            queueLocked(std::move(announcement));
        }
    }
    QEL_TRACE(SPDS::traceChannel(), Level::Info, Category::Default, m_name, ": peer connected");
    for (const std::shared_ptr<CSpdPortCore>& port : ports) port->callConnected();
    startReceive();
    startSend();
}

// Every port gets both calls in this order, whether or not it had a message pending: first the
// failure of what was not sent, then the loss of the link.
void CSpdCommunicationChannelContext::reportLinkLost()
{
    for (const std::shared_ptr<CSpdPortCore>& port : portsSnapshot()) {
        port->callConnectionFailed();
        port->callDisconnected();
    }
}

// Drops everything that belonged to the old peer, sent or received, before the ports are told and
// the channel is enabled again. Messages not yet taken are lost too, so a port finds nothing from
// the old peer afterwards.
void CSpdCommunicationChannelContext::handleDisconnected()
{
    if (m_state == ELink::Stopped) return;
    m_state = ELink::Idle;
    m_receiving = false;
    m_reader.reset();
    std::string().swap(m_inFlight);
    m_inFlightPorts.clear();
    std::deque<COutgoing> dropped;
    {
        CMutexGuard guard(m_lock);
        m_connected = false;
        dropped.swap(m_queue);
        m_queuedBytes = 0;
        m_sending = false;
        m_receivePaused = false;
        dropWaitingLocked();
    }
    // The channel takes the next peer only once the lost link's writer has let go of it.
    waitForWriteAtOnce();
    QEL_TRACE(SPDS::traceChannel(), Level::Info, Category::Default, m_name, ": link lost");
    reportLinkLost();
    // What the peer's messages took (up to the limits, in many blocks) goes back to the system.
    if (m_carrier == nullptr) {
        SPDI::SpdBuffers::releaseKept();
        host::releaseFreeHeap();
    }
    enableChannel();
}

// --- events ---------------------------------------------------------------------------------

void CSpdCommunicationChannelContext::post(OXF::IOxfEvent* event)
{
    // Refused only while the thread ends.
    if (!send(event)) delete event;
}

// Like the four callbacks below, it may run on a thread of the channel, so it changes no state and
// leaves the work to rootTakeEvent. The order of the events is the order of the callbacks.
void CSpdCommunicationChannelContext::onCommunicationChannelConnected()
{
    post(new evSPDChannelConnected);
}

void CSpdCommunicationChannelContext::onCommunicationChannelDisconnected()
{
    post(new evSPDChannelDisconnected);
}

void CSpdCommunicationChannelContext::onCommunicationChannelReceived(std::int32_t length)
{
    post(new evSPDChannelReceived(length));
}

void CSpdCommunicationChannelContext::onCommunicationChannelSent(std::int32_t length)
{
    post(new evSPDChannelSent(length));
}

void CSpdCommunicationChannelContext::onCommunicationChannelTransmissionError()
{
    post(new evSPDChannelTransmissionError);
}

int CSpdCommunicationChannelContext::rootTakeEvent()
{
    const OXF::IOxfEvent* event = getCurrentEvent();
    if (event->isTypeOf(evSPDChannelReceived::eventId)) {
        handleReceived(static_cast<const evSPDChannelReceived*>(event)->length);
    } else if (event->isTypeOf(evSPDChannelSent::eventId)) {
        handleSent();
    } else if (event->isTypeOf(evSPDSendQueued::eventId)) {
        // Ends direct writes as well as starting queued sends: their ports are told here, in the
        // order of writing, before the next batch goes out.
        std::vector<std::weak_ptr<CSpdPortCore>> sent;
        {
            CMutexGuard guard(m_lock);
            m_sendNudged = false;
            sent.swap(m_sentAtOnce);
        }
        for (const std::weak_ptr<CSpdPortCore>& weak : sent) {
            if (std::shared_ptr<CSpdPortCore> port = weak.lock()) port->callSent();
        }
        startSend();
    } else if (event->isTypeOf(evSPDResumeReceive::eventId)) {
        {
            CMutexGuard guard(m_lock);
            m_resumeNudged = false;
        }
        if (m_state == ELink::Connected) startReceive();
    } else if (event->isTypeOf(evSPDPeerNotReading::eventId)) {
        const auto* full = static_cast<const evSPDPeerNotReading*>(event);
        // The event may be handled after a reconnection; the link number keeps it from dropping a
        // new peer for the full queue of the old one.
        if (m_state == ELink::Connected && full->link == getLink()) {
            QEL_TRACE(SPDS::traceChannel(), Level::Error, Category::Out, m_name, ": ", m_channel->getDescription(),
                      ": the peer does not read: ", static_cast<std::uint32_t>(full->queued),
                      " bytes wait to be sent to it, the limit is ", static_cast<std::uint32_t>(sendQueueLimit),
                      "; link dropped");
            dropLink();
        }
    } else if (event->isTypeOf(evSPDChannelConnected::eventId)) {
        handleConnected();
    } else if (event->isTypeOf(evSPDChannelDisconnected::eventId)) {
        handleDisconnected();
    } else if (event->isTypeOf(evSPDChannelTransmissionError::eventId)) {
        if (m_state == ELink::Connected) handleProtocolError("a transmission error");
    } else if (event->isTypeOf(OXF::OMTimeoutEventId) && event == m_retryTimeout) {
        // Cleared first, because enableChannel schedules the next try only when no timeout is
        // noted.
        m_retryTimeout = nullptr;
        if (m_state == ELink::Idle) enableChannel();
    } else {
        return OXF::IOxfReactive::eventNotConsumed;
    }
    return OXF::IOxfReactive::eventConsumed;
}

// Forgets the retry timeout when it is destroyed from outside, so that neither cancelTimeout nor
// the comparison in rootTakeEvent uses a dead pointer.
bool CSpdCommunicationChannelContext::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    if (timeout != m_retryTimeout) return false;
    m_retryTimeout = nullptr;
    return true;
}

}  // namespace SPDS
