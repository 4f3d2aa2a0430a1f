/*
 * Decodes the content of one request, raw or as text, from a private copy of the message. Both
 * kinds of reading share one position, which advance keeps from passing the end of the content.
 * Typed numbers go through readToken and then a converter; a failed conversion sets the malformed
 * flag, after which numbers and byte arrays are no longer read. Running out of content is not
 * malformed: the number or byte array being read just keeps its old value, so callers have to
 * check isGood or preset their variables.
 */
#include "machine/ADX/CADXRequestReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "machine/ADX/TraceChannel.h"
#include "serialisation/BTI/CByteArray.h"
#include "serialisation/SERI/CUtilities.h"
#include "serialisation/SERI/ScanNumber.h"

namespace ADX {

namespace {

bool isTokenChar(int c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// A decimal token read as a long and cut to the narrower type, as the C library's narrow
// conversions do.
template <class T>
bool narrowed(const std::string& token, T& value)
{
    std::int32_t wide = 0;
    if (!SERI::scanLong(token, 10, wide)) return false;
    // Keeps only the low bits: 70000 becomes 4464 as an unsigned short, and 40000 becomes -25536
    // as a short.
    value = static_cast<T>(static_cast<std::uint32_t>(wide));
    return true;
}

}  // namespace

// Offset and size are cut to the message, so an offset past its end gives an empty content. The
// members must stay declared in this order, since each is computed from the ones before it.
CADXRequestReader::CADXRequestReader(std::string message, std::size_t offset, std::uint32_t size)
    : m_message(std::move(message)),
      m_offset(std::min(offset, m_message.size())),
      m_size(static_cast<std::int32_t>(std::min<std::size_t>(size, m_message.size() - m_offset)))
{
}

void CADXRequestReader::setMalformed(const std::string& why)
{
    // Later reasons would only follow from the first one, which is the one worth tracing.
    if (m_malformed) return;
    m_malformed = true;
    QEL_TRACE(ADX::traceChannel(), TCSI::Level::Error, TCSI::Category::In, "malformed request: ", why,
              " at content byte ", m_position);
}

int CADXRequestReader::peek() const
{
    if (m_position >= m_size) return -1;
    // Converted through unsigned char so that a byte FF reads as 255 and not as the end mark -1.
    return static_cast<unsigned char>(m_message[m_offset + static_cast<std::size_t>(m_position)]);
}

void CADXRequestReader::advance(std::int32_t count)
{
    m_position = std::min(m_size, m_position + count);
    // Remembers how far reading ever got; moving back does not lower it, so the history limit
    // cannot be stretched by several short steps back.
    m_furthest = std::max(m_furthest, m_position);
}

int CADXRequestReader::readBytes(void* buffer, int length)
{
    // A negative length counts as 0, and a long one is cut to what is left.
    const std::int32_t count = std::clamp<std::int32_t>(length, 0, m_size - m_position);
    if (count > 0) std::memcpy(buffer, m_message.data() + m_offset + static_cast<std::size_t>(m_position), static_cast<std::size_t>(count));
    advance(count);
    return count;
}

bool CADXRequestReader::readUInt32(std::uint32_t& value)
{
    unsigned char bytes[4];
    // Tested first, so that a rest of 1 to 3 bytes is left untaken.
    if (getBytesLeft() < 4) return false;
    readBytes(bytes, 4);
    value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
            static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    return true;
}

std::string CADXRequestReader::readText(std::uint32_t length)
{
    // The minimum is taken unsigned, because a length above 2147483647 would turn negative as a
    // signed number.
    const std::int32_t count = static_cast<std::int32_t>(std::min<std::uint32_t>(length, static_cast<std::uint32_t>(getBytesLeft())));
    std::string text(m_message, m_offset + static_cast<std::size_t>(m_position), static_cast<std::size_t>(count));
    advance(count);
    return text;
}

void CADXRequestReader::setCurrentPos(int pos)
{
    const std::int32_t delta = pos - m_position;
    if (delta >= 0) {
        advance(delta);
        return;
    }
    // With the furthest byte at 300, position 45 is still allowed and 44 is refused; a refused
    // move leaves the position alone.
    if (pos < 0 || m_furthest - pos > kHistory) {
        QEL_TRACE(ADX::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "setCurrentPos called on CADXInputStream with invalid offer: ", delta);
        return;
    }
    m_position = pos;
}

CADXRequestReader& CADXRequestReader::readUChar(unsigned char& value)
{
    const int c = peek();
    if (c >= 0) {
        value = static_cast<unsigned char>(c);
        advance(1);
    }
    return *this;
}

CADXRequestReader& CADXRequestReader::readChar(char& value)
{
    // Starts from the caller's value, so that at the end of the frame it is handed back unchanged.
    unsigned char c = static_cast<unsigned char>(value);
    readUChar(c);
    value = static_cast<char>(c);
    return *this;
}

// Skips separators, then collects token characters and leaves the byte that ended them unread. "12
// " gives 12, but a bare "12" at the end gives false although its characters have been passed. A
// run longer than 256 characters is split, and its rest is read as the next token.
bool CADXRequestReader::readToken(std::string& token)
{
    while (peek() >= 0 && !isTokenChar(peek())) advance(1);
    token.clear();
    while (peek() >= 0 && isTokenChar(peek()) && token.size() < kLongestToken) {
        token += static_cast<char>(peek());
        advance(1);
    }
    // A token the frame ends in may have been cut short.
    return !token.empty() && (peek() >= 0 || token.size() == kLongestToken);
}

template <class T, class Convert>
void CADXRequestReader::readNumber(T& value, Convert convert, const char* what)
{
    if (m_malformed) return;
    std::string token;
    if (!readToken(token)) return;
    // The position traced lies behind the bad token, which readToken has already passed.
    if (!convert(token, value)) setMalformed(std::string("no ") + what + " in \"" + token + "\"");
}

CADXRequestReader& CADXRequestReader::readLong(std::int32_t& value)
{
    readNumber(value, [](const std::string& t, std::int32_t& v) { return SERI::scanLong(t, 10, v); }, "long");
    return *this;
}

CADXRequestReader& CADXRequestReader::readULong(std::uint32_t& value)
{
    readNumber(value, [](const std::string& t, std::uint32_t& v) { return SERI::scanULong(t, 10, v); }, "unsigned long");
    return *this;
}

CADXRequestReader& CADXRequestReader::readShort(std::int16_t& value)
{
    readNumber(value, narrowed<std::int16_t>, "short");
    return *this;
}

CADXRequestReader& CADXRequestReader::readUShort(std::uint16_t& value)
{
    readNumber(value, narrowed<std::uint16_t>, "unsigned short");
    return *this;
}

CADXRequestReader& CADXRequestReader::readBool(bool& value)
{
    // The low 8 bits of the number.
    readNumber(value, [](const std::string& t, bool& v) {
        // 256 has a low byte of 0 and therefore reads as false.
        std::uint8_t low = 0;
        if (!narrowed(t, low)) return false;
        v = low != 0;
        return true;
    }, "bool");
    return *this;
}

CADXRequestReader& CADXRequestReader::readFloat(float& value)
{
    readNumber(value, [](const std::string& t, float& v) { return SERI::scanFloat(t, v); }, "float");
    return *this;
}

CADXRequestReader& CADXRequestReader::readDouble(double& value)
{
    readNumber(value, [](const std::string& t, double& v) { return SERI::scanDouble(t, v); }, "double");
    return *this;
}

CADXRequestReader& CADXRequestReader::readString(std::string& value)
{
    // Cleared before the search, so unlike the numbers a missing string leaves an empty value.
    // When only the closing quote is missing, the text up to the end is kept.
    value.clear();
    while (peek() >= 0 && peek() != '"') advance(1);
    if (peek() < 0) return *this;
    advance(1);
    for (int c = peek(); c >= 0 && c != '"'; c = peek()) {
        advance(1);
        // Takes the next character as it is, so \" does not end the string and \n gives the letter
        // n.
        if (c == '\\') {
            c = peek();
            if (c < 0) break;
            advance(1);
        }
        value += static_cast<char>(c);
    }
    if (peek() == '"') advance(1);
    return *this;
}

CADXRequestReader& CADXRequestReader::readByteArray(BTI::CByteArray& value)
{
    if (m_malformed) return *this;
    while (peek() >= 0 && peek() != '"') advance(1);
    if (peek() < 0) return *this;
    advance(1);
    std::vector<unsigned char> bytes;
    std::uint32_t group = 0;
    std::size_t symbols = 0;
    std::size_t padding = 0;
    for (int c = peek();; c = peek()) {
        if (c < 0) return *this;  // the closing quote is missing
        advance(1);
        if (c == '"') break;
        if (c >= 0x80) {
            setMalformed("a byte above 127 in Base64");
            return *this;
        }
        short bits = 0;
        if (c == '=') {
            ++padding;
        } else {
            bits = SERI::CUtilities::base64Value(static_cast<char>(c));
            // A character without a Base64 value is skipped and does not count as a symbol.
            if (bits < 0) continue;
        }
        // Four symbols of 6 bits fill 24 bits, which are three bytes. "QUI=" gives 41 42 00, and
        // the one padding sign later takes the last byte off again.
        group = (group << 6) | static_cast<std::uint32_t>(bits);
        if (++symbols % 4 == 0) {
            bytes.push_back(static_cast<unsigned char>(group >> 16));
            bytes.push_back(static_cast<unsigned char>(group >> 8));
            bytes.push_back(static_cast<unsigned char>(group));
            group = 0;
            // Stops an oversized text early. The largest array allowed decodes to 65535 bytes
            // before its padding is removed; the break comes at 65538, which is still too long
            // after the usual one or two padding signs.
            if (bytes.size() > kLongestByteArray + 3) break;
        }
    }
    if (symbols % 4 != 0) {
        setMalformed("a Base64 text of " + std::to_string(symbols) + " symbols");
        return *this;
    }
    // The minimum keeps a text with more padding signs than bytes from wrapping the size.
    bytes.resize(bytes.size() - std::min(padding, bytes.size()));
    if (bytes.size() > kLongestByteArray) {
        setMalformed("a byte array above " + std::to_string(kLongestByteArray) + " bytes");
        return *this;
    }
    // The limit checked above is what makes the cast to 16 bits lossless.
    value.resize(static_cast<std::uint16_t>(bytes.size()));
    if (!bytes.empty()) std::memcpy(value.getData(), bytes.data(), bytes.size());
    return *this;
}

}  // namespace ADX
