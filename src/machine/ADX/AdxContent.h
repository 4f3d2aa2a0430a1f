// The byte layout of the PC data exchange. A frame is the sync word AA 77 23 55, a length and
// that many bytes of content; a content is a name and a body; a body is a row of items, each a
// tag and a value. Every length is an unsigned 32-bit little-endian number in front of what it
// counts, and no text carries a terminator:
//
//     frame   AA 77 23 55 | u32 n | content (n bytes)
//     content u32 | name | u32 | body
//     item    u32 | tag  | u32 | value
//
// Values are texts, the booleans "true" and "false", 4-byte integers, or a nested body (a
// row of items whose total size is the value length).
//
//     std::string reply = ADX::makeContent("Status", ADX::CBody().boolean("Result", true).integer("Message", 0));
//     port.send(ADX::frameHeader(reply.size()) + reply);
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ADX {

constexpr unsigned char kSyncWord[4] = {0xAA, 0x77, 0x23, 0x55};
constexpr std::size_t kFrameHeaderSize = 8;

void appendUInt32(std::string& bytes, std::uint32_t value);
// The little-endian number at the four bytes.
std::uint32_t uint32At(const char* bytes);

// The items of a body, in the order added.
class CBody {
public:
    CBody& text(const std::string& tag, const std::string& value);
    CBody& raw(const std::string& tag, const void* value, std::size_t length);
    CBody& boolean(const std::string& tag, bool value);
    CBody& integer(const std::string& tag, std::int32_t value);
    CBody& nested(const std::string& tag, const CBody& body);
    void reserve(std::size_t bytes) { m_bytes.reserve(bytes); }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

// The content of the name and the body.
std::string makeContent(const std::string& name, const CBody& body);
// The sync word and the length of a content of that size.
std::string frameHeader(std::size_t contentLength);

}  // namespace ADX
