// The packets of the serial protocol on its byte channel, the same in both contexts. A
// message of one protocol id travels as one or more packets of that id, back to back; only
// the last has the END flag:
//
//   offset 0  sync 0xA5
//          1  protocol id
//          2  flags: bit 0 END, bits 1 to 7 zero
//          3  payload length n, 16-bit little-endian, 0 to 4096
//          5  n payload bytes
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace SPDS::Framing {

constexpr std::uint8_t sync = 0xA5;
constexpr std::uint8_t flagEnd = 0x01;
constexpr std::size_t headerSize = 5;
constexpr std::size_t maxPayload = 4096;
// The largest message in either direction, and the most bytes of unfinished messages a
// context keeps.
constexpr std::size_t maxMessage = 16u * 1024u * 1024u;
// Protocol 0 carries announcements: records of {state, id}.
constexpr std::uint8_t announcementId = 0;
constexpr std::uint8_t stateClosed = 0;
constexpr std::uint8_t stateOpened = 1;

// The bytes that a message of that size takes on the channel, and its packets.
std::size_t framedSize(std::size_t messageSize);
std::size_t packetCount(std::size_t messageSize);
// The header of a packet with that payload length.
void writeHeader(char* header, std::uint8_t protocolId, std::size_t length, bool last);
// Appends the packets of one message of the id; without end, the packets of a leading part
// of it (a whole number of full packets), none with the END flag.
void appendPackets(std::string& out, std::uint8_t protocolId, const char* data, std::size_t size, bool end = true);
// Appends the packets of a whole message from the byte skip of its framed form on: the rest
// of the packet that holds that byte and as many whole packets after it as fit within limit
// bytes (the packet that holds skip always goes). Answers the bytes appended.
std::size_t appendPacketsFrom(std::string& out, std::uint8_t protocolId, const char* data, std::size_t size,
                              std::size_t skip, std::size_t limit = SIZE_MAX);

}  // namespace SPDS::Framing
