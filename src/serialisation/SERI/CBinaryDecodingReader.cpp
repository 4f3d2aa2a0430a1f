/*
 * Rebuilds typed values from little-endian bytes. Fixed-size reads go through takeBits, which asks
 * the derived reader's take for the bytes, and assign the caller's variable only on success.
 * Strings and byte arrays read a 16-bit length the same way, then fetch their contents through the
 * derived reader's readBytes or readRaw.
 */
#include "serialisation/SERI/CBinaryDecodingReader.h"

#include <bit>

#include "serialisation/BTI/CByteArray.h"

namespace SERI {

bool CBinaryDecodingReader::takeBits(int n, std::uint64_t& bits)
{
    const unsigned char* bytes = take(n);
    if (bytes == nullptr) return false;
    bits = 0;
    // Each byte is widened to 64 bits before shifting, since an 8-byte value needs shifts of up to
    // 56. The bytes 34 12 give 0x1234.
    for (int i = 0; i < n; ++i) bits |= std::uint64_t(bytes[i]) << (8 * i);
    return true;
}

CBinaryDecodingReader& CBinaryDecodingReader::readUChar(unsigned char& value)
{
    std::uint64_t bits;
    // bits is left unset when takeBits fails, so it may be used only inside this condition.
    if (takeBits(1, bits)) value = static_cast<unsigned char>(bits);
    return *this;
}

CBinaryDecodingReader& CBinaryDecodingReader::readChar(char& value)
{
    std::uint64_t bits;
    if (takeBits(1, bits)) value = static_cast<char>(static_cast<unsigned char>(bits));
    return *this;
}

CBinaryDecodingReader& CBinaryDecodingReader::readUShort(std::uint16_t& value)
{
    std::uint64_t bits;
    if (takeBits(2, bits)) value = static_cast<std::uint16_t>(bits);
    return *this;
}

CBinaryDecodingReader& CBinaryDecodingReader::readShort(std::int16_t& value)
{
    std::uint64_t bits;
    // Going through the unsigned type of the same width restores the sign: the bytes FE FF give
    // 0xFFFE, which becomes -2.
    if (takeBits(2, bits)) value = static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));
    return *this;
}

CBinaryDecodingReader& CBinaryDecodingReader::readULong(std::uint32_t& value)
{
    std::uint64_t bits;
    if (takeBits(4, bits)) value = static_cast<std::uint32_t>(bits);
    return *this;
}

CBinaryDecodingReader& CBinaryDecodingReader::readLong(std::int32_t& value)
{
    std::uint64_t bits;
    if (takeBits(4, bits)) value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    return *this;
}

CBinaryDecodingReader& CBinaryDecodingReader::readFloat(float& value)
{
    std::uint64_t bits;
    if (takeBits(4, bits)) value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    return *this;
}

CBinaryDecodingReader& CBinaryDecodingReader::readDouble(double& value)
{
    std::uint64_t bits;
    if (takeBits(8, bits)) value = std::bit_cast<double>(bits);
    return *this;
}

CBinaryDecodingReader& CBinaryDecodingReader::readBool(bool& value)
{
    std::uint64_t bits;
    if (takeBits(2, bits)) value = bits != 0;
    return *this;
}

CBinaryDecodingReader& CBinaryDecodingReader::readString(std::string& value)
{
    // Clearing comes first, so unlike the fixed-size reads a failed string read leaves the
    // variable empty.
    value.clear();
    // Starting at 0 makes a failed length read end like an empty string.
    std::uint16_t length = 0;
    readUShort(length);
    if (length == 0) return *this;
    value.resize(length);
    const int count = readBytes(value.data(), length);
    // Cuts the string to the bytes delivered: a length of 10 with 4 bytes left gives 4 characters.
    value.resize(static_cast<std::size_t>(count));
    return *this;
}

CBinaryDecodingReader& CBinaryDecodingReader::readByteArray(BTI::CByteArray& value)
{
    std::uint16_t length = 0;
    readUShort(length);
    if (length == 0) return *this;
    // readRaw needs a block of the full length to write into; the old block is freed here.
    value.resize(length);
    readRaw(value.getData(), length);
    return *this;
}

}  // namespace SERI
