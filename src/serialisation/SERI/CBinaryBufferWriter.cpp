/*
 * Encodes typed values as little-endian bytes and passes them to the staging buffer of its base
 * class. Fixed-size values go through put, which stages one value at a time; strings and byte
 * arrays write a 16-bit length first and their contents after it. The widths and the order must
 * match what CBinaryDecodingReader takes, because the output carries no type marks.
 */
#include "serialisation/SERI/CBinaryBufferWriter.h"

#include <bit>
#include <cstring>

#include "framework/TCSI/Assertion.h"
#include "serialisation/BTI/CByteArray.h"
#include "serialisation/SERI/IStreamer.h"
#include "serialisation/SERI/TraceChannel.h"

namespace SERI {

CBinaryBufferWriter::CBinaryBufferWriter(std::string& target, IStringBufferCB* callback,
                                         std::int32_t threshold)
    : CStagedBufferWriter(target, callback, threshold, 496)
{
}

void CBinaryBufferWriter::put(std::uint64_t bits, int bytes)
{
    // stageOut comes before stagingSpace, so the pointer is fetched only after staging has been
    // dealt with, and commit then counts the bytes placed there.
    stageOut();
    char* out = stagingSpace();
    // The lowest byte goes first: 0x1234 in two bytes is stored as 34 12.
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    commit(bytes);
}

CBinaryBufferWriter& CBinaryBufferWriter::writeUChar(unsigned char value)
{
    put(value, 1);
    return *this;
}

CBinaryBufferWriter& CBinaryBufferWriter::writeChar(char value)
{
    put(static_cast<unsigned char>(value), 1);
    return *this;
}

CBinaryBufferWriter& CBinaryBufferWriter::writeUShort(std::uint16_t value)
{
    put(value, 2);
    return *this;
}

CBinaryBufferWriter& CBinaryBufferWriter::writeShort(std::int16_t value)
{
    put(static_cast<std::uint16_t>(value), 2);
    return *this;
}

CBinaryBufferWriter& CBinaryBufferWriter::writeULong(std::uint32_t value)
{
    put(value, 4);
    return *this;
}

CBinaryBufferWriter& CBinaryBufferWriter::writeLong(std::int32_t value)
{
    put(static_cast<std::uint32_t>(value), 4);
    return *this;
}

CBinaryBufferWriter& CBinaryBufferWriter::writeFloat(float value)
{
    // The bit pattern is kept, not the rounded number: 1.0f is 0x3F800000 and goes out as 00 00 80
    // 3F.
    put(std::bit_cast<std::uint32_t>(value), 4);
    return *this;
}

CBinaryBufferWriter& CBinaryBufferWriter::writeDouble(double value)
{
    put(std::bit_cast<std::uint64_t>(value), 8);
    return *this;
}

CBinaryBufferWriter& CBinaryBufferWriter::writeBool(bool value)
{
    // Two bytes are used for a bool, the same width that readBool takes.
    put(value ? 1 : 0, 2);
    return *this;
}

CBinaryBufferWriter& CBinaryBufferWriter::writeString(const std::string& value)
{
    // A longer string cannot be told by its 16-bit length: it is refused, and the writer
    // (and the streamer over it) reports the failure.
    if (value.size() > IStreamer::kMaxStringLength) {
        QEL_TRACE(SERI::traceChannel(), TCSI::Level::Error, TCSI::Category::Default,
                  "CBinaryBufferWriter::writeString: a string of ", static_cast<std::uint32_t>(value.size()),
                  " bytes is refused: strings hold at most ", static_cast<std::uint32_t>(IStreamer::kMaxStringLength));
        // Returning here leaves out both length and contents, so no partial string gets into the
        // output.
        refuse();
        return *this;
    }
    stageOut();
    CStagedBufferWriter::flush();  // staged bytes first, without a derived writer's flush
    writeUShort(static_cast<std::uint16_t>(value.size()));
    // An empty string consists of its two length bytes alone.
    if (!value.empty()) writeBytes(value.data(), static_cast<int>(value.size()));
    return *this;
}

CBinaryBufferWriter& CBinaryBufferWriter::writeCString(const char* text)
{
    // A null text is given length 0, so strlen is not called on it.
    const std::uint16_t length = text ? static_cast<std::uint16_t>(std::strlen(text) & 0xFFFF) : 0;
    writeUShort(length);
    writeRaw(text, length);
    return *this;
}

CBinaryBufferWriter& CBinaryBufferWriter::writeByteArray(const BTI::CByteArray& value)
{
    writeUShort(value.getSize());
    writeRaw(value.getConstData(), value.getSize());
    return *this;
}

void CBinaryBufferWriter::setCurrentPos(int)
{
    // The requested position is ignored; the call only traces a warning.
    QEL_TRACE(traceChannel(), TCSI::Level::Warning, TCSI::Category::Default,
              "operation setCurrentPos in BinaryBufferWriter depreciated!");
}

}  // namespace SERI
