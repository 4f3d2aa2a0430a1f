// Typed reader that decodes the little-endian binary of CBinaryBufferWriter from a memory
// block held by the caller. A read that would pass the end leaves its variable unchanged
// and puts the reader into its error state for good (`hasMore` answers false).
#pragma once

#include <cstdint>

#include "serialisation/SERI/CBinaryDecodingReader.h"

namespace SERI {

class CBinaryBufferReader : public CBinaryDecodingReader {
public:
    CBinaryBufferReader();
    CBinaryBufferReader(const void* block, std::int32_t size);

    void setBuffer(const void* block, std::int32_t size);

    int getCurrentPos() override;
    bool hasMore() override;
    int readBytes(void* buffer, int length) override;
    int readRaw(void* buffer, int length) override;
    void setCurrentPos(int pos) override;
    std::int32_t getBytesLeft() override;

private:
    // Whether n more bytes can be read; the first refusal reports the overrun.
    bool checkForRead(int n);
    const unsigned char* take(int n) override;

    const unsigned char* m_start = nullptr;
    std::int32_t m_pos = 0;
    std::int32_t m_size = 0;
    bool m_good = false;
};

}  // namespace SERI
