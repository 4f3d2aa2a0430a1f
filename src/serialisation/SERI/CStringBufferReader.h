// Typed reader that parses the text of CStringBufferWriter from a memory block held by
// the caller. Numbers are decimal in the C locale; the reader never looks past the
// block's size, whether or not the block is NUL-terminated.
#pragma once

#include <cstdint>

#include "serialisation/BTI/ITypedReader.h"

namespace SERI {

class CStringBufferReader : public BTI::ITypedReader {
public:
    CStringBufferReader();
    CStringBufferReader(const char* block, std::int32_t size);

    void setBuffer(const char* block, std::int32_t size);

    int getCurrentPos() override;
    bool hasMore() override;
    // At or past the end these deliver a zero character, as a terminating NUL would.
    CStringBufferReader& readUChar(unsigned char& value) override;
    CStringBufferReader& readChar(char& value) override;
    CStringBufferReader& readByteArray(BTI::CByteArray& value) override;
    // Number reads skip white space and take an optional sign and decimal digits. Text
    // that holds no number of the type's range leaves the variable and the position as
    // they were, so the caller sees that nothing was consumed.
    CStringBufferReader& readUShort(std::uint16_t& value) override;
    CStringBufferReader& readULong(std::uint32_t& value) override;
    CStringBufferReader& readShort(std::int16_t& value) override;
    CStringBufferReader& readLong(std::int32_t& value) override;
    CStringBufferReader& readFloat(float& value) override;
    CStringBufferReader& readDouble(double& value) override;
    // True for any non-zero number.
    CStringBufferReader& readBool(bool& value) override;
    CStringBufferReader& readString(std::string& value) override;
    int readBytes(void* buffer, int length) override;
    int readRaw(void* buffer, int length) override;
    void setCurrentPos(int pos) override;
    std::int32_t getBytesLeft() override;

private:
    template <class T>
    CStringBufferReader& readInteger(T& value);
    template <class T>
    CStringBufferReader& readReal(T& value);

    const char* m_start = nullptr;
    std::int32_t m_pos = 0;
    std::int32_t m_size = 0;
};

}  // namespace SERI
