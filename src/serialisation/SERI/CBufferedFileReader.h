// Typed reader of a file of the machine's file system, or of a member inside an archive
// named "archive|member": a text file is loaded whole and parsed in memory, a binary
// file is streamed through CBinaryReader. A file that cannot be opened gives a reader
// without input (`hasMore` false).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "serialisation/BTI/ITypedReader.h"

namespace SERI {

class CBufferedFileReader : public BTI::ITypedReader {
public:
    // Format of the file: kBinary streams it, every other value (text, XMLENV) loads it
    // as text.
    static constexpr int kBinary = 3;

    // The folder goes in front of the name with a backslash between. A path with folders
    // (on "V:" or not) is opened as it is; when that fails and its folder is not there, the
    // file is looked up by the path's last part alone, as a name without folders is. A name
    // whose last part holds "|" is an archive member.
    CBufferedFileReader(const std::string& name, const std::string& folder, int format);
    ~CBufferedFileReader() override;
    CBufferedFileReader(const CBufferedFileReader&) = delete;
    CBufferedFileReader& operator=(const CBufferedFileReader&) = delete;

    int getCurrentPos() override;
    bool hasMore() override;
    CBufferedFileReader& readUChar(unsigned char& value) override;
    CBufferedFileReader& readByteArray(BTI::CByteArray& value) override;
    CBufferedFileReader& readUShort(std::uint16_t& value) override;
    CBufferedFileReader& readULong(std::uint32_t& value) override;
    CBufferedFileReader& readString(std::string& value) override;
    CBufferedFileReader& readShort(std::int16_t& value) override;
    CBufferedFileReader& readLong(std::int32_t& value) override;
    CBufferedFileReader& readFloat(float& value) override;
    CBufferedFileReader& readDouble(double& value) override;
    CBufferedFileReader& readChar(char& value) override;
    CBufferedFileReader& readBool(bool& value) override;
    int readBytes(void* buffer, int length) override;
    int readRaw(void* buffer, int length) override;
    void setCurrentPos(int pos) override;
    // The inner reader's count; 0 without input.
    std::int32_t getBytesLeft() override;

private:
    BTI::ITypedReader& inner();

    std::unique_ptr<char[]> m_buffer;
    std::unique_ptr<BTI::ITypedReader> m_inner;
};

}  // namespace SERI
