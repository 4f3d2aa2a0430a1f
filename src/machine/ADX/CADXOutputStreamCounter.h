// A typed writer that writes nothing: it counts the bytes the values would take in the text
// forms of the data exchange (numbers with one blank behind, strings in quotes, byte arrays as
// Base64 with CR LF after every 76 characters, raw bytes as they are), so that the length of a
// streamed reply is known before its payload is written.
#pragma once

#include <cstdint>

#include "serialisation/BTI/ITypedWriter.h"

namespace ADX {

class CADXOutputStreamCounter : public BTI::ITypedWriter {
public:
    std::int32_t getCount() const { return m_count; }
    void setCount(std::int32_t count) { m_count = count; }

    void flush() override {}
    int getCurrentPos() override { return m_count; }
    bool isOK() override { return true; }
    CADXOutputStreamCounter& writeUChar(unsigned char) override { return add(1); }
    CADXOutputStreamCounter& writeCString(const char* text) override;
    CADXOutputStreamCounter& writeByteArray(const BTI::CByteArray& value) override;
    CADXOutputStreamCounter& writeUShort(std::uint16_t value) override;
    CADXOutputStreamCounter& writeULong(std::uint32_t value) override;
    CADXOutputStreamCounter& writeString(const std::string& value) override;
    CADXOutputStreamCounter& writeShort(std::int16_t value) override;
    CADXOutputStreamCounter& writeLong(std::int32_t value) override;
    CADXOutputStreamCounter& writeFloat(float value) override;
    CADXOutputStreamCounter& writeDouble(double value) override;
    CADXOutputStreamCounter& writeChar(char) override { return add(1); }
    CADXOutputStreamCounter& writeBool(bool value) override { return writeShort(value ? 1 : 0); }
    void setCurrentPos(int pos) override { m_count = pos; }
    int writeBytes(const void*, int length) override;
    int writeRaw(const void*, int length) override { return writeBytes(nullptr, length); }

private:
    CADXOutputStreamCounter& add(std::size_t bytes);
    template <class T>
    CADXOutputStreamCounter& addFormatted(const char* format, T value);

    std::int32_t m_count = 0;
};

}  // namespace ADX
