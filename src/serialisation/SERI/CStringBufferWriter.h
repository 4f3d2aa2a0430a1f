// Typed writer that renders values as text into a string held by the caller: numbers in
// the C locale followed by one blank, strings quoted with backslash escapes, byte arrays
// as quoted Base64 text.
#pragma once

#include "serialisation/SERI/CStagedBufferWriter.h"

namespace SERI {

class CStringBufferWriter : public CStagedBufferWriter {
public:
    CStringBufferWriter(std::string& target, IStringBufferCB* callback = nullptr,
                        std::int32_t threshold = 0);

    CStringBufferWriter& writeUChar(unsigned char value) override;
    CStringBufferWriter& writeByteArray(const BTI::CByteArray& value) override;
    CStringBufferWriter& writeUShort(std::uint16_t value) override;
    CStringBufferWriter& writeULong(std::uint32_t value) override;
    CStringBufferWriter& writeString(const std::string& value) override;
    CStringBufferWriter& writeShort(std::int16_t value) override;
    CStringBufferWriter& writeLong(std::int32_t value) override;
    CStringBufferWriter& writeFloat(float value) override;
    CStringBufferWriter& writeDouble(double value) override;
    CStringBufferWriter& writeChar(char value) override;
    CStringBufferWriter& writeBool(bool value) override;
    void setCurrentPos(int pos) override;

private:
    template <class T>
    CStringBufferWriter& writeNumber(T value);
};

}  // namespace SERI
