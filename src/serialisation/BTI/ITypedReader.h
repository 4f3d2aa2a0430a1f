// The reader side of the typed streams: every package takes typed values out of a byte
// stream through this interface. A read that cannot deliver leaves its variable unchanged.
#pragma once

#include <cstdint>
#include <string>

namespace BTI {

class CByteArray;

class ITypedReader {
public:
    virtual ~ITypedReader();

    // Bytes consumed so far.
    virtual int getCurrentPos() = 0;
    // Whether reading may go on.
    virtual bool hasMore() = 0;
    // The next byte or character, unconverted.
    virtual ITypedReader& readUChar(unsigned char& value) = 0;
    virtual ITypedReader& readByteArray(CByteArray& value) = 0;
    virtual ITypedReader& readUShort(std::uint16_t& value) = 0;
    virtual ITypedReader& readULong(std::uint32_t& value) = 0;
    virtual ITypedReader& readString(std::string& value) = 0;
    virtual ITypedReader& readShort(std::int16_t& value) = 0;
    virtual ITypedReader& readLong(std::int32_t& value) = 0;
    virtual ITypedReader& readFloat(float& value) = 0;
    virtual ITypedReader& readDouble(double& value) = 0;
    // The next byte or character, unconverted.
    virtual ITypedReader& readChar(char& value) = 0;
    // Reads a 16-bit value through readShort; true when it is not 0.
    virtual ITypedReader& readBool(bool& value);
    // Raw bytes (the contents of strings); returns the count delivered.
    virtual int readBytes(void* buffer, int length) = 0;
    // Raw bytes (the contents of byte arrays); returns the count delivered.
    virtual int readRaw(void* buffer, int length) = 0;
    virtual void setCurrentPos(int pos) = 0;
    // Bytes that can still be read, or -1 when the reader cannot tell. Readers of outside
    // data use it to refuse counts that the input cannot hold before sizing anything.
    virtual std::int32_t getBytesLeft();
};

}  // namespace BTI
