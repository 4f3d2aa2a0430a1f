/*
 * Gathers one binary trace record in a string and hands it to the log controller on flush and on
 * destruction.
 */
#include "system/TCS/CLogWriter.h"

#include "framework/MMU/CGenericRCPtr.h"
#include "framework/MMU/PagedClassPool.h"
#include "framework/TCSI/ITraceController.h"
#include "system/TCS/CLogController.h"

namespace TCS {

QEL_DEFINE_PAGED_POOL(CLogWriter);

// CLogWriterBytes is the first base, so the string exists before CBinaryBufferWriter receives it
// and is destroyed after it.
CLogWriter::CLogWriter(CLogController& controller)
    : CBinaryBufferWriter(CLogWriterBytes::bytes), m_controller(&controller)
{
    // The log controller stays while this writer lives.
    TCSI::CTraceControllerUse::addUse();
}

CLogWriter::~CLogWriter()
{
    flush();
    TCSI::CTraceControllerUse::releaseUse();
}

void CLogWriter::flush()
{
    // The base is flushed first, so that bytes is complete before it is taken.
    CBinaryBufferWriter::flush();
    MMU::CGenericRCPtr<std::string> text(new std::string);
    // The swap moves the record out without copying and leaves bytes empty for the next one.
    text.get()->swap(bytes);
    m_controller->postLogData(text);
}

}  // namespace TCS
