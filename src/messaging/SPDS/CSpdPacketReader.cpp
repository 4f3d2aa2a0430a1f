#include "messaging/SPDS/CSpdPacketReader.h"

#include <algorithm>
#include <utility>

#include "messaging/SPDI/SpdBuffers.h"

namespace SPDS {

const char* CSpdPacketReader::describe(EResult result)
{
    switch (result) {
    case Ok: return "no error";
    case BadSync: return "a packet without its sync byte";
    case ReservedFlags: return "a packet with reserved flag bits set";
    case OversizePacket: return "a packet payload above 4096 bytes";
    case OverLimit: return "unfinished messages above the size limit";
    }
    return "?";
}

void CSpdPacketReader::reset()
{
    dropPartial();
    m_error = Ok;
    m_headerFill = 0;
    m_payloadLeft = 0;
    m_inPayload = false;
    m_skipping = false;
}

void CSpdPacketReader::dropPartial()
{
    for (std::string& partial : m_partial) SPDI::SpdBuffers::give(std::exchange(partial, std::string()));
    m_partialBytes = 0;
}

CSpdPacketReader::EResult CSpdPacketReader::takeHeader(const unsigned char* header, IClient& client)
{
    if (header[0] != Framing::sync) return BadSync;
    if ((header[2] & ~Framing::flagEnd) != 0) return ReservedFlags;
    const std::size_t length = header[3] | (static_cast<std::size_t>(header[4]) << 8);
    if (length > Framing::maxPayload) return OversizePacket;
    m_id = header[1];
    m_end = (header[2] & Framing::flagEnd) != 0;
    m_payloadLeft = length;
    m_inPayload = true;
    m_skipping = !client.takesId(m_id);
    if (m_skipping) {
        dropPartial();
        client.onForeignPacket(m_id);
    } else if (m_partialBytes + length > m_limit) {
        return OverLimit;
    } else if (std::string& partial = m_partial[m_id]; !m_end && partial.empty()) {
        // The room taken ahead stays within the hint over all ids together (beside the least
        // room of each): a peer that starts messages on many ids after big ones of each does not
        // make the reader hold the room of every one.
        std::size_t ahead = 0;
        for (const std::string& other : m_partial) {
            if (!other.empty()) ahead += other.capacity();
        }
        const std::size_t left = ahead < hintLimit ? hintLimit - ahead : 0;
        const std::size_t room = std::max(std::min({m_lastSize[m_id], hintLimit, left}), 2 * Framing::maxPayload);
        if (partial.capacity() < room) partial = SPDI::SpdBuffers::take(room);
    }
    return Ok;
}

std::string CSpdPacketReader::takeMessage()
{
    std::string message;
    message.swap(m_partial[m_id]);
    m_partialBytes -= message.size();
    m_lastSize[m_id] = message.size();
    // Room left over from a bigger message goes back rather than with this one.
    if (message.capacity() >= SPDI::SpdBuffers::smallest && message.capacity() / 2 > message.size()) {
        std::string fitting(message);
        SPDI::SpdBuffers::give(std::move(message));
        return fitting;
    }
    return message;
}

CSpdPacketReader::EResult CSpdPacketReader::feed(const char* data, std::size_t size, IClient& client)
{
    std::size_t pos = 0;
    while (m_error == Ok) {
        if (!m_inPayload) {
            if (pos == size) break;
            // A whole header is read where it is; one split between pieces is gathered.
            if (m_headerFill == 0 && size - pos >= Framing::headerSize) {
                m_error = takeHeader(reinterpret_cast<const unsigned char*>(data + pos), client);
                pos += Framing::headerSize;
                continue;
            }
            const std::size_t take = std::min(Framing::headerSize - m_headerFill, size - pos);
            std::copy_n(data + pos, take, m_header + m_headerFill);
            m_headerFill += take;
            pos += take;
            if (m_headerFill < Framing::headerSize) break;
            m_headerFill = 0;
            m_error = takeHeader(m_header, client);
            continue;
        }
        const std::size_t take = std::min(m_payloadLeft, size - pos);
        if (!m_skipping && take != 0) {
            std::string& partial = m_partial[m_id];
            // Past the hint a message grows once to the room the limit leaves: doubling would
            // hold the old and the new buffer together, half again the size of the message.
            if (partial.size() + take > partial.capacity() && partial.capacity() >= hintLimit) {
                partial.reserve(partial.size() + std::max(m_limit - m_partialBytes, take));
            }
            partial.append(data + pos, take);
            m_partialBytes += take;
        }
        pos += take;
        m_payloadLeft -= take;
        if (m_payloadLeft != 0) break;
        m_inPayload = false;
        if (m_skipping || !m_end) continue;
        client.onMessage(m_id, takeMessage());
    }
    return m_error;
}

}  // namespace SPDS
