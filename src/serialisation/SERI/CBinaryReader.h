// Typed reader of the little-endian binary of CBinaryBufferWriter straight from a file:
// the file is streamed through a sliding 8192-byte window, so large object archives are
// never held whole in memory; raw reads longer than the window bypass it. A read past
// the end of the file leaves its variable unchanged and ends reading (`hasMore` false).
#pragma once

#include <cstdint>
#include <memory>

#include "framework/MMU/CRcPtr.h"
#include "serialisation/SERI/CBinaryDecodingReader.h"

namespace FSAI {
class IReader;
}

namespace SERI {

class CBinaryReader : public CBinaryDecodingReader {
public:
    static constexpr std::int32_t kWindowSize = 8192;

    // A missing file, or one whose good flag is clear, gives a reader without input.
    explicit CBinaryReader(const MMU::CRcPtr<FSAI::IReader>& file);
    ~CBinaryReader() override;
    CBinaryReader(const CBinaryReader&) = delete;
    CBinaryReader& operator=(const CBinaryReader&) = delete;

    int getCurrentPos() override;
    bool hasMore() override;
    int readBytes(void* buffer, int length) override;
    int readRaw(void* buffer, int length) override;
    // Loads the window at that file position; a position at or past the end (or before
    // the start) ends reading.
    void setCurrentPos(int pos) override;
    std::int32_t getBytesLeft() override;

private:
    // Whether n bytes can be read at the current position; reloads the window when they
    // run past its end. A request past the end of the file ends reading.
    bool makeAvailable(int n);
    const unsigned char* take(int n) override;
    std::int32_t filePosition() const { return m_windowOffset + m_windowPos; }
    std::int32_t windowEnd() const { return m_windowOffset + m_windowLength; }

    std::unique_ptr<unsigned char[]> m_window;
    std::int32_t m_windowPos = 0;
    std::int32_t m_windowOffset = 0;
    // Bytes of the file held in the window from its start.
    std::int32_t m_windowLength = 0;
    bool m_good = false;
    MMU::CRcPtr<FSAI::IReader> m_file;
    std::int32_t m_fileSize = 0;
};

}  // namespace SERI
