// The typed writer through which one trace record reaches the local trace log: the values
// are collected in the binary encoding, and the record goes to the log controller when the
// writer is flushed or released. Used by any thread; each writer collects one record alone.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "framework/MMU/CGenericRCPtr.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"

namespace TCS {

class CLogController;

class CLogWriter : public BTI::ITypedWriter {
public:
    explicit CLogWriter(CLogController& controller);
    // Hands the record to the log controller, also an empty one.
    ~CLogWriter() override;
    CLogWriter(const CLogWriter&) = delete;
    CLogWriter& operator=(const CLogWriter&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    // Hands the record so far to the log controller and starts a new one.
    void flush() override;
    int getCurrentPos() override;
    bool isOK() override;
    CLogWriter& writeUChar(unsigned char value) override;
    CLogWriter& writeCString(const char* text) override;
    CLogWriter& writeByteArray(const BTI::CByteArray& value) override;
    CLogWriter& writeUShort(std::uint16_t value) override;
    CLogWriter& writeULong(std::uint32_t value) override;
    CLogWriter& writeString(const std::string& value) override;
    CLogWriter& writeShort(std::int16_t value) override;
    CLogWriter& writeLong(std::int32_t value) override;
    CLogWriter& writeFloat(float value) override;
    CLogWriter& writeDouble(double value) override;
    CLogWriter& writeChar(char value) override;
    CLogWriter& writeBool(bool value) override;
    void setCurrentPos(int pos) override;
    int writeBytes(const void* data, int length) override;
    int writeRaw(const void* data, int length) override;

private:
    // Ends the binary writer and hands the text over.
    void handOver();

    MMU::CGenericRCPtr<std::string> m_text;
    std::optional<SERI::CBinaryBufferWriter> m_writer;
    CLogController* m_controller;
};

}  // namespace TCS
