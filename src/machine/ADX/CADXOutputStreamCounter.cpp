/*
 * Adds up the length each value would have as text, so that a caller can run its writes through
 * here first and read the total. Numbers are really formatted, into a buffer that is then thrown
 * away; strings, byte arrays and raw bytes are worked out from their sizes alone.
 */
#include "machine/ADX/CADXOutputStreamCounter.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "serialisation/BTI/CByteArray.h"

namespace ADX {

CADXOutputStreamCounter& CADXOutputStreamCounter::add(std::size_t bytes)
{
    m_count += static_cast<std::int32_t>(bytes);
    return *this;
}

template <class T>
CADXOutputStreamCounter& CADXOutputStreamCounter::addFormatted(const char* format, T value)
{
    char buffer[64];
    // snprintf returns the full length even when the buffer is too small, so the count does not
    // depend on the 64 bytes. The value 65535 counts as 6 with its blank; a formatting error
    // counts as 0.
    const int length = std::snprintf(buffer, sizeof buffer, format, value);
    return add(length > 0 ? static_cast<std::size_t>(length) : 0);
}

CADXOutputStreamCounter& CADXOutputStreamCounter::writeCString(const char* text)
{
    return add(text != nullptr ? std::strlen(text) : 0);
}

CADXOutputStreamCounter& CADXOutputStreamCounter::writeByteArray(const BTI::CByteArray& value)
{
    // Four characters per three bytes, and CR LF after each full line of 76.
    const std::size_t characters = (static_cast<std::size_t>(value.getSize()) + 2) / 3 * 4;
    // The last line gets no line end, even when full: 57 bytes make 76 characters and count as 76,
    // while 58 bytes make 80 and count as 82.
    const std::size_t lineEnds = characters > 0 ? (characters - 1) / 76 : 0;
    return add(characters + 2 * lineEnds);
}

CADXOutputStreamCounter& CADXOutputStreamCounter::writeUShort(std::uint16_t value)
{
    return addFormatted("%hu ", value);
}

CADXOutputStreamCounter& CADXOutputStreamCounter::writeULong(std::uint32_t value)
{
    return addFormatted("%" PRIu32 " ", value);
}

CADXOutputStreamCounter& CADXOutputStreamCounter::writeString(const std::string& value)
{
    return add(value.size() + 2);
}

CADXOutputStreamCounter& CADXOutputStreamCounter::writeShort(std::int16_t value)
{
    return addFormatted("%hi ", value);
}

CADXOutputStreamCounter& CADXOutputStreamCounter::writeLong(std::int32_t value)
{
    return addFormatted("%" PRId32 " ", value);
}

CADXOutputStreamCounter& CADXOutputStreamCounter::writeFloat(float value)
{
    return addFormatted("%e ", static_cast<double>(value));
}

CADXOutputStreamCounter& CADXOutputStreamCounter::writeDouble(double value)
{
    return addFormatted("%le ", value);
}

int CADXOutputStreamCounter::writeBytes(const void*, int length)
{
    // The data is never looked at, which lets writeRaw pass a null pointer.
    if (length > 0) add(static_cast<std::size_t>(length));
    return length > 0 ? length : 0;
}

}  // namespace ADX
