/*
 * Builds the byte strings of the data exchange: a body collects tagged values, makeContent puts a
 * name before it, and frameHeader gives the sync word and content length. Names, tags and values
 * each follow their own length, so they may hold any byte, zero included.
 */
#include "machine/ADX/AdxContent.h"

namespace ADX {

void appendUInt32(std::string& bytes, std::uint32_t value)
{
    // Low byte first: 0x01020304 becomes 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((value >> shift) & 0xFF);
}

std::uint32_t uint32At(const char* bytes)
{
    std::uint32_t value = 0;
    // Needs four readable bytes. Without the unsigned cast, a byte such as 0xFF could be
    // sign-extended over the higher bits.
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

CBody& CBody::raw(const std::string& tag, const void* value, std::size_t length)
{
    appendUInt32(m_bytes, static_cast<std::uint32_t>(tag.size()));
    m_bytes += tag;
    appendUInt32(m_bytes, static_cast<std::uint32_t>(length));
    m_bytes.append(static_cast<const char*>(value), length);
    return *this;
}

CBody& CBody::text(const std::string& tag, const std::string& value)
{
    return raw(tag, value.data(), value.size());
}

CBody& CBody::boolean(const std::string& tag, bool value)
{
    return text(tag, value ? "true" : "false");
}

CBody& CBody::integer(const std::string& tag, std::int32_t value)
{
    std::string bytes;
    // A negative value keeps its bit pattern: -1 becomes four bytes FF.
    appendUInt32(bytes, static_cast<std::uint32_t>(value));
    return text(tag, bytes);
}

CBody& CBody::nested(const std::string& tag, const CBody& body)
{
    return text(tag, body.bytes());
}

std::string makeContent(const std::string& name, const CBody& body)
{
    std::string content;
    // The 8 covers the two length fields.
    content.reserve(8 + name.size() + body.bytes().size());
    appendUInt32(content, static_cast<std::uint32_t>(name.size()));
    content += name;
    appendUInt32(content, static_cast<std::uint32_t>(body.bytes().size()));
    content += body.bytes();
    return content;
}

std::string frameHeader(std::size_t contentLength)
{
    std::string header(reinterpret_cast<const char*>(kSyncWord), sizeof kSyncWord);
    appendUInt32(header, static_cast<std::uint32_t>(contentLength));
    return header;
}

}  // namespace ADX
