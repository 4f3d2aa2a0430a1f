/*
 * Answers the machine's reads from a small command interpreter and a running counter. The read
 * without an address treats the buffer as command and reply in one, and its page selection and
 * read position last from one call to the next. The read with an address builds a status frame
 * from the counter input, which is null until resolve has run. Both work on the shared state under
 * one lock.
 */
#include "emulator/PFE/CVxAtmelOutputPoint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "emulator/PFE/TraceChannel.h"
#include "io/IOPI/IStreamerClientCB.h"

namespace PFE {

namespace {

// Appends the low count bytes of the value, lowest first: 10000 (0x2710) in 4 bytes becomes 10 27
// 00 00.
void pushLowFirst(std::vector<std::uint8_t>& bytes, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

}  // namespace

void CVxAtmelOutputPoint::resolve()
{
    CIicDeviceOutputPoint::resolve();
    m_bobbinCaseCover = takeInput("BobbinCaseCover");
    m_hookSwingPosition = takeInput("HookSwingPosition");
    m_ltoAbCounter = takeInput("LtoAbCounter");
    m_ltoCSignal = takeInput("LtoCSignal");
}

void CVxAtmelOutputPoint::read(std::uint8_t* buffer, std::uint32_t length, IOPI::IStreamerClientCB* client)
{
    if (buffer != nullptr && length > 0) {
        std::lock_guard guard(m_lock);
        std::vector<std::uint8_t> reply;
        bool answered = true;
        switch (buffer[0]) {
        case 0x40: {
            // Address bytes beyond the length count as 0; 0x80 0x01 gives 0x0180.
            const std::uint16_t address = static_cast<std::uint16_t>((length > 1 ? buffer[1] : 0) |
                                                                     (length > 2 ? buffer[2] : 0) << 8);
            m_readIndex = 0;
            auto [page, made] = m_pages.try_emplace(address);
            if (made) page->second.fill(0xFF);
            m_currentAddress = address;
            // The pointer stays valid when more pages are made, because a std::map does not move
            // its elements.
            m_currentPage = &page->second;
            reply = {0x06};
            break;
        }
        case 'A': reply = {'A', '0', '1', '0', '0'}; break;
        case 'L': reply = {'L'}; break;
        case 'M': {
            const std::uint32_t n = length > 1 ? buffer[1] : 0;
            // Only bytes that are really in the buffer and fit the page are stored, but the reply
            // is computed from n as sent: n = 64 at 0x0180 answers 40 80 01 C0 01.
            const std::uint32_t given = std::min<std::uint32_t>({n, length > 2 ? length - 2 : 0, kPageSize});
            if (m_currentPage != nullptr) std::memcpy(m_currentPage->data(), buffer + 2, given);
            reply = {static_cast<std::uint8_t>(n)};
            pushLowFirst(reply, m_currentAddress, 2);
            pushLowFirst(reply, static_cast<std::uint32_t>(m_currentAddress + n), 2);
            break;
        }
        case 'R': {
            const auto at = [this](std::size_t i) -> std::uint8_t {
                return m_currentPage != nullptr && i < kPageSize ? (*m_currentPage)[i] : 0xFF;
            };
            reply = {at(m_readIndex), at(m_readIndex + 1u)};
            m_readIndex = static_cast<std::uint16_t>(m_readIndex + 2);
            break;
        }
        case 'S': reply = {'S', 0x40}; break;
        case 'e':
        case 'm': reply = {0x06}; break;
        case 'w': reply = {'w'}; break;
        default: answered = false; break;
        }
        if (answered) std::memcpy(buffer, reply.data(), std::min<std::size_t>(reply.size(), length));
    }
    // The lock is already released here, so the client may start its next read from inside the
    // callback although the mutex is not recursive.
    if (client != nullptr) client->onReadDone();
}

void CVxAtmelOutputPoint::read(std::uint32_t, std::uint8_t* buffer, std::uint32_t length, IOPI::IStreamerClientCB* client)
{
    std::vector<std::uint8_t> frame{0x00, 0x00, 0x10, 0x05};
    {
        std::lock_guard guard(m_lock);
        const double counter = m_ltoAbCounter->peekValue();
        // Converting NaN or a value outside the integer's range would be undefined, hence the
        // check and the clamp.
        const auto v = std::isfinite(counter) ? static_cast<std::int32_t>(std::clamp(counter, -2.0e9, 2.0e9)) : 0;
        std::int32_t n = 0;
        if (v >= m_lastCounter) {
            m_lastCounter = v;
            n = v + m_counterOffset;
        } else {
            // A falling counter is taken as a wrap, and this read reports the offset alone.
            // Readings of 250, 3 and 3 give 250, 255 and 258.
            m_counterOffset += 255;
            n = m_counterOffset;
            m_lastCounter = 0;
        }
        pushLowFirst(frame, static_cast<std::uint32_t>(n + 10000), 4);
    }
    if (buffer != nullptr && length > 0) {
        std::memset(buffer, 0, length);
        std::memcpy(buffer, frame.data(), std::min<std::size_t>(frame.size(), length));
    }
    if (client != nullptr) client->onReadDone();
}

void CVxAtmelOutputPoint::write(std::uint32_t, const std::uint8_t* data, std::uint32_t length, IOPI::IStreamerClientCB*)
{
    if (data != nullptr && length > 0 && (data[0] & 1) != 0) {
        QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default, "(TODO) Reset on LTO Counter");
    }
}

}  // namespace PFE
