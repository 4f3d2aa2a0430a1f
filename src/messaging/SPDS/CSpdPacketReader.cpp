#include "messaging/SPDS/CSpdPacketReader.h"

#include <algorithm>
#include <utility>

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
    for (std::string& partial : m_partial) std::string().swap(partial);
    m_partialBytes = 0;
}

CSpdPacketReader::EResult CSpdPacketReader::takeHeader(IClient& client)
{
    if (m_header[0] != Framing::sync) return BadSync;
    if ((m_header[2] & ~Framing::flagEnd) != 0) return ReservedFlags;
    const std::size_t length = m_header[3] | (static_cast<std::size_t>(m_header[4]) << 8);
    if (length > Framing::maxPayload) return OversizePacket;
    m_id = m_header[1];
    m_end = (m_header[2] & Framing::flagEnd) != 0;
    m_payloadLeft = length;
    m_inPayload = true;
    m_skipping = !client.takesId(m_id);
    if (m_skipping) {
        dropPartial();
        client.onForeignPacket(m_id);
    } else if (m_partialBytes + length > m_limit) {
        return OverLimit;
    }
    return Ok;
}

CSpdPacketReader::EResult CSpdPacketReader::feed(const char* data, std::size_t size, IClient& client)
{
    std::size_t pos = 0;
    while (m_error == Ok) {
        if (!m_inPayload) {
            if (pos == size) break;
            const std::size_t take = std::min(Framing::headerSize - m_headerFill, size - pos);
            std::copy_n(data + pos, take, m_header + m_headerFill);
            m_headerFill += take;
            pos += take;
            if (m_headerFill < Framing::headerSize) break;
            m_headerFill = 0;
            m_error = takeHeader(client);
            continue;
        }
        const std::size_t take = std::min(m_payloadLeft, size - pos);
        if (!m_skipping && take != 0) {
            m_partial[m_id].append(data + pos, take);
            m_partialBytes += take;
        }
        pos += take;
        m_payloadLeft -= take;
        if (m_payloadLeft != 0) break;
        m_inPayload = false;
        if (m_skipping || !m_end) continue;
        std::string message;
        message.swap(m_partial[m_id]);
        m_partialBytes -= message.size();
        client.onMessage(m_id, std::move(message));
    }
    return m_error;
}

}  // namespace SPDS
