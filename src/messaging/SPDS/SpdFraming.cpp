/*
 * Cuts messages into packets, each a header and at most maxPayload bytes, the end flag marking the
 * packet that finishes the message. appendPackets frames a run of bytes at once; appendPacketsFrom
 * resumes at an offset of the framed stream, so a big message can stay unframed. The size
 * functions count the same packets that these two write.
 */
#include "messaging/SPDS/SpdFraming.h"

namespace SPDS::Framing {

std::size_t packetCount(std::size_t messageSize)
{
    // Rounds up: 10000 bytes give (10000 + 4095) / 4096 = 3 packets. An empty message still takes
    // one, its header alone.
    return messageSize == 0 ? 1 : (messageSize + maxPayload - 1) / maxPayload;
}

std::size_t framedSize(std::size_t messageSize)
{
    return messageSize + packetCount(messageSize) * headerSize;
}

void writeHeader(char* header, std::uint8_t protocolId, std::size_t length, bool last)
{
    header[0] = static_cast<char>(sync);
    header[1] = static_cast<char>(protocolId);
    header[2] = static_cast<char>(last ? flagEnd : 0);
    header[3] = static_cast<char>(length & 0xFF);
    header[4] = static_cast<char>(length >> 8);
}

void appendPackets(std::string& out, std::uint8_t protocolId, const char* data, std::size_t size, bool end)
{
    out.reserve(out.size() + framedSize(size));
    std::size_t offset = 0;
    do {
        const std::size_t length = size - offset < maxPayload ? size - offset : maxPayload;
        char header[headerSize];
        // With end false no packet is flagged, so the message stays open for more.
        writeHeader(header, protocolId, length, end && offset + length == size);
        out.append(header, headerSize);
        out.append(data + offset, length);
        offset += length;
    } while (offset < size);
}

std::size_t appendPacketsFrom(std::string& out, std::uint8_t protocolId, const char* data, std::size_t size,
                              std::size_t skip, std::size_t limit)
{
    // Every packet but the last is full: the skip lies in packet skip / (header + payload).
    const std::size_t start = out.size();
    // With 5-byte headers and 4096-byte payloads, skip 4103 gives packet 1 and into 2: three
    // header bytes are still due before its payload.
    std::size_t packet = skip / (headerSize + maxPayload);
    std::size_t into = skip % (headerSize + maxPayload);
    const std::size_t packets = packetCount(size);
    while (packet < packets) {
        const std::size_t offset = packet * maxPayload;
        const std::size_t length = size - offset < maxPayload ? size - offset : maxPayload;
        const std::size_t bytes = headerSize + length - into;
        // The first piece is appended even above the limit, so a call with bytes left makes
        // progress.
        if (out.size() != start && out.size() - start + bytes > limit) break;
        if (into < headerSize) {
            char header[headerSize];
            writeHeader(header, protocolId, length, packet + 1 == packets);
            out.append(header + into, headerSize - into);
            out.append(data + offset, length);
        } else {
            out.append(data + offset + (into - headerSize), length - (into - headerSize));
        }
        into = 0;
        ++packet;
    }
    return out.size() - start;
}

}  // namespace SPDS::Framing
