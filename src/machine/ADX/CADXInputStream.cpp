/*
 * Passes frames between the serial protocol and the service behind the callback. An arrival raises
 * the waiting count and, while input is armed, becomes one dataReceived; the service then takes
 * the message, which clears the standing report, and arms again for the next. Armed and reported
 * are never both set, and one mutex guards them together with the count and the sent flag. Sending
 * blocks its caller until the protocol's sent or failed callback sets that flag or the wait runs
 * out.
 */
#include "machine/ADX/CADXInputStream.h"

#include <chrono>
#include <utility>

#include "framework/TCSI/Assertion.h"
#include "machine/ADX/AdxContent.h"
#include "machine/ADX/CADXRequestReader.h"
#include "machine/ADX/CommandCallbacks.h"
#include "machine/ADX/TraceChannel.h"
#include "messaging/SPDI/ISerialProtokollMGR.h"

namespace ADX {

CADXInputStream::CADXInputStream(IDataReceivedCB& callback) : m_callback(callback)
{
    SPDI::ISerialProtokollMGR* protocol = SPDI::ISerialProtokollMGR::getInstance();
    QEL_ASSERT(protocol != nullptr);
    m_port = protocol->registerProtokollCB(kProtocolId, this);
    QEL_ASSERT(m_port != nullptr);
}

CADXInputStream::~CADXInputStream()
{
    if (SPDI::ISerialProtokollMGR* protocol = SPDI::ISerialProtokollMGR::getInstance()) {
        protocol->releaseProtokollPort(m_port);
    }
}

void CADXInputStream::armReceive()
{
    bool report = false;
    {
        std::lock_guard lock(m_lock);
        // Arming while a report still stands does nothing and is not remembered.
        if (m_reported) return;
        report = m_waiting > 0;
        m_armed = !report;
        m_reported = report;
    }
    // Called with the lock released, because the service may call straight back into methods that
    // take this non-recursive mutex.
    if (report) m_callback.dataReceived();
}

void CADXInputStream::reportDropped()
{
    std::lock_guard lock(m_lock);
    m_reported = false;
}

std::int32_t CADXInputStream::waitingRequests()
{
    std::lock_guard lock(m_lock);
    return m_waiting;
}

void CADXInputStream::onReceived()
{
    bool report = false;
    {
        std::lock_guard lock(m_lock);
        ++m_waiting;
        report = m_armed;
        m_armed = false;
        if (report) m_reported = true;
    }
    if (report) m_callback.dataReceived();
}

void CADXInputStream::onDisconnected()
{
    // The messages of a link that has gone are dropped with it.
    {
        std::lock_guard lock(m_lock);
        m_waiting = 0;
    }
    m_callback.linkLost();
}

bool CADXInputStream::findFrame(const std::string& message, std::size_t& offset, std::uint32_t& size, std::string& error)
{
    const std::string sync(reinterpret_cast<const char*>(kSyncWord), sizeof kSyncWord);
    const std::size_t at = message.find(sync);
    if (at == std::string::npos) {
        error = "no sync word in a message of " + std::to_string(message.size()) + " bytes";
        return false;
    }
    if (message.size() - at < kFrameHeaderSize) {
        error = "the length field is cut short";
        return false;
    }
    size = uint32At(message.data() + at + sizeof kSyncWord);
    offset = at + kFrameHeaderSize;
    // Compared with the bytes left, not as offset plus size, so that a huge length cannot wrap. In
    // a message of 20 bytes with the sync word at 2, the content starts at 10 and may be 10 bytes
    // long.
    if (size > message.size() - offset) {
        error = "a length of " + std::to_string(size) + " beyond the " + std::to_string(message.size() - offset) +
                " bytes of the message";
        return false;
    }
    return true;
}

CADXInputStream::EMessage CADXInputStream::readNextMessage(SPDI::CReaderPtr& reader, std::uint32_t& link)
{
    link = 0;
    SPDI::CReaderPtr message = m_port->getReaderAndLink(link);
    {
        std::lock_guard lock(m_lock);
        // A disconnect may already have set the count to 0, so it is kept from going negative.
        if (m_waiting > 0) --m_waiting;
        // Cleared even when the port had no message, or the next armReceive would return at once.
        m_reported = false;
    }
    if (message.get() == nullptr) return EMessage::None;
    std::string bytes = SPDI::readMessageBytes(*message.get());
    std::size_t offset = 0;
    std::uint32_t size = 0;
    std::string error;
    if (!findFrame(bytes, offset, size, error)) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Error, TCSI::Category::In, "CADXInputStream::readNextMessage: ", error);
        return EMessage::NoFrame;
    }
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Info, TCSI::Category::In,
              "CADXInputStream::readNextMessage: request message received, size: ", size, ".");
    reader = new CADXRequestReader(std::move(bytes), offset, size);
    return EMessage::Frame;
}

void CADXInputStream::send(std::string frame, std::uint32_t link)
{
    std::unique_lock lock(m_lock);
    // Reset before the frame is handed over; done afterwards, it would wipe out a signal that came
    // during sendOnLink.
    m_sent = false;
    lock.unlock();
    m_port->sendOnLink(link, std::move(frame));
    lock.lock();
    // Sent, failed and timed out all look the same to the caller.
    m_sentSignal.wait_for(lock, std::chrono::milliseconds(kSentWaitMs), [this] { return m_sent; });
}

void CADXInputStream::signalSent()
{
    {
        std::lock_guard lock(m_lock);
        m_sent = true;
    }
    m_sentSignal.notify_all();
}

}  // namespace ADX
