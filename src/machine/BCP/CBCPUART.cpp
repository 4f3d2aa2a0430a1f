/*
 * Runs the serial line to the accessory as a statechart: it frames incoming bytes into packages,
 * writes outgoing ones one at a time and pings to find and keep the link. Device callbacks become
 * events stamped with a serial number, so a completion from before a restart is recognised and
 * ignored. Reading is a loop in which a finished read is evaluated, gives the next phase and
 * starts the next read. Sending is a second loop, where a finished write frees the buffer for the
 * next package in the queue.
 */
#include "machine/BCP/CBCPUART.h"

#include <algorithm>
#include <cstdio>

#include "framework/OXF/OMStatechart.h"
#include "framework/TCSI/Assertion.h"
#include "io/IOPI/IIOPointMGR.h"
#include "io/IOPI/IStreams.h"
#include "machine/BCP/BCPEvents.h"
#include "machine/BCP/Packages.h"
#include "machine/BCP/TraceChannel.h"

namespace BCP {

namespace Level = TCSI::Level;

namespace {

constexpr std::uint8_t kStart = BCPI::CBCPPackage::kStartByte;

std::string hex(std::uint8_t byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

bool holdsStartByte(const std::uint8_t* first, std::size_t count)
{
    return std::find(first, first + count, kStart) != first + count;
}

}  // namespace

// The statechart as its rows.
struct CBCPUART::CChart : OXF::OMChartOf<CBCPUART, CChart> {
    static constexpr OXF::OMStateNode states[] = {
        {ROOT},
        {stopped,      ROOT},
        {running,      ROOT},
        {disconnected, running},
        {wait,         disconnected},
        {waitanswer,   disconnected},
        {connected,    running},
        {idle,         connected},
        {ping,         idle},
        {waitPackage,  connected},
    };
    static constexpr OXF::OMStateActions<S> actions[] = {
        // state       entry                   exit
        {stopped,      &S::enterStopped,       {}},
        {running,      &S::enterRunning,       {}},
        {disconnected, &S::enterDisconnected,  {}},
        {wait,         &S::enterWait,          &S::cancelLinkTimer},
        {waitanswer,   &S::scheduleAnswer,     &S::cancelLinkTimer},
        {connected,    &S::enterConnected,     {}},
        {waitPackage,  &S::schedulePackage,    &S::cancelPackageTimer},
        {idle,         &S::scheduleSilence,    &S::cancelPackageTimer},
        {ping,         &S::schedulePing,       &S::cancelPingTimer},
    };
    // The guard of the first timer row in wait does the sending itself: if the ping cannot go, the
    // row after it enters wait again for another 777 ms. An unanswered attempt thus takes 777 +
    // 200 = 977 ms. Ping's row back to itself leaves idle's silence timer running, so pings are
    // due after 1000, 2000 and 3000 ms before 3500 ms without a start byte end the connection.
    static constexpr OXF::OMTransition<S> transitions[] = {
        // source     trigger                               guard               actions                     target
        {stopped,     evBCPStart::eventId,                  {},                 &S::readFirstPhase,         running},
        {running,     evBCPStop::eventId,                   {},                 {},                         stopped},
        {running,     evBCPStreamError::eventId,            {},                 &S::takeStreamError,        OXF::OMStay},
        {running,     evBCPDataSent::eventId,               {},                 &S::takeDataSent,           OXF::OMStay},
        {running,     evBCPDataReceived::eventId,           {},                 &S::takeDataReceived,       OXF::OMStay},
        {wait,        &S::m_linkTimer,                      &S::pingWithReset,  {},                         waitanswer},
        {wait,        &S::m_linkTimer,                      {},                 {},                         wait},
        {waitanswer,  &S::m_linkTimer,                      {},                 {},                         wait},
        {waitanswer,  evBCPStartOfPackageReceived::eventId, {},                 {},                         waitPackage},
        {waitPackage, &S::m_packageTimer,                   {},                 &S::dropIncompletePackage,  idle},
        {waitPackage, evBCPPackeReceived::eventId,          {},                 {},                         idle},
        {idle,        &S::m_packageTimer,                   {},                 {},                         disconnected},
        {idle,        evBCPStartOfPackageReceived::eventId, {},                 {},                         waitPackage},
        {ping,        &S::m_pingTimer,                      {},                 &S::pingWithoutReset,       ping},
    };
};

// The buffers hold 20000 bytes, enough for the largest package: a payload of 127 * 128 + 127 =
// 16383 bytes and four header bytes, 16387 together. Subscribing comes last, when the buffers and
// the chart are in place for receive.
CBCPUART::CBCPUART(std::string pointName, OXF::OMThread* thread)
    : OMTableReactive(thread),
      BCPI::CMsgBCPPackage::CMsgBCPPackageReceiver(NotSubscribed{}),
      m_pointName(std::move(pointName)),
      m_payload(bufferSize),
      m_sendBuffer(bufferSize)
{
    std::fill(std::begin(m_header), std::end(m_header), 0xFF);
    makeChart(CChart::table());
    // Its own packages are for the machine's side.
    setPairedSender(static_cast<BCPI::CMsgBCPPackage::CMsgBCPPackageSender*>(this));
    subscribe();
}

CBCPUART::~CBCPUART()
{
    unsubscribe();
    if (m_device != nullptr) m_device->setCallback(nullptr);
    cancelTimeout(m_linkTimer);
    cancelTimeout(m_packageTimer);
    cancelTimeout(m_pingTimer);
}

bool CBCPUART::initialize()
{
    lookUpDevice();
    if (m_device != nullptr) restartDevice();
    return m_device != nullptr;
}

void CBCPUART::start()
{
    if (m_started) return;
    // The flag follows the request, not the chart's state: it changes as soon as the event is
    // queued, so a stop right after a start is still queued behind it.
    sendOrFail(new evBCPStart);
    m_started = true;
}

void CBCPUART::stop()
{
    if (!m_started) return;
    sendOrFail(new evBCPStop);
    m_started = false;
}

void CBCPUART::receive(const BCPI::CMsgBCPPackage& message)
{
    PackagePtr package = message.getPackage();
    if (package.isNull() || package->getValue67() != kAccessoryAddress || m_writer == nullptr) return;
    m_pending.push_back(package);
    sendNextPackage();
}

void CBCPUART::onError(EErrorCode code)
{
    post(new evBCPStreamError(code), "line error");
}

void CBCPUART::onDataReceived()
{
    // The number is read at the moment of the callback, which may come on another thread, hence
    // the atomic; the chart's action compares it later with the current one.
    post(new evBCPDataReceived(m_readSerial.load()), "read completion");
}

void CBCPUART::onDataSent()
{
    post(new evBCPDataSent(m_writeSerial.load()), "write completion");
}

// The device may report after the link began to end: the event then has nobody to go to.
void CBCPUART::post(OXF::IOxfEvent* event, const char* what)
{
    if (OMReactive::send(event)) return;
    delete event;
    traceLine(Level::Warning, "UART: a ", what, " is dropped, the link takes no more events");
}

// The statechart

void CBCPUART::enterStopped()
{
    closeDevice();
    traceLine(Level::Info, "CBCPUart is stopped!");
}

void CBCPUART::enterRunning()
{
    openDevice();
    traceLine(Level::Info, "CBCPUart is running");
}

void CBCPUART::enterDisconnected()
{
    traceLine(Level::Info, "State Disconnected");
    BCPI::CMsgBCPAppConnected::CMsgBCPAppConnectedSender::send(std::string(applicationName), false);
}

void CBCPUART::enterWait()
{
    // Gives back the lock a ping took, once the ping went unanswered or the accessory fell silent.
    if (m_device != nullptr) m_device->unlock();
    m_linkTimer = scheduleTimeout(waitMs, nullptr);
}

void CBCPUART::scheduleAnswer()
{
    m_linkTimer = scheduleTimeout(answerMs, nullptr);
}

void CBCPUART::cancelLinkTimer()
{
    cancelTimeout(m_linkTimer);
}

void CBCPUART::enterConnected()
{
    traceLine(Level::Info, "State Connected");
    BCPI::CMsgBCPAppConnected::CMsgBCPAppConnectedSender::send(std::string(applicationName), true);
}

void CBCPUART::schedulePackage()
{
    m_packageTimer = scheduleTimeout(packageMs, nullptr);
}

void CBCPUART::scheduleSilence()
{
    m_packageTimer = scheduleTimeout(silenceMs, nullptr);
}

void CBCPUART::cancelPackageTimer()
{
    cancelTimeout(m_packageTimer);
}

void CBCPUART::schedulePing()
{
    m_pingTimer = scheduleTimeout(pingMs, nullptr);
}

void CBCPUART::cancelPingTimer()
{
    cancelTimeout(m_pingTimer);
}

void CBCPUART::takeStreamError()
{
    // Taken in the whole of running without a change of state: the queue and the read under way
    // are given up, the state's timers go on.
    traceLine(Level::Error, "Error on UART: ", OXF::takenEvent<evBCPStreamError>(*this).code);
    resetLink();
}

void CBCPUART::takeDataSent()
{
    dataSent(OXF::takenEvent<evBCPDataSent>(*this).serial);
}

void CBCPUART::takeDataReceived()
{
    evaluateReceivedData(OXF::takenEvent<evBCPDataReceived>(*this).serial);
}

void CBCPUART::dropIncompletePackage()
{
    resetLink();
    traceLine(Level::Error, "UART: Entire Package not received within 1 seconds");
}

bool CBCPUART::onTimeoutDestroyed(OXF::IOxfTimeout* timeout)
{
    // A timeout that is gone must not stay in a member, as a later exit action would cancel it
    // again; false means it was none of these three.
    for (OXF::IOxfTimeout** held : {&m_linkTimer, &m_packageTimer, &m_pingTimer}) {
        if (*held == timeout) {
            *held = nullptr;
            return true;
        }
    }
    return false;
}

// The device

void CBCPUART::lookUpDevice()
{
    if (m_device != nullptr) return;
    IOPI::IIOPointMGR* points = IOPI::IIOPointMGR::getInstance();
    if (points != nullptr && points->existsIOPoint(m_pointName)) {
        m_device = IOPI::IUartDevice::fromIOPoint(points->getIOPoint(m_pointName));
    }
    if (m_device == nullptr) {
        traceLine(Level::Error, "Failed to find IOPoint: ", m_pointName);
        return;
    }
    m_device->startup();
}

// Close and open: what was buffered is gone, and so is the write under way; completions of
// earlier reads and writes no longer count.
void CBCPUART::restartDevice()
{
    m_device->disable();
    m_device->enable();
    // A completion queued under number 7 meets 8 after the restart and is ignored. Packages still
    // waiting stay in the queue; callers that want them gone clear it themselves.
    ++m_readSerial;
    ++m_writeSerial;
    m_sending = nullptr;
}

void CBCPUART::openDevice()
{
    if (m_device != nullptr) {
        // Settings and callback are put in place while the device is disabled, before enable lets
        // it run.
        m_device->disable();
        IOPI::IUartDevice::CUartSettings settings;
        settings.setBaudrate(baudrate);
        m_device->setSettings(&settings);
        m_device->setCallback(this);
        m_writer = m_device->getStreamWriter();
        m_reader = m_device->getStreamReader();
        m_device->enable();
        restartDevice();
    } else {
        traceLine(Level::Error, "Failed to find IOPoint: ", m_pointName);
    }
}

void CBCPUART::closeDevice()
{
    if (m_device == nullptr) return;
    m_device->setCallback(nullptr);
    m_device->disable();
}

// Reading

void CBCPUART::readNext(std::int32_t phase)
{
    if (m_reader == nullptr) return;
    m_phase = phase;
    std::uint8_t* into = nullptr;
    std::int32_t count = 0;
    switch (phase) {
    case 1:
        traceLine(Level::Info, "Receive StartOfPackage");
        into = &m_header[0];
        count = 1;
        break;
    case 2:
        traceLine(Level::Info, "Receive Small Header");
        into = &m_header[1];
        count = 3;
        break;
    case 3:
        traceLine(Level::Info, "Receive Extended Header");
        into = &m_header[4];
        count = 4;
        break;
    case 4:
        // Two seven-bit digits, the high one first: 0x01 0x05 is 133. Phase 2 has refused bytes
        // above 0x7F, so the result is at most 16383 and fits the buffer.
        count = m_header[2] * 128 + m_header[3];
        traceLine(Level::Info, "Receive Payload of: ", count);
        into = m_payload.data();
        break;
    default: QEL_ASSERT(false);
    }
    // Evaluating directly uses the current serial and calls back into readNext, but goes no deeper
    // than that: phase 4 is followed by phase 1, which reads one byte.
    if (count == 0) {
        // A package without payload is whole with its header.
        evaluateReceivedData(m_readSerial.load());
        return;
    }
    // Counted up before the read starts, so that a completion that comes at once already carries
    // the new number.
    ++m_readSerial;
    m_reader->read(into, count);
}

void CBCPUART::evaluateReceivedData(std::uint32_t serial)
{
    if (serial != m_readSerial.load()) return;  // a read from before a restart
    readNext(evaluatePhase());
}

// The phase that follows the one just completed.
std::int32_t CBCPUART::evaluatePhase()
{
    switch (m_phase) {
    case 1:
        // From waitanswer or idle, the start byte moves the chart to waitPackage, where its 2000
        // ms begin. Other bytes are skipped one at a time until a start byte comes.
        if (m_header[0] == kStart) {
            post(new evBCPStartOfPackageReceived, "start of a package");
            return 2;
        }
        traceLine(Level::Warning, "StartOfPackage-Byte expected but received: ", hex(m_header[0]));
        return 1;
    case 2:
        // A refused header posts no event: the chart stays in waitPackage and its timer keeps
        // running from the earlier start byte, until a later package is complete or the 2000 ms
        // are over. The start byte found here is used up, so reading looks for the next one.
        if (holdsStartByte(&m_header[1], 3)) {
            traceLine(Level::Warning, "StartOfPackage-Byte found in Header");
            return 1;
        }
        if (m_header[2] > 0x7F || m_header[3] > 0x7F) {
            traceLine(Level::Warning, "Payload length beyond ", kMaxPayload, ": ", hex(m_header[2]), " ",
                      hex(m_header[3]));
            return 1;
        }
        // Bits 6 and 5 tell whether four more header bytes follow: 0x20 leads to phase 3, 0x00
        // straight to the payload.
        return (m_header[1] & 0x60) != 0 ? 3 : 4;
    case 3:
        if (holdsStartByte(&m_header[4], 4)) {
            traceLine(Level::Warning, "StartOfPackage-Byte found in Header");
            return 1;
        }
        return 4;
    case 4:
        // The end is reported even if forwardPackage drops the package for a start byte in its
        // payload, so the chart returns to idle either way.
        forwardPackage();
        post(new evBCPPackeReceived, "package end");
        return 1;
    default: return 1;
    }
}

// Held as an extended package from the accessory (1) to the machine (0).
void CBCPUART::forwardPackage()
{
    const std::size_t length = m_header[2] * 128u + m_header[3];
    if (holdsStartByte(m_payload.data(), length)) {
        traceLine(Level::Warning, "StartOfPackage-Byte found in payload");
        return;
    }
    // The bytes AA 00 00 01 07 become AA 20 00 01 00 01 00 00 07: the bit 0x20 marks the extended
    // form, and the four added bytes stand in for those an extended header may have brought.
    Bytes bytes = {m_header[0], static_cast<std::uint8_t>(m_header[1] | 0x20), m_header[2], m_header[3], 0x00, 0x01,
                   0x00, 0x00};
    bytes.insert(bytes.end(), m_payload.begin(), m_payload.begin() + static_cast<std::ptrdiff_t>(length));
    BCPI::CMsgBCPPackage::CMsgBCPPackageSender::send(new BCPI::CBCPPackage(std::move(bytes)));
}

// Sending

namespace {

// The package as it goes on the wire (a short header); 0 when it cannot go: not valid, its
// length unlike its payload or beyond the limit, or a start byte after the first.
std::size_t encode(const BCPI::CBCPPackage& package, std::uint8_t* buffer)
{
    if (!package.isValid()) return 0;
    const Bytes& bytes = package.getBytes();
    const std::size_t header = package.isShortHeader() ? kShortHeaderSize : kExtendedHeaderSize;
    // The size is tested first, since the subtraction is unsigned and would wrap for fewer bytes
    // than a header.
    if (bytes.size() < header || package.getValue23() > kMaxPayload ||
        bytes.size() - header != static_cast<std::size_t>(package.getValue23())) {
        return 0;
    }
    buffer[0] = bytes[0];
    // Drops the bits that announce an extended header, as the four address bytes stay off the
    // wire: an extended package of 8 + 9 bytes goes out as 4 + 9 = 13.
    buffer[1] = bytes[1] & 0x1F;
    buffer[2] = bytes[2];
    buffer[3] = bytes[3];
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(header), bytes.end(), buffer + kShortHeaderSize);
    const std::size_t count = kShortHeaderSize + bytes.size() - header;
    return holdsStartByte(buffer + 1, count - 1) ? 0 : count;
}

}  // namespace

void CBCPUART::sendNextPackage()
{
    // Ends with one package under way or an empty queue. A second write must wait because
    // m_sendBuffer is shared and the next encode overwrites it.
    while (m_sending.isNull() && !m_pending.empty() && m_writer != nullptr) {
        PackagePtr package = m_pending.front();
        m_pending.pop_front();
        QEL_ASSERT(!package.isNull());
        traceLine(Level::Info, "UART: Send Package");
        // Counts the package just taken out too: with five left behind it the number is 6 and the
        // trace becomes an Error.
        const auto queued = static_cast<std::int32_t>(m_pending.size() + 1);
        if (static_cast<std::size_t>(queued) < crowdedQueue) {
            traceLine(Level::Info, "PendingSendlist: ", queued);
        } else {
            traceLine(Level::Error, "PendingSendlist: ", queued, "!");
        }
        const std::size_t count = encode(*package.get(), m_sendBuffer.data());
        if (count == 0) {
            traceLine(Level::Error, "UART: a package that cannot go on the line is dropped");
            continue;
        }
        // Package and number are both set before the write, so that a completion that comes at
        // once finds them.
        m_sending = package;
        ++m_writeSerial;
        m_writer->write(m_sendBuffer.data(), static_cast<std::int32_t>(count));
    }
}

void CBCPUART::dataSent(std::uint32_t serial)
{
    if (serial != m_writeSerial.load()) return;  // a write from before a restart
    traceLine(Level::Info, "Data sent");
    if (m_sending.isNull()) {
        traceLine(Level::Warning, "PendingSendList empty");
    } else {
        m_sending = nullptr;
    }
    sendNextPackage();
}

bool CBCPUART::sendPing(bool reset)
{
    if (m_device == nullptr || !m_device->lock() || m_writer == nullptr) return false;
    traceLine(Level::Info, "UART: sendPing");
    if (reset) m_pending.clear();
    m_pending.push_back(new BCPI::CBCPPackage(Bytes{kStart, 0x00, 0x00, 0x01, 0x00}));
    // The restart has to come before the send: it forgets the package under way and moves the
    // write serial on, which would disown the ping's own completion. The read is started first
    // too, so the answer finds a reader waiting.
    if (reset) {
        restartDevice();
        readNext(1);
    }
    sendNextPackage();
    return true;
}

void CBCPUART::resetLink()
{
    if (m_device == nullptr) return;
    restartDevice();
    readNext(1);
    m_pending.clear();
}

}  // namespace BCP
