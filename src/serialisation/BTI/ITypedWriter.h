// The writer side of the typed streams: every package moves typed values into a byte
// stream through this interface; the implementation decides the encoding (text, binary,
// trace record ...).
#pragma once

#include <cstdint>
#include <string>

namespace BTI {

class CByteArray;

class ITypedWriter {
public:
    virtual ~ITypedWriter();

    // Hands every buffered byte on to the writer's target.
    virtual void flush() = 0;
    // Byte position reached by the writes so far.
    virtual int getCurrentPos() = 0;
    virtual bool isOK() = 0;
    // One character, no separator.
    virtual ITypedWriter& writeUChar(unsigned char value) = 0;
    // The text as a string value; a null text counts as empty.
    virtual ITypedWriter& writeCString(const char* text);
    virtual ITypedWriter& writeByteArray(const CByteArray& value) = 0;
    virtual ITypedWriter& writeUShort(std::uint16_t value) = 0;
    virtual ITypedWriter& writeULong(std::uint32_t value) = 0;
    virtual ITypedWriter& writeString(const std::string& value) = 0;
    virtual ITypedWriter& writeShort(std::int16_t value) = 0;
    virtual ITypedWriter& writeLong(std::int32_t value) = 0;
    virtual ITypedWriter& writeFloat(float value) = 0;
    virtual ITypedWriter& writeDouble(double value) = 0;
    // One character, no separator.
    virtual ITypedWriter& writeChar(char value) = 0;
    // Writes 0 or 1 as a 16-bit value through writeShort.
    virtual ITypedWriter& writeBool(bool value);
    // Moves the write position; writers that cannot do so ignore it.
    virtual void setCurrentPos(int pos) = 0;
    // Raw bytes (the contents of strings); returns the count taken.
    virtual int writeBytes(const void* data, int length) = 0;
    // Raw bytes (the contents of byte arrays); returns the count taken.
    virtual int writeRaw(const void* data, int length) = 0;
};

}  // namespace BTI
