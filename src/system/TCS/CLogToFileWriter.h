// The writer of one line of a named log file (CTraceChannel::getLogStream): the items are
// printed as text, without separators, into a 512-byte line; on release the line goes to the
// log-to-file controller with the file name (cut to 31 characters). Items that do not fit are
// dropped; a C string that does not fit becomes "Buffer full!" when that still fits. Byte
// arrays and raw bytes are not supported (a failed check).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "serialisation/BTI/ITypedWriter.h"

namespace TCS {

class CLogToFileController;

class CLogToFileWriter : public BTI::ITypedWriter {
public:
    static constexpr std::size_t bufferSize = 512;
    static constexpr std::size_t maximumNameLength = 31;

    // Without a controller the line is dropped on release.
    CLogToFileWriter(const char* fileName, CLogToFileController* controller);
    ~CLogToFileWriter() override;
    CLogToFileWriter(const CLogToFileWriter&) = delete;
    CLogToFileWriter& operator=(const CLogToFileWriter&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    const char* getText() const { return m_text; }
    const char* getFileName() const { return m_fileName; }

    void flush() override {}
    int getCurrentPos() override { return 0; }
    bool isOK() override { return true; }
    CLogToFileWriter& writeUChar(unsigned char value) override;
    CLogToFileWriter& writeCString(const char* text) override;
    CLogToFileWriter& writeByteArray(const BTI::CByteArray& value) override;
    CLogToFileWriter& writeUShort(std::uint16_t value) override;
    CLogToFileWriter& writeULong(std::uint32_t value) override;
    CLogToFileWriter& writeString(const std::string& value) override;
    CLogToFileWriter& writeShort(std::int16_t value) override;
    CLogToFileWriter& writeLong(std::int32_t value) override;
    CLogToFileWriter& writeFloat(float value) override;
    CLogToFileWriter& writeDouble(double value) override;
    CLogToFileWriter& writeChar(char value) override;
    CLogToFileWriter& writeBool(bool value) override;
    void setCurrentPos(int pos) override;
    int writeBytes(const void* data, int length) override;
    int writeRaw(const void* data, int length) override;

private:
    // Appends the text when it and a terminating zero fit; false otherwise.
    bool put(const char* text, std::size_t length);
    void putNumber(std::int32_t value);
    void putFixed(double value, int precision);

    char m_text[bufferSize];
    std::size_t m_position = 0;
    char m_fileName[maximumNameLength + 1];
    CLogToFileController* m_controller;
};

}  // namespace TCS
