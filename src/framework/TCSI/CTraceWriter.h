// The writer of one binary trace record: a header (channel hash id, level, category,
// thread id), a time stamp, then every value behind a one-byte type tag, and the end tag
// when the last reference is released. The record goes into a target writer (the
// monitor's trace port or the local trace log), which completes it on its own release.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/MMU/PagedClassPool.h"
#include "framework/TCSI/TraceWriterPtr.h"

namespace TCSI {

// The type tags ahead of each item of a trace record.
namespace TraceTag {
constexpr char Bool = 0;
constexpr char Raw = 1;  // byte array, or a raw block behind a 32-bit length
constexpr char Char = 2;
constexpr char UChar = 3;
constexpr char String = 4;
constexpr char Double = 5;
constexpr char Float = 6;
constexpr char Long = 7;
constexpr char Short = 8;
constexpr char ULong = 9;
constexpr char UShort = 10;
constexpr char End = 11;
}  // namespace TraceTag

class CTraceWriter : public BTI::ITypedWriter {
public:
    // Writes the header with the calling thread's id, and the time stamp when a trace
    // controller is installed.
    CTraceWriter(std::uint32_t hashId, std::int32_t level, std::int32_t category,
                 const CTraceWriterPtr& target);
    // The same for another thread.
    CTraceWriter(std::uint32_t hashId, std::uint32_t threadId, std::int32_t level,
                 std::int32_t category, const CTraceWriterPtr& target);
    ~CTraceWriter() override;

    QEL_DECLARE_PAGED_POOL(CTraceWriter);

    // A record is never flushed before its end: a failed check.
    void flush() override;
    int getCurrentPos() override;
    bool isOK() override;
    CTraceWriter& writeUChar(unsigned char value) override;
    CTraceWriter& writeCString(const char* text) override;
    CTraceWriter& writeByteArray(const BTI::CByteArray& value) override;
    CTraceWriter& writeUShort(std::uint16_t value) override;
    CTraceWriter& writeULong(std::uint32_t value) override;
    CTraceWriter& writeString(const std::string& value) override;
    CTraceWriter& writeShort(std::int16_t value) override;
    CTraceWriter& writeLong(std::int32_t value) override;
    CTraceWriter& writeFloat(float value) override;
    CTraceWriter& writeDouble(double value) override;
    CTraceWriter& writeChar(char value) override;
    CTraceWriter& writeBool(bool value) override;
    void setCurrentPos(int pos) override;
    int writeBytes(const void* data, int length) override;
    int writeRaw(const void* data, int length) override;

private:
    void writeHeader(std::uint32_t hashId, std::uint32_t threadId, std::int32_t level,
                     std::int32_t category);
    BTI::ITypedWriter& target() { return *m_target.get(); }

    CTraceWriterPtr m_target;
};

}  // namespace TCSI
