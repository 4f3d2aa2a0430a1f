/*
 * Renders each value as text in the staging area of the base class, which is given the target
 * string, the callback and the threshold. Every number goes through writeNumber, which formats in
 * place and commits the digits with their closing blank as one piece. Strings, and byte arrays
 * after Base64 encoding, are quoted by CUtilities with this writer as the target.
 */
#include "serialisation/SERI/CStringBufferWriter.h"

#include <charconv>
#include <string>
#include <type_traits>

#include "serialisation/BTI/CByteArray.h"
#include "serialisation/SERI/CUtilities.h"

namespace SERI {

CStringBufferWriter::CStringBufferWriter(std::string& target, IStringBufferCB* callback,
                                         std::int32_t threshold)
    : CStagedBufferWriter(target, callback, threshold, 480)
{
}

namespace {

// Digits after the point of the scientific form ("%.8e", "%.16e"): enough for every float
// and double to read back to the same value.
constexpr int kFloatDigits = 8;
// One more digit stands before the point, which makes 17 significant digits for a double and 9 for
// a float.
constexpr int kDoubleDigits = 16;

template <class T>
std::to_chars_result toText(char* begin, char* end, T value)
{
    // The form is chosen at compile time from the exact type: 1.5f becomes "1.50000000e+00", while
    // an integer gets just its digits.
    if constexpr (std::is_same_v<T, float>) {
        return std::to_chars(begin, end, value, std::chars_format::scientific, kFloatDigits);
    } else if constexpr (std::is_same_v<T, double>) {
        return std::to_chars(begin, end, value, std::chars_format::scientific, kDoubleDigits);
    } else {
        return std::to_chars(begin, end, value);
    }
}

}  // namespace

// Integers in decimal, floats and doubles in the scientific form of printf with full
// precision. Always the C locale, always one blank after the digits.
template <class T>
CStringBufferWriter& CStringBufferWriter::writeNumber(T value)
{
    stageOut();
    char* begin = stagingSpace();
    // One character of the room is held back so that the blank still fits behind the longest
    // number. The commit counts it too: 42 is written as "42 " and commits 3.
    char* end = begin + stagingRoom() - 1;
    auto result = toText(begin, end, value);
    *result.ptr = ' ';
    commit(static_cast<int>(result.ptr - begin) + 1);
    return *this;
}

CStringBufferWriter& CStringBufferWriter::writeUChar(unsigned char value)
{
    // A character is staged raw, with no blank after it, because a character read takes back
    // exactly one character.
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
    // An empty array skips the encoder and is written as an empty quoted string.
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
    // A bool travels as the number 1 or 0 with its blank, which readBool parses as an integer.
    return writeNumber(static_cast<std::int16_t>(value ? 1 : 0));
}

CStringBufferWriter& CStringBufferWriter::writeString(const std::string& value)
{
    CUtilities::writeQuotedString(value, *this);
    return *this;
}

// Text is only ever added at the end, so a request to move the position has no effect.
void CStringBufferWriter::setCurrentPos(int) {}

}  // namespace SERI
