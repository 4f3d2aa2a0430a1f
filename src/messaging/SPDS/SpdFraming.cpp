#include "messaging/SPDS/SpdFraming.h"

namespace SPDS::Framing {

std::size_t framedSize(std::size_t messageSize)
{
    const std::size_t packets = messageSize == 0 ? 1 : (messageSize + maxPayload - 1) / maxPayload;
    return messageSize + packets * headerSize;
}

void appendPackets(std::string& out, std::uint8_t protocolId, const char* data, std::size_t size, bool end)
{
    out.reserve(out.size() + framedSize(size));
    std::size_t offset = 0;
    do {
        const std::size_t length = size - offset < maxPayload ? size - offset : maxPayload;
        const bool last = end && offset + length == size;
        const char header[headerSize] = {static_cast<char>(sync), static_cast<char>(protocolId),
                                         static_cast<char>(last ? flagEnd : 0), static_cast<char>(length & 0xFF),
                                         static_cast<char>(length >> 8)};
        out.append(header, headerSize);
        out.append(data + offset, length);
        offset += length;
    } while (offset < size);
}

}  // namespace SPDS::Framing
