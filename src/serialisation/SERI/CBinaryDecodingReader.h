// The typed reads of the little-endian binary of CBinaryBufferWriter, shared by the readers
// that decode it from a memory block and from a file. A derived reader hands out the next
// bytes through `take`, and supplies the raw reads and positioning.
#pragma once

#include <cstdint>
#include <string>

#include "serialisation/BTI/ITypedReader.h"

namespace SERI {

class CBinaryDecodingReader : public BTI::ITypedReader {
public:
    CBinaryDecodingReader& readUChar(unsigned char& value) override;
    CBinaryDecodingReader& readByteArray(BTI::CByteArray& value) override;
    CBinaryDecodingReader& readUShort(std::uint16_t& value) override;
    CBinaryDecodingReader& readULong(std::uint32_t& value) override;
    // A 16-bit length, then that many bytes through readBytes.
    CBinaryDecodingReader& readString(std::string& value) override;
    CBinaryDecodingReader& readShort(std::int16_t& value) override;
    CBinaryDecodingReader& readLong(std::int32_t& value) override;
    CBinaryDecodingReader& readFloat(float& value) override;
    CBinaryDecodingReader& readDouble(double& value) override;
    CBinaryDecodingReader& readChar(char& value) override;
    // Two bytes; true when they are not 0.
    CBinaryDecodingReader& readBool(bool& value) override;

protected:
    // The next n bytes, consumed; null (nothing consumed) when they are not there.
    virtual const unsigned char* take(int n) = 0;

private:
    // The next n bytes little-endian; false (variable untouched) when they are not there.
    bool takeBits(int n, std::uint64_t& bits);
};

}  // namespace SERI
