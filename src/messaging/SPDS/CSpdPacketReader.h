// Reads the packets of the serial protocol from a byte stream and joins each protocol id's
// packets into messages. Bytes may arrive in any pieces. The bytes of unfinished messages are
// bounded: a packet that would take them above the limit is an error, like a wrong sync, a
// reserved flag bit or a payload above 4096 bytes. After an error the reader takes nothing
// until it is reset: the stream has lost its packet boundaries.
//
// A reader may be strict about ids: a packet of an id its client does not take is skipped
// (its payload is read over) and every unfinished message is dropped; the stream stays usable.
//
// A message of several packets starts with room for as many bytes as the id's last message
// had (up to hintLimit), so it is not copied again and again as it grows; the room taken so
// ahead of the bytes stays within hintLimit over all ids together.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "messaging/SPDS/SpdFraming.h"

namespace SPDS {

class CSpdPacketReader {
public:
    enum EResult { Ok, BadSync, ReservedFlags, OversizePacket, OverLimit };

    class IClient {
    public:
        // Whether packets of the id belong to the stream; false skips the packet.
        virtual bool takesId(std::uint8_t protocolId) = 0;
        // A packet of an id not taken was skipped.
        virtual void onForeignPacket(std::uint8_t protocolId) = 0;
        // A complete message of the id.
        virtual void onMessage(std::uint8_t protocolId, std::string&& message) = 0;

    protected:
        ~IClient() = default;
    };

    static constexpr std::size_t hintLimit = 4 * 1024 * 1024;

    explicit CSpdPacketReader(std::size_t limit = Framing::maxMessage) : m_limit(limit) {}

    // Reads the bytes, handing complete messages to the client as they end; the first error
    // stops the reading and is answered again until reset.
    EResult feed(const char* data, std::size_t size, IClient& client);
    // Forgets every unfinished message and any error.
    void reset();
    // The bytes of unfinished messages.
    std::size_t getPartialBytes() const { return m_partialBytes; }

    static const char* describe(EResult result);

private:
    void dropPartial();
    EResult takeHeader(const unsigned char* header, IClient& client);
    // The finished message of the current id, in a buffer that fits it.
    std::string takeMessage();

    const std::size_t m_limit;
    EResult m_error = Ok;
    unsigned char m_header[Framing::headerSize] = {};
    std::size_t m_headerFill = 0;
    std::size_t m_payloadLeft = 0;
    bool m_inPayload = false;
    bool m_skipping = false;
    std::uint8_t m_id = 0;
    bool m_end = false;
    std::array<std::string, 256> m_partial;
    std::array<std::size_t, 256> m_lastSize = {};
    std::size_t m_partialBytes = 0;
};

}  // namespace SPDS
