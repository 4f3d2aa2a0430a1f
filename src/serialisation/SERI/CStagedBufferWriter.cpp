#include "serialisation/SERI/CStagedBufferWriter.h"

#include "framework/TCSI/Assertion.h"

namespace SERI {

CStagedBufferWriter::CStagedBufferWriter(std::string& target, IStringBufferCB* callback,
                                         std::int32_t threshold, int stageOutLimit)
    : m_sink(target, callback, threshold), m_stageOutLimit(stageOutLimit)
{
}

CStagedBufferWriter::~CStagedBufferWriter()
{
    // The destructor of a derived writer may not call virtual flush; this one is ours.
    CStagedBufferWriter::flush();
}

void CStagedBufferWriter::flush()
{
    m_sink.append(m_staging, m_staged, false);
    m_staged = 0;
}

int CStagedBufferWriter::getCurrentPos()
{
    return m_sink.size() + m_staged;
}

bool CStagedBufferWriter::isOK()
{
    return !m_refused;
}

int CStagedBufferWriter::writeBytes(const void* data, int length)
{
    CStagedBufferWriter::flush();
    if (length <= 0) return 0;
    QEL_ASSERT(data != nullptr);
    m_sink.append(static_cast<const char*>(data), length, true);
    return length;
}

int CStagedBufferWriter::writeRaw(const void* data, int length)
{
    return CStagedBufferWriter::writeBytes(data, length);
}

void CStagedBufferWriter::stageOut()
{
    if (m_staged >= m_stageOutLimit) {
        // Emptied first: the threshold callback may flush this writer.
        const int count = m_staged;
        m_staged = 0;
        m_sink.append(m_staging, count, true);
    }
}

}  // namespace SERI
