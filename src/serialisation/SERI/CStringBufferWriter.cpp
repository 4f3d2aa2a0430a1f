#include "serialisation/SERI/CStringBufferWriter.h"

#include <charconv>
#include <string>

#include "serialisation/BTI/CByteArray.h"
#include "serialisation/SERI/CUtilities.h"

namespace SERI {

CStringBufferWriter::CStringBufferWriter(std::string& target, IStringBufferCB* callback,
                                         std::int32_t threshold)
    : CStagedBufferWriter(target, callback, threshold, 480)
{
}

// Integers in decimal; floats and doubles in their shortest form that reads back to the
// same value. Always the C locale, always one blank after the digits.
template <class T>
CStringBufferWriter& CStringBufferWriter::writeNumber(T value)
{
    stageOut();
    char* begin = stagingSpace();
    char* end = begin + stagingRoom() - 1;
    auto result = std::to_chars(begin, end, value);
    *result.ptr = ' ';
    commit(static_cast<int>(result.ptr - begin) + 1);
    return *this;
}

CStringBufferWriter& CStringBufferWriter::writeUChar(unsigned char value)
{
    stageOut();
    *stagingSpace() = static_cast<char>(value);
    commit(1);
    return *this;
}

CStringBufferWriter& CStringBufferWriter::writeChar(char value)
{
    return writeUChar(static_cast<unsigned char>(value));
}

CStringBufferWriter& CStringBufferWriter::writeByteArray(const BTI::CByteArray& value)
{
    std::string text;
    if (value.getSize() != 0) CUtilities::toBase64(value.getConstData(), value.getSize(), text);
    return writeString(text);
}

CStringBufferWriter& CStringBufferWriter::writeUShort(std::uint16_t value)
{
    return writeNumber(value);
}

CStringBufferWriter& CStringBufferWriter::writeULong(std::uint32_t value)
{
    return writeNumber(value);
}

CStringBufferWriter& CStringBufferWriter::writeShort(std::int16_t value)
{
    return writeNumber(value);
}

CStringBufferWriter& CStringBufferWriter::writeLong(std::int32_t value)
{
    return writeNumber(value);
}

CStringBufferWriter& CStringBufferWriter::writeFloat(float value)
{
    return writeNumber(value);
}

CStringBufferWriter& CStringBufferWriter::writeDouble(double value)
{
    return writeNumber(value);
}

CStringBufferWriter& CStringBufferWriter::writeBool(bool value)
{
    return writeNumber(static_cast<std::int16_t>(value ? 1 : 0));
}

CStringBufferWriter& CStringBufferWriter::writeString(const std::string& value)
{
    CUtilities::writeQuotedString(value, *this);
    return *this;
}

void CStringBufferWriter::setCurrentPos(int) {}

}  // namespace SERI
