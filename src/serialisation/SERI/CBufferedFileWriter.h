// Typed writer of a file: a text or binary buffer writer renders the values into a
// pending string, which reaches the file in blocks of at least 32,768 bytes, the rest on
// flush or when the writer is deleted. The file is written anew through the file-access
// factory, whose writer puts it in place only when every write succeeded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "serialisation/BTI/ITypedWriter.h"
#include "serialisation/SERI/IStringBufferCB.h"

namespace FSAI {
class IWriter;
}

namespace SERI {

class CBufferedFileWriter : public BTI::ITypedWriter, public IStringBufferCB {
public:
    // Pending bytes that make the file writer take a block.
    static constexpr std::int32_t kThreshold = 0x8000;

    // Opens with the open mode 1.
    CBufferedFileWriter(const std::string& path, bool binary);
    // The mode goes to the file-access factory. A file that cannot be opened leaves
    // isOK false; writing to it anyway is a failed check.
    CBufferedFileWriter(std::int32_t mode, const std::string& path, bool binary);
    // Flushes and closes the file.
    ~CBufferedFileWriter() override;
    CBufferedFileWriter(const CBufferedFileWriter&) = delete;
    CBufferedFileWriter& operator=(const CBufferedFileWriter&) = delete;

    // The file's good flag.
    bool isOK() override;
    // Writes everything written so far to the file.
    void flush() override;
    // Flushes and closes the file now; true when everything written is in the file (a file
    // written anew is put in place only here). Nothing is written after it.
    bool close();
    // The file's position plus the pending bytes (bytes still staged are not counted).
    int getCurrentPos() override;
    CBufferedFileWriter& writeUChar(unsigned char value) override;
    CBufferedFileWriter& writeByteArray(const BTI::CByteArray& value) override;
    CBufferedFileWriter& writeUShort(std::uint16_t value) override;
    CBufferedFileWriter& writeULong(std::uint32_t value) override;
    CBufferedFileWriter& writeString(const std::string& value) override;
    CBufferedFileWriter& writeShort(std::int16_t value) override;
    CBufferedFileWriter& writeLong(std::int32_t value) override;
    CBufferedFileWriter& writeFloat(float value) override;
    CBufferedFileWriter& writeDouble(double value) override;
    CBufferedFileWriter& writeChar(char value) override;
    CBufferedFileWriter& writeBool(bool value) override;
    // Flushes, then moves the file to that offset from its start.
    void setCurrentPos(int pos) override;
    int writeBytes(const void* data, int length) override;
    int writeRaw(const void* data, int length) override;

    // Called by the pending string's sink once it holds kThreshold bytes: flush.
    void onThreshold() override;

private:
    BTI::ITypedWriter& inner();
    FSAI::IWriter& file();
    // The inner writer when it takes values.
    BTI::ITypedWriter* valueWriter();

    bool m_binary;
    std::string m_pending;
    std::unique_ptr<FSAI::IWriter> m_file;
    std::unique_ptr<BTI::ITypedWriter> m_inner;
};

}  // namespace SERI
