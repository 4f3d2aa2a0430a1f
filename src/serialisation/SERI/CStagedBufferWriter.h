// Common part of the two buffer writers: values are staged in a 512-byte buffer and reach
// the caller's string in blocks, so that short values do not each grow the string.
#pragma once

#include <cstdint>
#include <string>

#include "serialisation/BTI/ITypedWriter.h"
#include "serialisation/SERI/CStringSink.h"

namespace SERI {

class CStagedBufferWriter : public BTI::ITypedWriter {
public:
    ~CStagedBufferWriter() override;

    void flush() override;
    int getCurrentPos() override;
    bool isOK() override;
    int writeBytes(const void* data, int length) override;
    int writeRaw(const void* data, int length) override;

protected:
    static constexpr int kStagingSize = 512;

    CStagedBufferWriter(std::string& target, IStringBufferCB* callback, std::int32_t threshold,
                        int stageOutLimit);

    // Moves the staged bytes to the string (with the threshold callback) once the
    // staging buffer has reached its limit; called before every value write.
    void stageOut();
    // Room for the next value; the caller reports how much it used with `commit`.
    char* stagingSpace() { return m_staging + m_staged; }
    int stagingRoom() const { return kStagingSize - m_staged; }
    void commit(int count) { m_staged += count; }
    // A value that the encoding cannot hold was refused: the writer is no longer OK.
    void refuse() { m_refused = true; }

private:
    CStringSink m_sink;
    const int m_stageOutLimit;
    char m_staging[kStagingSize];
    int m_staged = 0;
    bool m_refused = false;
};

}  // namespace SERI
