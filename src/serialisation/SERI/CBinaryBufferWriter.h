// Typed writer that encodes values as little-endian binary into a string held by the
// caller: 2-byte bools, 32-bit longs, IEEE floats, strings and byte arrays behind a
// 16-bit length.
#pragma once

#include "serialisation/SERI/CStagedBufferWriter.h"

namespace SERI {

class CBinaryBufferWriter : public CStagedBufferWriter {
public:
    CBinaryBufferWriter(std::string& target, IStringBufferCB* callback = nullptr,
                        std::int32_t threshold = 0);

    CBinaryBufferWriter& writeUChar(unsigned char value) override;
    CBinaryBufferWriter& writeCString(const char* text) override;
    CBinaryBufferWriter& writeByteArray(const BTI::CByteArray& value) override;
    CBinaryBufferWriter& writeUShort(std::uint16_t value) override;
    CBinaryBufferWriter& writeULong(std::uint32_t value) override;
    CBinaryBufferWriter& writeString(const std::string& value) override;
    CBinaryBufferWriter& writeShort(std::int16_t value) override;
    CBinaryBufferWriter& writeLong(std::int32_t value) override;
    CBinaryBufferWriter& writeFloat(float value) override;
    CBinaryBufferWriter& writeDouble(double value) override;
    CBinaryBufferWriter& writeChar(char value) override;
    CBinaryBufferWriter& writeBool(bool value) override;
    void setCurrentPos(int pos) override;

private:
    void put(std::uint64_t bits, int bytes);
};

}  // namespace SERI
