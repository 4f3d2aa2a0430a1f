// Typed reader that decodes the little-endian binary of CBinaryBufferWriter from a memory
// block held by the caller. A read that would pass the end leaves its variable unchanged
// and puts the reader into its error state for good (`hasMore` answers false).
#pragma once

#include <cstdint>

#include "serialisation/BTI/ITypedReader.h"

namespace SERI {

class CBinaryBufferReader : public BTI::ITypedReader {
public:
    CBinaryBufferReader();
    CBinaryBufferReader(const void* block, std::int32_t size);

    void setBuffer(const void* block, std::int32_t size);

    int getCurrentPos() override;
    bool hasMore() override;
    CBinaryBufferReader& readUChar(unsigned char& value) override;
    CBinaryBufferReader& readByteArray(BTI::CByteArray& value) override;
    CBinaryBufferReader& readUShort(std::uint16_t& value) override;
    CBinaryBufferReader& readULong(std::uint32_t& value) override;
    CBinaryBufferReader& readString(std::string& value) override;
    CBinaryBufferReader& readShort(std::int16_t& value) override;
    CBinaryBufferReader& readLong(std::int32_t& value) override;
    CBinaryBufferReader& readFloat(float& value) override;
    CBinaryBufferReader& readDouble(double& value) override;
    CBinaryBufferReader& readChar(char& value) override;
    CBinaryBufferReader& readBool(bool& value) override;
    int readBytes(void* buffer, int length) override;
    int readRaw(void* buffer, int length) override;
    void setCurrentPos(int pos) override;
    std::int32_t getBytesLeft() override;

private:
    // Whether n more bytes can be read; the first refusal reports the overrun.
    bool checkForRead(int n);
    // Takes n bytes little-endian; false (nothing consumed) when they are not there.
    bool take(int n, std::uint64_t& bits);

    const unsigned char* m_start = nullptr;
    std::int32_t m_pos = 0;
    std::int32_t m_size = 0;
    bool m_good = false;
};

}  // namespace SERI
