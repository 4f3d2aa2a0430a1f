/*
 * Carries bytes both ways between the machine and a device emulator. A write goes into the ring,
 * and onWritten, run inside the same call, takes the bytes out and may supply a reply at once or
 * through supplyLater. Supplied bytes go first to a read that is still pending; otherwise they
 * wait for the next one. Delayed replies count down on a timer that runs only while some are left.
 */
#include "emulator/PFE/CUartOutputPoint.h"

#include <algorithm>
#include <cstring>

#include "emulator/PFE/TraceChannel.h"

namespace PFE {

namespace {

constexpr std::int32_t kTickMs = 10;

void traceDropped(const CUartOutputPoint& point, const char* what, std::int32_t dropped)
{
    QEL_TRACE(traceChannel(), TCSI::Level::Error, TCSI::Category::Default, point.getIdentity().getPointId(), ": ",
              what, dropped, " bytes dropped");
}

}  // namespace

// Writer

std::int32_t CUartOutputPoint::CStreamWriter::write(const std::uint8_t* data, std::int32_t length)
{
    std::lock_guard guard(m_lock);
    if (data == nullptr || length < 0) length = 0;
    // Equal indices mean an empty ring, so one slot stays free. Adding the size keeps the
    // difference from going negative after a wrap: write index 10 and fetch index 4090 give 16
    // waiting bytes.
    const std::int32_t waiting = (m_write - m_fetch + kBufferSize) % kBufferSize;
    const std::int32_t taken = std::min(length, kBufferSize - 1 - waiting);
    for (std::int32_t i = 0; i < taken; ++i) {
        m_ring[static_cast<std::size_t>(m_write)] = data[i];
        m_write = (m_write + 1) % kBufferSize;
    }
    if (taken < length) traceDropped(m_device, "the write ring is full, ", length - taken);
    // The machine hears that its bytes are out before the device has seen them.
    if (IOPI::IUartDeviceCB* callback = m_device.getCallback()) callback->onDataSent();
    // The lock is recursive because the handler fetches under it on this same thread. The call
    // comes even when nothing was taken, with 0.
    m_device.onWritten(taken);
    return taken;
}

std::int32_t CUartOutputPoint::CStreamWriter::fetch(std::uint8_t* buffer, std::int32_t n)
{
    std::lock_guard guard(m_lock);
    std::int32_t taken = 0;
    while (taken < n && m_fetch != m_write) {
        buffer[taken++] = m_ring[static_cast<std::size_t>(m_fetch)];
        m_fetch = (m_fetch + 1) % kBufferSize;
    }
    return taken;
}

void CUartOutputPoint::CStreamWriter::reset()
{
    std::lock_guard guard(m_lock);
    m_write = 0;
    m_fetch = 0;
}

// Reader

std::int32_t CUartOutputPoint::CStreamReader::read(std::uint8_t* buffer, std::int32_t length)
{
    std::lock_guard guard(m_lock);
    if (buffer == nullptr || length < 0) length = 0;
    const std::int32_t copied = std::min(length, m_supply - m_read);
    if (copied > 0) std::memcpy(buffer, &m_buffer[static_cast<std::size_t>(m_read)], static_cast<std::size_t>(copied));
    m_read += copied;
    std::int32_t answer = length;
    if (copied == length) {
        m_pending = false;
        if (IOPI::IUartDeviceCB* callback = m_device.getCallback()) callback->onDataReceived();
    } else {
        // The caller's buffer is kept by pointer, so it must stay valid until the read completes
        // or is forgotten. With 10 bytes requested and 4 supplied, 4 are copied now and a later
        // supply of 6 completes the read.
        m_pendingBuffer = buffer;
        m_requested = length;
        m_delivered = copied;
        m_pending = true;
        answer = -1;
    }
    // A pending read has taken every supplied byte: the whole buffer is free again.
    rewindWhenRead();
    m_device.onRead(answer);
    return answer;
}

std::int32_t CUartOutputPoint::CStreamReader::supply(const std::uint8_t* data, std::int32_t n)
{
    std::lock_guard guard(m_lock);
    if (data == nullptr || n < 0) n = 0;
    // Room counts only from the supply index to the end, since this buffer does not wrap: bytes
    // already read give their room back only when rewindWhenRead returns both indices to 0.
    const std::int32_t taken = std::min(n, kBufferSize - m_supply);
    if (taken > 0) std::memcpy(&m_buffer[static_cast<std::size_t>(m_supply)], data, static_cast<std::size_t>(taken));
    m_supply += taken;
    if (taken < n) traceDropped(m_device, "the read buffer is full, ", n - taken);
    if (m_pending) servePending();
    return taken;
}

void CUartOutputPoint::CStreamReader::servePending()
{
    const std::int32_t copied = std::min(m_requested - m_delivered, m_supply - m_read);
    if (copied > 0) {
        std::memcpy(m_pendingBuffer + m_delivered, &m_buffer[static_cast<std::size_t>(m_read)],
                    static_cast<std::size_t>(copied));
        m_read += copied;
        m_delivered += copied;
    }
    if (m_delivered == m_requested) {
        m_pending = false;
        m_pendingBuffer = nullptr;
        m_delivered = 0;
        if (IOPI::IUartDeviceCB* callback = m_device.getCallback()) callback->onDataReceived();
    }
    rewindWhenRead();
}

void CUartOutputPoint::CStreamReader::rewindWhenRead()
{
    if (m_read != m_supply) return;
    m_read = 0;
    m_supply = 0;
}

void CUartOutputPoint::CStreamReader::reset()
{
    std::lock_guard guard(m_lock);
    m_supply = 0;
    m_read = 0;
    forgetPendingRead();
}

void CUartOutputPoint::CStreamReader::forgetPendingRead()
{
    // reset calls this with the lock already held. The machine gets no onDataReceived for a
    // forgotten read.
    std::lock_guard guard(m_lock);
    m_pendingBuffer = nullptr;
    m_requested = 0;
    m_delivered = 0;
    m_pending = false;
}

bool CUartOutputPoint::CStreamReader::isPending()
{
    std::lock_guard guard(m_lock);
    return m_pending;
}

std::int32_t CUartOutputPoint::CStreamReader::available()
{
    std::lock_guard guard(m_lock);
    return m_supply - m_read;
}

// The point

CUartOutputPoint::CUartOutputPoint() : m_writer(*this), m_reader(*this) {}

CUartOutputPoint::~CUartOutputPoint()
{
    // The timer goes first, because its tick uses the reader and the list of later replies.
    m_replyTimer.reset();
}

void CUartOutputPoint::resolve()
{
    TNumericPoint::resolve();
    if (!m_replyTimer) m_replyTimer = std::make_unique<CDeviceTimer>([this] { onReplyTick(); });
}

bool CUartOutputPoint::setCallback(IOPI::IUartDeviceCB* callback)
{
    m_callback.store(callback, std::memory_order_release);
    return true;
}

bool CUartOutputPoint::disable()
{
    // The two locks are taken one after the other, not nested, so the lock order is kept.
    resetReader();
    m_writer.reset();
    return true;
}

void CUartOutputPoint::onWritten(std::int32_t length)
{
    fetchCommand(length);
}

CUartOutputPoint::Bytes CUartOutputPoint::fetchCommand(std::int32_t length)
{
    Bytes command(static_cast<std::size_t>(std::max(length, 0)));
    command.resize(static_cast<std::size_t>(m_writer.fetch(command.data(), length)));
    return command;
}

void CUartOutputPoint::supplyLater(std::uint32_t milliseconds, Bytes bytes)
{
    if (bytes.empty()) return;
    if (!m_replyTimer) {
        m_reader.supply(bytes);
        return;
    }
    // Rounds up to whole ticks: 25 ms gives (25 + 9) / 10 = 3, and 0 ms still waits for one tick.
    const auto ticks = static_cast<std::int32_t>(std::max<std::uint32_t>(1, (milliseconds + kTickMs - 1) / kTickMs));
    std::lock_guard guard(m_laterLock);
    m_later.push_back({ticks, std::move(bytes)});
    // Started under the same lock under which onReplyTick stops it, so a reply added just then
    // cannot be left with a resting timer.
    if (!m_replyTimer->isRunning()) m_replyTimer->startPeriodic(kTickMs);
}

void CUartOutputPoint::onReplyTick()
{
    std::vector<Bytes> due;
    {
        std::lock_guard guard(m_laterLock);
        for (auto it = m_later.begin(); it != m_later.end();) {
            if (--it->ticksLeft > 0) {
                ++it;
                continue;
            }
            due.push_back(std::move(it->bytes));
            it = m_later.erase(it);
        }
        if (m_later.empty()) m_replyTimer->stop();
    }
    // Supplied after m_laterLock is released: onWritten and onRead may call supplyLater while
    // holding a stream lock, so taking the reader's lock under m_laterLock could deadlock.
    for (const Bytes& bytes : due) m_reader.supply(bytes);
}

}  // namespace PFE
