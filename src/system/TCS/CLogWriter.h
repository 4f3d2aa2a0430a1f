// The typed writer through which one trace record reaches the local trace log: the values
// are collected in the binary encoding, and the record goes to the log controller when the
// writer is flushed or released. Used by any thread; each writer collects one record alone.
#pragma once

#include <string>

#include "framework/MMU/PagedClassPool.h"
#include "serialisation/SERI/CBinaryBufferWriter.h"

namespace TCS {

class CLogController;

namespace detail {
struct CLogWriterBytes {
    std::string bytes;
};
}  // namespace detail

class CLogWriter : private detail::CLogWriterBytes, public SERI::CBinaryBufferWriter {
public:
    explicit CLogWriter(CLogController& controller);
    // Hands the record to the log controller, also an empty one.
    ~CLogWriter() override;
    CLogWriter(const CLogWriter&) = delete;
    CLogWriter& operator=(const CLogWriter&) = delete;

    QEL_DECLARE_PAGED_POOL(CLogWriter);

    // Hands the record so far to the log controller and starts a new one.
    void flush() override;

private:
    CLogController* m_controller;
};

}  // namespace TCS
