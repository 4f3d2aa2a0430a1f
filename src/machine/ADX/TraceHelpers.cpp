/*
 * Renders texts, bytes and numbers for trace lines without changing the input. Short binary data
 * passes through both shorteners: it is encoded first and the encoded text is then cut like other
 * text.
 */
#include "machine/ADX/TraceHelpers.h"

#include "serialisation/SERI/CStringBufferWriter.h"
#include "serialisation/SERI/CUtilities.h"

namespace ADX {

namespace {

std::string base64(const char* data, std::size_t length)
{
    std::string text;
    // Empty input skips the encoder and gives an empty text.
    if (length > 0) SERI::CUtilities::toBase64(reinterpret_cast<const unsigned char*>(data), static_cast<int>(length), text);
    return text;
}

}  // namespace

std::string abbreviateText(const std::string& text)
{
    // A text of exactly 40 characters is already split and grows to 45.
    if (text.size() < 40) return text;
    return text.substr(0, 20) + " ... " + text.substr(text.size() - 20);
}

std::string abbreviateBinary(const std::string& bytes)
{
    if (bytes.size() < 50) return abbreviateText(base64(bytes.data(), bytes.size()));
    return base64(bytes.data(), 25) + " ... " + base64(bytes.data() + bytes.size() - 25, 25);
}

std::string toDecimalText(std::int32_t value)
{
    std::string text;
    SERI::CStringBufferWriter writer(text);
    writer.writeLong(value);
    writer.flush();
    return text;
}

}  // namespace ADX
