// The typed reader over the content of one request frame (what follows the frame's length
// field), as the command factory and the commands read it: raw bytes, and typed values in text
// form. Each request has a reader of its own, which holds the bytes of its message; nothing
// is read past the frame.
//
// Text forms: a number is a token of the characters 0-9 + - . E e, any other byte separates
// tokens, and a token the frame ends in is not taken (writers put a blank after every number);
// a bool is a number whose low 8 bits are not 0; a string stands in double quotes, a backslash
// making the next character literal; a byte array is Base64 in double quotes, with CR, LF and
// blanks anywhere skipped. A number that does not convert, a byte with the top bit set in
// Base64, a Base64 text whose symbol count is not a multiple of 4 and an array above 65534
// bytes make the request malformed: the value is left as it was, an Error is traced on "ADX"
// and reading stops (isGood is false from then on).
//
// The reader keeps a history of 255 bytes: setCurrentPos moves back at most that far from the
// furthest byte read; a move further back is refused with an Error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "serialisation/BTI/ITypedReader.h"

namespace ADX {

class CADXRequestReader : public BTI::ITypedReader {
public:
    static constexpr std::int32_t kHistory = 255;
    static constexpr std::size_t kLongestToken = 256;
    static constexpr std::size_t kLongestByteArray = 65534;

    // The content is the size bytes from the offset on; they must lie in the message.
    CADXRequestReader(std::string message, std::size_t offset, std::uint32_t size);

    int getCurrentPos() override { return m_position; }
    bool hasMore() override { return isGood(); }
    // While bytes of the frame are left and the request is not malformed.
    bool isGood() const { return !m_malformed && m_position < m_size; }
    std::int32_t getBytesLeft() override { return m_size - m_position; }
    std::int32_t getMessageSize() const { return m_size; }
    bool isMalformed() const { return m_malformed; }
    // Marks the request malformed, with the Error (the first reason only).
    void setMalformed(const std::string& why);

    CADXRequestReader& readUChar(unsigned char& value) override;
    CADXRequestReader& readByteArray(BTI::CByteArray& value) override;
    CADXRequestReader& readUShort(std::uint16_t& value) override;
    CADXRequestReader& readULong(std::uint32_t& value) override;
    CADXRequestReader& readString(std::string& value) override;
    CADXRequestReader& readShort(std::int16_t& value) override;
    CADXRequestReader& readLong(std::int32_t& value) override;
    CADXRequestReader& readFloat(float& value) override;
    CADXRequestReader& readDouble(double& value) override;
    CADXRequestReader& readChar(char& value) override;
    CADXRequestReader& readBool(bool& value) override;
    int readBytes(void* buffer, int length) override;
    int readRaw(void* buffer, int length) override { return readBytes(buffer, length); }
    void setCurrentPos(int pos) override;

    // A raw 4-byte little-endian number; false when fewer bytes are left.
    bool readUInt32(std::uint32_t& value);
    // The next bytes, at most as many as are left, as a text.
    std::string readText(std::uint32_t length);

private:
    // The next byte of the frame without taking it; -1 at its end.
    int peek() const;
    void advance(std::int32_t count);
    // The next number token; false (nothing taken for the value) when the frame ends first.
    bool readToken(std::string& token);
    template <class T, class Convert>
    void readNumber(T& value, Convert convert, const char* what);

    std::string m_message;
    std::size_t m_offset;
    std::int32_t m_size;
    std::int32_t m_position = 0;
    std::int32_t m_furthest = 0;
    bool m_malformed = false;
};

}  // namespace ADX
